// The System page and the exit guard: nothing closes the kiosk or changes its policy without the password.
#include "tests/support/kiosk_fixture.h"
#include "tests/support/own_dialog.h"

#include "dialogs/aboutDlg.h"
#include "help/chmhelp.h"
#include "store/db.h"
#include "dialogs/sysPolicyDlg.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/html/helpctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "pictures/aboutStaticBitmap_XPM.xpm"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Written to the store by seed() before the tests use the window; the cases type it, or a near
// miss of it, into the prompts.
const char* const adminPassword = "open sesame";

/// The administrator password prompt: checks its wording and owner, types the text, presses a button.
class ExpectPasswordPrompt : public wxExpectModalBase<wxPasswordEntryDialog, ExpectPasswordPrompt>
{
public:
    // The answer is the button's identifier, so a test can type the right password and still
    // cancel.
    ExpectPasswordPrompt(wxWindow* owner, const wxString& caption, const wxString& message, const wxString& typed,
                         int answer)
        : owner_(owner), caption_(caption), message_(message), typed_(typed), answer_(answer)
    {
    }

protected:
    // wxWidgets calls this in place of showing the prompt, so nobody has to press anything. The
    // returned identifier becomes the result of ShowModal.
    int OnInvoked(wxPasswordEntryDialog* prompt) const override
    {
        EXPECT_EQ(prompt->GetParent(), owner_);
        EXPECT_EQ(text(prompt->GetTitle()), text(caption_));
        EXPECT_TRUE(showsText(prompt, message_)) << message_;
        // The prompt has to open empty: a password typed earlier must not be waiting there for the
        // next person.
        EXPECT_EQ(text(prompt->GetValue()), "");
        prompt->SetValue(typed_);
        return answer_;
    }

private:
    wxWindow* owner_;
    wxString caption_, message_, typed_;
    int answer_;
};

// The two prompts differ in caption and message, so a test that expects one fails if the kiosk
// asks with the other's wording.
ExpectPasswordPrompt exitPrompt(wxWindow* owner, const wxString& typed, int answer)
{
    return ExpectPasswordPrompt(owner, "Exit Program", "Enter admin password to Exit Program", typed, answer);
}

ExpectPasswordPrompt policyPrompt(wxWindow* owner, const wxString& typed, int answer)
{
    return ExpectPasswordPrompt(owner, "Enter admin password", "Enter admin password", typed, answer);
}

/// The refusal of a wrong password, acknowledged with OK.
class ExpectIncorrectPassword : public wxExpectModalBase<wxMessageDialog, ExpectIncorrectPassword>
{
public:
    explicit ExpectIncorrectPassword(wxWindow* owner) : owner_(owner) {}

protected:
    // The wording, the icon and the owner are checked before OK is given. The owner matters
    // because a box without the kiosk as its parent could end up behind it.
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(text(box->GetMessage()), "Incorrect Password");
        EXPECT_EQ(text(box->GetCaption()), "Error");
        // The style is a set of bits, so each flag is tested by itself and further flags do no
        // harm.
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_ERROR);
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxOK);
        EXPECT_EQ(box->GetParent(), owner_);
        return wxID_OK;
    }

private:
    wxWindow* owner_;
};

class SystemPage : public KioskTest
{
protected:
    void seed() override
    {
        // The name is relative, so this is the store in the test's working directory. The base
        // seed must run in derived fixtures too, or no password would be set.
        SQLiteDB db("staff.db");
        db.setAdminPW(adminPassword);
        ASSERT_EQ(db.resultCode, 0);
    }

    // A copy of wxWidgets' own list, hidden windows included. Taken before and after an action,
    // two such sets show which windows it opened or left behind.
    std::set<wxWindow*> topWindows() const
    {
        return std::set<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    }
};

// The fixed boxes were drawn for a narrower face than the installed ones: no label may be cut off.
TEST_F(SystemPage, EveryLabelOfTheKioskReadsWhole)
{
    EXPECT_EQ(cutLabels(frame), std::vector<std::string>{});
    // The dialog is built without a parent and never shown, since measuring its labels needs no
    // more than that.
    sysPolicyDlg policy(nullptr);
    EXPECT_EQ(cutLabels(&policy), std::vector<std::string>{});
}

TEST_F(SystemPage, OnlyTheAdministratorPasswordEndsTheKiosk)
{
    // The window's own close request and the button on the System page have to go through the same
    // guard, so both are tried.
    enum How { closeRequest, shutDownButton };
    struct Case
    {
        const char* what;
        How how;
        const char* typed;
        int answer;
        bool refused;
        bool ends;
    };
    // The near misses show that the password is compared whole: a trailing space, another case and
    // an empty text are each refused. Cancelling brings no refusal box, even with the right
    // password typed.
    const Case cases[] = {
        {"close request, right password", closeRequest, adminPassword, wxID_OK, false, true},
        {"close request, cancelled", closeRequest, adminPassword, wxID_CANCEL, false, false},
        {"close request, wrong password", closeRequest, "open sesame?", wxID_OK, true, false},
        {"close request, trailing space", closeRequest, "open sesame ", wxID_OK, true, false},
        {"close request, other case", closeRequest, "Open Sesame", wxID_OK, true, false},
        {"close request, empty password", closeRequest, "", wxID_OK, true, false},
        {"shut down, right password", shutDownButton, adminPassword, wxID_OK, false, true},
        {"shut down, cancelled", shutDownButton, "", wxID_CANCEL, false, false},
        {"shut down, wrong password", shutDownButton, "sesame", wxID_OK, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that ended the kiosk has left no window, so the next one opens its own; after a
        // refusal the same window is used again.
        if (!frame)
            openWindow();
        // The pointer is kept separately because frame turns null once the window has gone, while
        // the expected dialogs are compared with the window they belonged to.
        OstrelFrm* window = frame;
        LogCapture log;
        // The password is checked on the store's thread: the answer, and any box it brings, comes after it.
        auto act = [&] {
            if (c.how == closeRequest)
                window->Close();
            else
                click(window->sysShutdownButton);
            // Either the window has gone or the store has nothing left to answer. Asking frame
            // first keeps the second test off a window that no longer exists.
            EXPECT_TRUE(waitUntil([&] { return !frame || !frame->storeWaiting(); }, std::chrono::seconds(30)));
        };

        if (c.refused) {
            // The dialogs are expected in this order, the prompt and then the refusal; one that is
            // missing or comes unexpectedly fails the test.
            wxTEST_DIALOG(act(), exitPrompt(window, c.typed, c.answer), ExpectIncorrectPassword(window));
        } else {
            wxTEST_DIALOG(act(), exitPrompt(window, c.typed, c.answer));
        }

        if (c.ends) {
            EXPECT_TRUE(windowGone());
        } else {
            // Closing may be put off to a later event, so the events are run before the window is
            // declared still there.
            pumpEvents();
            ASSERT_TRUE(frame);
            EXPECT_TRUE(frame->IsShown());
            // Had the label kept this text after a refusal, the kiosk would seem busy for good.
            EXPECT_NE(text(frame->statusText->GetLabel()), "Working...") << "the working state goes with the answer";
        }
        // Neither a refusal nor an ending may leave a message in the log.
        EXPECT_TRUE(log.entries().empty());
    }
}

TEST_F(SystemPage, AStoreThatCannotBeReadAcceptsNoPassword)
{
    // Without this table there is no hash to compare with, and the right password must then count
    // as wrong instead of opening the exit.
    sql("drop table config");
    // The comma joins two steps into one expression, so that the store's answer, and the box it
    // brings, arrive while the dialogs are still expected.
    wxTEST_DIALOG((frame->Close(), storeAnswered()), exitPrompt(frame, adminPassword, wxID_OK),
                  ExpectIncorrectPassword(frame));
    pumpEvents();
    EXPECT_TRUE(frame);
}

TEST_F(SystemPage, SysPolicyOpensThePolicyDialogOnlyBehindThePassword)
{
    struct Case
    {
        const char* what;
        const char* typed;
        int answer;
        int chosen; // the level moved to and accepted with OK; 0: the dialog is cancelled
        const char* stored;
    };
    const Case cases[] = {
        {"right password, dialog cancelled", adminPassword, wxID_OK, 0, "3"},
        {"right password, level 5 chosen", adminPassword, wxID_OK, 5, "5"},
        {"wrong password", "let me in", wxID_OK, 0, "3"},
        {"cancelled", adminPassword, wxID_CANCEL, 0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case stores 5, so the level is set back each time; otherwise the later cases
        // would find that instead of the 3 they expect.
        sql("update config set value = '3' where key = 'syspolicy'");
        // The typed text is turned into a std::string so that the characters are compared and not
        // the two pointers.
        const bool accepted = c.answer == wxID_OK && std::string(c.typed) == adminPassword;
        // Pressing OK with another text is a refusal; cancelling is neither accepted nor refused
        // and brings no further box.
        const bool refused = c.answer == wxID_OK && !accepted;
        // The password and the stored level are read on the store's thread, the chosen level stored there.
        auto press = [&] {
            click(frame->sysPolicyButton);
            EXPECT_TRUE(storeAnswered());
        };
        // This runs inside the policy dialog, before its button is answered. Moving the slider
        // alone stores nothing: the level counts only with OK.
        const auto choose = [&](sysPolicyDlg* dlg) {
            EXPECT_EQ(dlg->syspolLevelSlider->GetValue(), 3) << "the dialog opens on the stored level";
            if (c.chosen != 0)
                dlg->syspolLevelSlider->SetValue(c.chosen);
        };
        if (accepted) {
            // With a level chosen the dialog is answered OK, with 0 it is cancelled, and the
            // stored level then has to stay at 3.
            wxTEST_DIALOG(press(), policyPrompt(frame, c.typed, c.answer),
                          ExpectOwnDialog<sysPolicyDlg>("System Policy Settings",
                                                        c.chosen != 0 ? wxID_OK : wxID_CANCEL, choose));
        } else if (refused) {
            wxTEST_DIALOG(press(), policyPrompt(frame, c.typed, c.answer), ExpectIncorrectPassword(frame));
        } else {
            wxTEST_DIALOG(press(), policyPrompt(frame, c.typed, c.answer));
        }
        // The chosen level is stored after the dialog has closed, so the store is waited for once
        // more before its value is read.
        ASSERT_TRUE(storeAnswered());
        ASSERT_TRUE(frame);
        EXPECT_EQ(sql("select value from config where key = 'syspolicy'"), std::vector<std::string>{c.stored});
        EXPECT_NE(text(frame->statusText->GetLabel()), "Working...");
    }
}

TEST_F(SystemPage, AboutOpensAndClosesWithoutPassword)
{
    const auto before = topWindows();
    // The kiosk passes its own version and picture to the shared dialog.
    auto showsKiosk = [](aboutDlg* dlg) {
        EXPECT_EQ(text(dlg->aboutVerLabel->GetLabel()), "Ostrel Version 1.03");
        EXPECT_EQ(dlg->aboutVerLabel->GetSize(), wxSize(131, 17));
        // Bitmaps cannot be compared directly, so both become images, whose data is three bytes,
        // red, green and blue, for each pixel.
        const wxImage shown = dlg->aboutStaticBitmap->GetBitmap().ConvertToImage();
        const wxImage expected = wxBitmap(aboutStaticBitmap_XPM).ConvertToImage();
        // The sizes have to agree first, because the comparison below takes its length from the
        // shown image alone and would read past the end of a smaller one.
        ASSERT_EQ(shown.GetSize(), expected.GetSize());
        EXPECT_TRUE(std::equal(shown.GetData(), shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3,
                               expected.GetData()));
        EXPECT_TRUE(dlg->GetIcon().IsOk());
    };
    wxTEST_DIALOG(click(frame->sysAboutButton), ExpectOwnDialog<aboutDlg>("About", wxID_OK, showsKiosk));
    pumpEvents();
    // wxWidgets deletes windows marked for destruction when it is idle, so without this a closed
    // dialog could still be in the list.
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(frame);
    EXPECT_EQ(topWindows(), before);
}

TEST_F(SystemPage, HelpOpensTheHelpFileOfTheWorkingDirectory)
{
    // The help file that was built with the program; the test's own working directory starts
    // without it.
    const std::filesystem::path built = std::filesystem::path(OSTREL_RUN_DIR) / "ostrel.chm";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;

    LogCapture log;
    click(frame->sysHelpButton);
    std::vector<std::string> errors = log.texts(wxLOG_Error);
    // With the file absent, one press gives one error, and it names the full path in quotes so
    // that a person can see where the file belongs.
    ASSERT_EQ(errors.size(), 1u);
    const std::string expectedPath = (dir_.path() / "ostrel.chm").string();
    EXPECT_NE(errors[0].find("\"" + expectedPath + "\""), std::string::npos) << errors[0];

    std::filesystem::copy_file(built, "ostrel.chm");
    const auto before = topWindows();
    // The error of the first press is cleared away, so that the next check sees the second press
    // alone.
    log.clear();
    click(frame->sysHelpButton);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());

    std::vector<wxWindow*> opened;
    for (wxWindow* w : topWindows())
        if (!before.count(w))
            opened.push_back(w);
    // Exactly one new top window may appear, and the next lines show that it is the viewer's own
    // frame and not a message box.
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(frame->help && frame->help->viewer());
    EXPECT_EQ(opened[0], frame->help->viewer()->GetFrame()) << opened[0]->GetClassInfo()->GetClassName();
    EXPECT_TRUE(opened[0]->IsShown());

    // Pressed again, the same viewer comes back: no second window, no second copy of the pages.
    click(frame->sysHelpButton);
    EXPECT_EQ(topWindows().size(), before.size() + 1);

    // The argument forces the closing, so the viewer cannot refuse it.
    opened[0]->Close(true);
    pumpEvents();
    ASSERT_TRUE(frame);

    // Closed by the person, it opens again on the next press.
    click(frame->sysHelpButton);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
    // Counting shown viewers, not all top windows, leaves out a closed one that may still be
    // waiting for its deletion.
    size_t shown = 0;
    for (wxWindow* w : topWindows())
        if (w->IsKindOf(wxCLASSINFO(wxHtmlHelpFrame)) && w->IsShown())
            ++shown;
    EXPECT_EQ(shown, 1u);
}

TEST_F(SystemPage, ButtonsHaveTheirIdentifiersPlacesAndTabOrder)
{
    struct Control
    {
        wxWindow* window;
        int id;
        const char* label;
        wxPoint position;
        wxSize size;
    };
    // The numbers are the window's contract: identifier, label, place and size, measured within
    // the panel that holds them.
    const Control controls[] = {
        {frame->sysCommandsBox, 1140, "Program Comands", {7, 43}, {569, 281}},
        {frame->sysShutdownButton, 1141, "&Shut Down", {240, 75}, {75, 25}},
        {frame->sysHelpButton, 1142, "&Help", {240, 214}, {75, 25}},
        {frame->sysAboutButton, 1143, "&About", {241, 260}, {75, 25}},
        {frame->sysPolicyButton, 1196, "Sys &Policy", {240, 121}, {75, 25}},
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.window, nullptr);
        SCOPED_TRACE(text(c.window->GetLabel()));
        EXPECT_EQ(c.window->GetParent(), frame->sysPanel);
        EXPECT_EQ(c.window->GetId(), c.id);
        EXPECT_EQ(text(c.window->GetLabel()), c.label);
        EXPECT_EQ(c.window->GetPosition(), c.position);
        EXPECT_EQ(c.window->GetSize(), c.size);
        EXPECT_EQ(c.window->GetFont().GetPointSize(), 8);
    }
    EXPECT_EQ(frame->sysPage->GetId(), 1133);
    EXPECT_EQ(frame->sysPanel->GetId(), 1139);
    EXPECT_EQ(frame->sysPanel->GetSize(), wxSize(600, 421));

    // The order runs down the page, from 75 over 121 and 214 to 260, and differs from the order of
    // the identifiers, where Sys Policy comes last.
    const std::vector<wxWindow*> tabOrder = {frame->sysShutdownButton, frame->sysPolicyButton, frame->sysHelpButton,
                                             frame->sysAboutButton};
    std::vector<wxWindow*> stops;
    // wxWidgets moves the focus through the children in the order they are listed. The box takes
    // no focus, so the buttons alone are collected.
    for (wxWindow* child : frame->sysPanel->GetChildren())
        if (child->IsKindOf(wxCLASSINFO(wxButton)))
            stops.push_back(child);
    EXPECT_EQ(stops, tabOrder);
}


// A badge reader types the ID and Enter without anybody clicking first: the ID field must already
// have the keys when the kiosk starts and whenever it comes back to punching.
class BadgeReader : public SystemPage
{
protected:
    void seed() override
    {
        // The base fixture stores the password first; the cases with the policy dialog and the
        // wrong password need it.
        SystemPage::seed();
        addEmployee("E1", "Ann Lee", "Sales");
        // The run folder's files, as the kiosk finds them beside its store.
        for (const char* name : {"ostrel.chm", "level1"})
            std::filesystem::copy_file(std::filesystem::path(OSTREL_RUN_DIR) / name, name);
    }

    /// Types E1 and Enter as the reader does, over a minute after E1's last punch; true when it was recorded.
    bool swipe()
    {
        // A second punch within a minute is taken for a repeated scan and not recorded, so E1's
        // last one is moved back by 120 seconds.
        agePunches("E1", 120);
        const size_t before = historyRows("E1");
        // The simulator sends keys to whatever has the focus, as a real reader does. The punch is
        // therefore recorded only if the ID field has the keys.
        wxUIActionSimulator reader;
        reader.Text("E1");
        reader.Char(WXK_RETURN);
        // A new history row proves the punch; the store's answer is awaited as well, so that the
        // page already shows it when the caller looks.
        return waitUntil([&] { return historyRows("E1") > before; }) && storeAnswered();
    }

    static size_t historyRows(const std::string& id)
    {
        // The result is a flat list of cells and the table has six columns, so 12 cells are two
        // punches.
        return sql("select * from logs_time_io where id = ?", {id}).size() / 6;
    }

    void expectReadyForTheReader(const char* after)
    {
        // The return to the punch page may be carried out by a later event, so the events are run
        // first.
        pumpEvents();
        ASSERT_TRUE(frame) << after;
        EXPECT_EQ(frame->mainNotebook->GetSelection(), 0) << after;
        // The focus is checked before the swipe, so that a failure tells lost keys from a punch
        // that went wrong.
        EXPECT_EQ(wxWindow::FindFocus(), frame->idField) << after;
        EXPECT_TRUE(swipe()) << after;
        EXPECT_EQ(text(frame->nameField->GetValue()), "Ann Lee") << after;
    }

    /// Leaves the focus on the given page's control, as a person using that page would.
    void goTo(int page, wxWindow* control)
    {
        // Choosing a page can move the focus by itself, so the control is given it afterwards.
        frame->mainNotebook->SetSelection(page);
        control->SetFocus();
        pumpEvents();
    }
};

TEST_F(BadgeReader, TheIdFieldHasTheKeysWheneverTheKioskComesBackToPunching)
{
    // The window gets its focus some time after it is shown, so this waits instead of looking
    // once.
    ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == frame->idField; })) << "on first show";
    expectReadyForTheReader("first show");

    struct Case
    {
        const char* what;
        std::function<void()> act;
    };
    // Each act takes the keys away from the ID field and then ends as a person would end it,
    // cancelled, refused or closed. The check after it requires the punch page and a swipe that is
    // recorded, also when the act took place on another page.
    const Case cases[] = {
        {"Clear Fields",
         [&] {
             frame->clearButton->SetFocus();
             click(frame->clearButton);
         }},
        {"punch page chosen again",
         [&] {
             goTo(1, frame->logsIDField);
             frame->mainNotebook->SetSelection(0);
         }},
        {"shut down cancelled",
         [&] {
             goTo(2, frame->sysShutdownButton);
             // Cancelling never asks the store, so there is no answer to wait for, unlike the
             // wrong password in the next case.
             wxTEST_DIALOG(click(frame->sysShutdownButton), exitPrompt(frame, "", wxID_CANCEL));
         }},
        {"shut down with a wrong password",
         [&] {
             goTo(2, frame->sysShutdownButton);
             wxTEST_DIALOG((click(frame->sysShutdownButton), storeAnswered()), exitPrompt(frame, "nope", wxID_OK),
                          ExpectIncorrectPassword(frame));
         }},
        {"close request refused",
         [&] {
             goTo(2, frame->sysShutdownButton);
             wxTEST_DIALOG(frame->Close(), exitPrompt(frame, "", wxID_CANCEL));
         }},
        {"policy dialog closed",
         [&] {
             goTo(2, frame->sysPolicyButton);
             wxTEST_DIALOG((click(frame->sysPolicyButton), storeAnswered()),
                          policyPrompt(frame, adminPassword, wxID_OK),
                          ExpectOwnDialog<sysPolicyDlg>("System Policy Settings", wxID_CANCEL));
         }},
        {"About closed",
         [&] {
             goTo(2, frame->sysAboutButton);
             wxTEST_DIALOG(click(frame->sysAboutButton), ExpectOwnDialog<aboutDlg>("About", wxID_OK));
         }},
        {"help viewer closed",
         [&] {
             goTo(2, frame->sysHelpButton);
             // The viewer is found as the top window that was not there before the press.
             const auto before = topWindows();
             click(frame->sysHelpButton);
             pumpEvents();
             wxWindow* viewer = nullptr;
             for (wxWindow* w : topWindows())
                 if (!before.count(w))
                     viewer = w;
             ASSERT_NE(viewer, nullptr);
             // The viewer is a window of its own and not a modal dialog, so the kiosk has to
             // notice its closing and take the keys back.
             viewer->Close(true);
         }},
    };
    for (const Case& c : cases) {
        c.act();
        expectReadyForTheReader(c.what);
    }
}

TEST_F(BadgeReader, EnterOnAnEmptyIdPunchesNobody)
{
    // A staff row with an empty ID, as an import of a blank line could leave.
    addEmployee("", "Nobody", "Nowhere");
    // This ID is a single space and not empty. The pair of rows shows where the line is drawn: the
    // empty ID is refused although it has a row, while the space is looked up as it stands and
    // signs in.
    addEmployee(" ", "Blank", "Nowhere");
    struct Case
    {
        const char* typed;
        const char* status;
        const char* name;
    };
    const Case cases[] = {{"", "Staff Does Not Exist", ""}, {" ", "SIGNED IN", "Blank"}};
    for (const Case& c : cases) {
        // ChangeValue sets the text without sending a change event, so the Enter below is the
        // first thing the kiosk hears of it.
        frame->idField->ChangeValue(c.typed);
        pressEnter(frame->idField);
        ASSERT_TRUE(storeAnswered());
        EXPECT_EQ(text(frame->statusText->GetLabel()), c.status) << "'" << c.typed << "'";
        EXPECT_EQ(text(frame->nameField->GetValue()), c.name) << "'" << c.typed << "'";
    }
    // The status line could be right while a punch was stored all the same, so the history is
    // checked too.
    EXPECT_TRUE(sql("select * from logs_time_io where id = ''").empty());
}

// A badge read twice in a row, as readers and hurried hands do, must not sign out the shift it just signed in.
class BadgeScan : public BadgeReader
{
protected:
    /// Types the ID, then Enter, each once the window has taken the keys before it.
    void scan(const std::string& id)
    {
        wxUIActionSimulator reader;
        reader.Text(id.c_str());
        // The keys arrive through the event queue; an Enter sent before the whole ID is in the
        // field could punch a shortened one.
        ASSERT_TRUE(waitUntil([&] { return text(frame->idField->GetValue()) == id; }))
            << "the ID field holds '" << text(frame->idField->GetValue()) << "'";
        reader.Char(WXK_RETURN);
        // The field is emptied when the Enter has been taken, and waiting for this keeps the next
        // scan from running into the old text.
        ASSERT_TRUE(waitUntil([&] { return frame->idField->IsEmpty(); }));
        ASSERT_TRUE(storeAnswered());
    }

    /// What the punch page shows of the last punch, the status line's colour included.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> fields;
        // The order matters to the tests: cells 2 to 5 are the four dates and times, which they
        // cut out and compare with openRecord().
        for (wxTextCtrl* field : {frame->nameField, frame->deptField, frame->dateInField, frame->timeInField,
                                  frame->dateOutField, frame->timeOutField})
            fields.push_back(text(field->GetValue()));
        fields.push_back(text(frame->statusText->GetLabel()));
        // The colour is taken as text, such as "#008000", so that it fits in the same list as the
        // fields.
        fields.push_back(text(frame->statusText->GetForegroundColour().GetAsString(wxC2S_HTML_SYNTAX)));
        return fields;
    }

    static std::vector<std::string> openRecord(const std::string& id)
    {
        // The columns stand in the order of the page's fields, so the result can be compared with
        // that part of shown() directly.
        return sql("select date_in, time_in, date_out, time_out from time_io where id = ?", {id});
    }
};

TEST_F(BadgeScan, ASecondScanWithinAMinuteShowsTheSamePunchAndRecordsNothing)
{
    struct Case
    {
        const char* what;
        const char* record; // E1's open record before the first scan
        const char* status;
    };
    // An empty record makes the first scan a sign-in. A sign-in eight hours ago makes it a
    // sign-out, and lies far enough back not to count as a repeated scan.
    const Case cases[] = {
        {"sign-in", "date_in = '', time_in = '', date_out = '', time_out = ''", "SIGNED IN"},
        {"sign-out",
         "date_in = date('now','localtime','-8 hours'), time_in = time('now','localtime','-8 hours'), "
         "date_out = '', time_out = ''",
         "SIGNED OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql(std::string("update time_io set ") + c.record + " where id = 'E1'");
        const size_t rows = historyRows("E1");

        scan("E1");
        EXPECT_EQ(text(frame->statusText->GetLabel()), c.status);
        const std::vector<std::string> first = shown();
        const std::vector<std::string> stored = openRecord("E1");
        // The end is exclusive: from 2 up to 6 takes the date in, time in, date out and time out.
        EXPECT_EQ(std::vector<std::string>(first.begin() + 2, first.begin() + 6), stored);

        scan("E1");
        // The repeated scan must look the same to the person, colour included, so that nobody
        // takes it for an error and scans a third time.
        EXPECT_EQ(shown(), first);
        EXPECT_EQ(openRecord("E1"), stored);
        // One row for two scans: the first was recorded and the second was not.
        EXPECT_EQ(historyRows("E1"), rows + 1);
    }

    // Both scans sent at once, before the window has handled the first.
    agePunches("E1", 120);
    // The last case left E1 signed out, and the punches have just been aged by 120 seconds, so the
    // next recorded scan is a sign-in.
    const size_t rows = historyRows("E1");
    wxUIActionSimulator reader;
    for (int i = 0; i < 2; ++i) {
        reader.Text("E1");
        reader.Char(WXK_RETURN);
    }
    // The first scan alone can satisfy this, so more time is given below for the second to do its
    // harm, if it does any.
    ASSERT_TRUE(waitUntil([&] { return historyRows("E1") > rows && frame->idField->IsEmpty(); }));
    ASSERT_TRUE(storeAnswered());
    pumpEvents(std::chrono::milliseconds(300));
    // A second punch would have made two rows and turned the status to SIGNED OUT.
    EXPECT_EQ(historyRows("E1"), rows + 1);
    EXPECT_EQ(text(frame->statusText->GetLabel()), "SIGNED IN");
    EXPECT_TRUE(frame->idField->IsEmpty());
}

TEST_F(BadgeScan, AScanMoreThanAMinuteAfterTheLastPunchesAgain)
{
    scan("E1");
    EXPECT_EQ(text(frame->statusText->GetLabel()), "SIGNED IN");

    // 61 seconds is just over the minute, so the same badge counts as a new punch and closes the
    // shift.
    agePunches("E1", 61);
    scan("E1");
    EXPECT_EQ(text(frame->statusText->GetLabel()), "SIGNED OUT");
    EXPECT_EQ(historyRows("E1"), 2u);
    const std::vector<std::string> now = shown();
    const std::vector<std::string> stored = openRecord("E1");
    EXPECT_EQ(std::vector<std::string>(now.begin() + 2, now.begin() + 6), stored);
    // The fourth column is the time out; if it were empty, the equal texts above could still come
    // from a sign-in.
    EXPECT_FALSE(stored[3].empty());
}

// Whatever page or box a person left the kiosk on, the next badge after a pause must punch.
class IdleKiosk : public BadgeScan
{
protected:
    void SetUp() override
    {
        BadgeScan::SetUp();
        useTestClock();
    }

    /// The idle wait measured by the test's clock, which moves only when the test moves it.
    void useTestClock()
    {
        // The function reads the member each time it is called, so adding to now moves the kiosk's
        // idle wait without any real waiting. A newly opened window needs this call again.
        frame->setIdleClock([this] { return now; });
    }

    int page() const { return frame->mainNotebook->GetSelection(); }

    /// A click in the middle of a window, as a hand on the mouse makes it.
    static void clickOn(wxWindow* window)
    {
        wxUIActionSimulator hand;
        // The middle is the window's corner on the screen plus half its size. The move is handled
        // before the click, so that the click lands on this window.
        hand.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
        pumpEvents();
        hand.MouseClick();
    }

    // It starts at the real time and afterwards changes only where a test adds to it, so a slow
    // machine cannot bring the idle return early.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
};

TEST_F(IdleKiosk, TheLogsPageLeftAloneGoesBackToPunchingWithItsFieldsCleared)
{
    frame->setIdleReturnDelay(400);
    // The row goes into the history alone and E1's open record stays empty, so the swipe at the
    // end is a sign-in.
    sql("insert into logs_time_io values ('E1', date('now','localtime'), '08:00:00', '', '', '')");
    goTo(1, frame->logsIDField);
    // The badge meant for the punch page lands in the Logs page's ID field, and somebody lists it.
    wxUIActionSimulator reader;
    reader.Text("E1");
    reader.Char(WXK_RETURN);
    ASSERT_TRUE(waitUntil([&] { return text(frame->logsIDField->GetValue()) == "E1"; }));
    click(frame->logsViewButton);
    ASSERT_TRUE(storeAnswered());
    ASSERT_EQ(frame->logsRowCount, 1);
    // The one row is the one inserted above: a badge read on the Logs page fills a field and
    // punches nobody.
    EXPECT_EQ(historyRows("E1"), 1u) << "nothing was punched";

    // This moves the clock by exactly the delay; the return must come when the wait is reached,
    // not first when it is passed.
    now += std::chrono::milliseconds(400);
    ASSERT_TRUE(waitUntil([&] { return page() == 0; }));
    EXPECT_EQ(wxWindow::FindFocus(), frame->idField);
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "");
    EXPECT_EQ(frame->logsRowCount, 0);
    // An empty list still shows one blank row, so the count of rows in the grid is 1 while
    // logsRowCount is 0.
    EXPECT_EQ(frame->logsGrid->GetNumberRows(), 1);
    EXPECT_EQ(text(frame->logsGrid->GetCellValue(0, 0)), "");
    // The search goes back to its first setting as well, so the next person does not search by the
    // last one's choice.
    EXPECT_EQ(text(frame->logsSearchByChoice->GetStringSelection()), "ID");

    EXPECT_TRUE(swipe());
    EXPECT_EQ(text(frame->statusText->GetLabel()), "SIGNED IN");
}

TEST_F(IdleKiosk, KeysAndClicksPutTheReturnOff)
{
    frame->setIdleReturnDelay(1500);
    goTo(1, frame->logsIDField);
    wxUIActionSimulator hand;
    // Twice as long as the wait, in steps much shorter than it.
    for (int step = 0; step < 10; ++step) {
        if (step % 2 == 0)
            clickOn(frame->logsIDField);
        else
            hand.Char('7');
        // Real time passes here so that the kiosk can handle the input and check its clock before
        // the clock is moved on.
        pumpEvents(std::chrono::milliseconds(300));
        ASSERT_EQ(page(), 1) << "step " << step;
        now += std::chrono::milliseconds(300);
    }
    // The odd steps 1, 3, 5, 7 and 9 typed one 7 each; the text shows that nothing cleared the
    // field in between.
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "77777");
    now += std::chrono::milliseconds(1500);
    EXPECT_TRUE(waitUntil([&] { return page() == 0; }));
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "");
}

/// Someone who leaves a dialog open a while: notes what the kiosk shows meanwhile, then cancels it.
class SlowAnswer : public wxModalDialogHook
{
public:
    explicit SlowAnswer(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}

protected:
    // An identifier returned from here ends the dialog before it is shown, and the caller gets it
    // as the answer. The function passed in runs while the kiosk believes the dialog is open.
    int Enter(wxDialog*) override
    {
        meanwhile_();
        return wxID_CANCEL;
    }

private:
    std::function<void()> meanwhile_;
};

TEST_F(IdleKiosk, AnOpenDialogKeepsTheKioskWhereItIsUntilItCloses)
{
    int pageMeanwhile = -1;
    std::string logsIdMeanwhile;
    SlowAnswer person([&] {
        // The clock moves by 1500 milliseconds, five times the delay set below, and the events run
        // as long in real time, so a return during the dialog would have had every chance to
        // happen.
        now += std::chrono::milliseconds(1500);
        pumpEvents(std::chrono::milliseconds(1500));
        pageMeanwhile = page();
        logsIdMeanwhile = text(frame->logsIDField->GetValue());
    });
    person.Register();
    // The hook registered last is asked first: a kiosk opened now sees the dialog before the person answers.
    frame->Destroy();
    ASSERT_TRUE(windowGone());
    openWindow();
    // The reopened window starts with neither the test's clock nor its delay, so both are set
    // again.
    useTestClock();
    frame->setIdleReturnDelay(300);

    goTo(1, frame->logsIDField);
    // This text marks whether the idle return has happened, since the return clears the Logs
    // page's fields.
    frame->logsIDField->ChangeValue("E1");
    goTo(2, frame->sysShutdownButton);
    // The hook runs inside this click, so both notes are filled by the time it comes back.
    click(frame->sysShutdownButton);
    ASSERT_TRUE(frame);
    EXPECT_EQ(pageMeanwhile, 2);
    EXPECT_EQ(logsIdMeanwhile, "E1");
    now += std::chrono::milliseconds(300);
    // The page number would not do here, because cancelling the exit already brings the punch page
    // back; the emptied Logs field is what the idle return adds.
    EXPECT_TRUE(waitUntil([&] { return frame->logsIDField->IsEmpty(); })) << "the return comes after the dialog";
}

TEST_F(IdleKiosk, AClickOnAReadOnlyBoxLeavesTheKeysWithTheIdField)
{
    // These boxes show the last punch and take no typing, yet a click would normally give them the
    // focus, and the next badge would then type into nothing.
    for (wxTextCtrl* box : {frame->nameField, frame->deptField, frame->dateInField, frame->timeInField,
                            frame->dateOutField, frame->timeOutField}) {
        SCOPED_TRACE(text(box->GetName()));
        clickOn(box);
        // The focus is handed back after the click has been handled, so a moment is allowed for
        // it.
        pumpEvents(std::chrono::milliseconds(100));
        EXPECT_EQ(wxWindow::FindFocus(), frame->idField);
        // The focus alone could be right for an instant; a recorded punch shows that the keys
        // really arrive.
        EXPECT_TRUE(swipe());
        EXPECT_EQ(text(frame->nameField->GetValue()), "Ann Lee");
    }
}

}
