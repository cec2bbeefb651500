// The policy dialog, the About dialog, the administrator password prompt and the grid document, on real
// windows over a real store in a temporary folder.
#include "dialogs/aboutDlg.h"
#include "ui/fitlabels.h"
#include "dialogs/adminpass.h"
#include "ui/gridhtml.h"
#include "domain/policylevels.h"
#include "store/db.h"
#include "dialogs/sysPolicyDlg.h"
#include "dialogs/storechoice.h"
#include "store/store_conf.h"

#include "tests/support/gui_harness.h"
#include <gmock/gmock.h>
#include "tests/support/temp_store.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "pictures/aboutStaticBitmap_XPM.xpm"

namespace fs = std::filesystem;

namespace {

// The texts themselves are pinned by the plain policy-level tests; the dialog must show the table's.
std::string description(int level)
{
    return policyLevel(level)->description;
}

std::string storedLevel()
{
    auto cells = sql("select value from config where key = 'syspolicy'");
    return cells.empty() ? std::string("<none>") : cells[0];
}

void storeLevel(const std::string& value)
{
    sql("update config set value = ? where key = 'syspolicy'", {value});
}

void copyLevelPictures()
{
    for (int level = 1; level <= 8; ++level) {
        const std::string name = "level" + std::to_string(level);
        fs::copy_file(fs::path(OSTREL_RUN_DIR) / name, name);
    }
}

bool samePixels(const wxBitmap& shown, const wxImage& expected)
{
    if (!shown.IsOk() || !expected.IsOk())
        return false;
    const wxImage image = shown.ConvertToImage();
    return image.GetWidth() == expected.GetWidth() && image.GetHeight() == expected.GetHeight() &&
           std::memcmp(image.GetData(), expected.GetData(), size_t(image.GetWidth()) * image.GetHeight() * 3) == 0;
}

/// True when the dialog shows exactly the picture file of the level, in one canvas.
::testing::AssertionResult showsPicture(sysPolicyDlg* dlg, int level)
{
    if (!dlg->canvas)
        return ::testing::AssertionFailure() << "no picture shown";
    if (dlg->syspolPicturePanel->GetChildren().size() != 1)
        return ::testing::AssertionFailure()
               << dlg->syspolPicturePanel->GetChildren().size() << " windows in the picture panel";
    wxImage expected;
    {
        wxLogNull quiet;
        expected.LoadFile(wxString::Format("%s/level%d", OSTREL_RUN_DIR, level), wxBITMAP_TYPE_BMP);
    }
    if (!samePixels(dlg->canvas->GetBitmap(), expected))
        return ::testing::AssertionFailure() << "the picture is not the one of level " << level;
    if (dlg->canvas->GetSize() != wxSize(expected.GetWidth(), expected.GetHeight()))
        return ::testing::AssertionFailure() << "the canvas does not have the picture's size";
    return ::testing::AssertionSuccess();
}

void moveSlider(sysPolicyDlg* dlg, int value, wxEventType type = wxEVT_SCROLL_THUMBTRACK)
{
    dlg->syspolLevelSlider->SetValue(value);
    wxScrollEvent event(type, dlg->syspolLevelSlider->GetId(), value, wxVERTICAL);
    event.SetEventObject(dlg->syspolLevelSlider);
    dlg->syspolLevelSlider->GetEventHandler()->ProcessEvent(event);
}

/// Asks the dialog to close the way the title bar's close box does.
void pressCloseBox(wxDialog* dlg)
{
    dlg->Close();
}

class PolicyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { makeStore(); }

    void TearDown() override
    {
        if (dlg_)
            dlg_->Destroy();
        waitUntil([&] { return !dlg_; });
    }

    /// Opens the dialog the way the callers do, but shown without a modal loop so the test can drive it.
    sysPolicyDlg* open()
    {
        dlg_ = new sysPolicyDlg(nullptr);
        dlg_->Show();
        pumpEvents();
        return dlg_;
    }

    bool closed() { return waitUntil([&] { return !dlg_; }); }

    TempDir dir_;
    wxWeakRef<sysPolicyDlg> dlg_;
};

TEST_F(PolicyDialogTest, ControlsSitWhereTheyBelong)
{
    copyLevelPictures();
    sysPolicyDlg* dlg = open();

    struct Case
    {
        const char* name;
        int id;
        wxPoint position;
        wxSize size;
        const char* label;
    };
    const Case cases[] = {
        {"syspolLevelSlider", 1001, {21, 38}, {45, 222}, nullptr},
        {"syspolLevelLabel", 1002, {15, 13}, {61, 17}, "Policy Level"},
        {"syspolOKButton", 1004, {204, 272}, {75, 25}, "OK"},
        {"syspolCancelButton", 1006, {286, 272}, {75, 25}, "Cancel"},
        {"syspolDescBox", 1008, {110, 177}, {252, 84}, "Description"},
        {"syspolDescLabel", 1009, {117, 193}, {236, 60}, nullptr},
        {"syspolPicturePanel", 1010, {134, 19}, {200, 150}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxWindow* w = findChild<wxWindow>(dlg, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetId(), c.id);
        EXPECT_EQ(w->GetPosition(), c.position);
        EXPECT_EQ(w->GetSize(), c.size);
        if (c.label) {
            EXPECT_EQ(w->GetLabel(), c.label);
        }
    }

    EXPECT_EQ(dlg->GetTitle(), "System Policy Settings");
    EXPECT_EQ(dlg->GetSize(), wxSize(400, 334));
    EXPECT_EQ(dlg->syspolLevelSlider->GetMin(), 1);
    EXPECT_EQ(dlg->syspolLevelSlider->GetMax(), 8);
    EXPECT_TRUE(dlg->syspolLevelSlider->HasFlag(wxSL_VERTICAL));
    EXPECT_TRUE(dlg->syspolLevelSlider->HasFlag(wxSL_AUTOTICKS));
    EXPECT_TRUE(dlg->syspolLevelSlider->HasFlag(wxSL_LABELS));
    // The description keeps its box however long the text.
    EXPECT_TRUE(dlg->syspolDescLabel->HasFlag(wxST_NO_AUTORESIZE));
    moveSlider(dlg, 8);
    EXPECT_EQ(dlg->syspolDescLabel->GetSize(), wxSize(236, 60));
}

TEST_F(PolicyDialogTest, OpensOnTheStoredLevelWithItsTextAndPicture)
{
    copyLevelPictures();
    for (int level : {1, 5, 8}) {
        SCOPED_TRACE(level);
        storeLevel(std::to_string(level));
        sysPolicyDlg* dlg = open();
        EXPECT_EQ(dlg->syspolLevelSlider->GetValue(), level);
        EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), description(level));
        EXPECT_TRUE(showsPicture(dlg, level));
        dlg->Destroy();
        ASSERT_TRUE(closed());
    }
}

TEST_F(PolicyDialogTest, StoredValueOutsideTheLevelsOpensAtTheNearestLevelWithoutText)
{
    copyLevelPictures();
    struct Case
    {
        const char* stored;
        int slider;
    };
    const Case cases[] = {{"0", 1}, {"9", 8}, {"12", 8}, {"-3", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeLevel(c.stored);
        LogCapture log;
        sysPolicyDlg* dlg = open();
        EXPECT_EQ(dlg->syspolLevelSlider->GetValue(), c.slider);
        EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), "");
        EXPECT_EQ(dlg->canvas, nullptr);
        dlg->Destroy();
        ASSERT_TRUE(closed());
        EXPECT_EQ(storedLevel(), c.stored) << "opening must not store anything";
    }
}

TEST_F(PolicyDialogTest, StoreThatCannotBeReadOpensAtLevelOneWithoutText)
{
    copyLevelPictures();
    fs::remove("staff.db");
    fs::create_directory("staff.db"); // a folder where the store should be: nothing can be read
    LogCapture log;
    sysPolicyDlg* dlg = open();
    EXPECT_EQ(dlg->syspolLevelSlider->GetValue(), 1);
    EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), "");
    EXPECT_EQ(dlg->canvas, nullptr);
}

TEST_F(PolicyDialogTest, SliderMovesChangePictureAndTextButStoreNothing)
{
    copyLevelPictures();
    sysPolicyDlg* dlg = open();
    ASSERT_TRUE(showsPicture(dlg, 1));

    // Every kind of scroll event the slider sends, one per step.
    struct Case
    {
        int value;
        wxEventType type;
    };
    const Case cases[] = {
        {2, wxEVT_SCROLL_LINEDOWN}, {4, wxEVT_SCROLL_PAGEDOWN},     {3, wxEVT_SCROLL_LINEUP},
        {8, wxEVT_SCROLL_BOTTOM},   {1, wxEVT_SCROLL_TOP},          {6, wxEVT_SCROLL_THUMBTRACK},
        {7, wxEVT_SCROLL_THUMBRELEASE}, {5, wxEVT_SCROLL_CHANGED},  {2, wxEVT_SCROLL_PAGEUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        wxWeakRef<MyCanvas> previous = dlg->canvas;
        moveSlider(dlg, c.value, c.type);
        EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), description(c.value));
        EXPECT_TRUE(showsPicture(dlg, c.value));
        EXPECT_FALSE(previous) << "the replaced picture must be released";
        EXPECT_EQ(storedLevel(), "1");
    }
}

TEST_F(PolicyDialogTest, OkStoresTheChosenLevelCancelAndCloseBoxDoNot)
{
    copyLevelPictures();
    struct Case
    {
        const char* how;
        void (*close)(sysPolicyDlg*);
        const char* stored;
    };
    const Case cases[] = {
        {"OK", [](sysPolicyDlg* d) { click(d->syspolOKButton); }, "6"},
        {"Cancel", [](sysPolicyDlg* d) { click(d->syspolCancelButton); }, "1"},
        {"close box", [](sysPolicyDlg* d) { pressCloseBox(d); }, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        storeLevel("1");
        sysPolicyDlg* dlg = open();
        moveSlider(dlg, 6);
        wxWeakRef<MyCanvas> canvas = dlg->canvas;
        c.close(dlg);
        EXPECT_TRUE(closed()) << "the dialog must close";
        EXPECT_FALSE(canvas) << "the picture goes with the dialog";
        EXPECT_EQ(storedLevel(), c.stored);
    }
}

/// Drives the policy dialog while the caller's modal call waits, as a person would.
class PolicyDialogAnswer : public wxExpectModalBase<sysPolicyDlg>
{
public:
    PolicyDialogAnswer(int level, bool ok) : level_(level), ok_(ok) {}

protected:
    int OnInvoked(sysPolicyDlg* dlg) const override
    {
        moveSlider(dlg, level_);
        click(ok_ ? dlg->syspolOKButton : dlg->syspolCancelButton);
        return ok_ ? wxID_OK : wxID_CANCEL;
    }

private:
    int level_;
    bool ok_;
};

TEST_F(PolicyDialogTest, CallersShowItModallyOnTheStack)
{
    copyLevelPictures();
    {
        sysPolicyDlg dlg(nullptr);
        wxTEST_DIALOG(dlg.ShowModal(), PolicyDialogAnswer(8, true));
    }
    pumpEvents();
    EXPECT_EQ(storedLevel(), "8");
    {
        sysPolicyDlg dlg(nullptr);
        wxTEST_DIALOG(dlg.ShowModal(), PolicyDialogAnswer(3, false));
    }
    pumpEvents();
    EXPECT_EQ(storedLevel(), "8");
}

TEST_F(PolicyDialogTest, WorksWithoutPictureFiles)
{
    storeLevel("5");
    LogCapture log;
    sysPolicyDlg* dlg = open();
    EXPECT_EQ(dlg->canvas, nullptr);
    EXPECT_EQ(dlg->syspolPicturePanel->GetChildren().size(), 0u);
    EXPECT_EQ(dlg->syspolLevelSlider->GetValue(), 5);
    EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), description(5));
    // The toolkit's image loader says which file it could not read.
    EXPECT_THAT(log.texts(wxLOG_Error), ::testing::Contains(::testing::HasSubstr("level5")));

    moveSlider(dlg, 7);
    EXPECT_EQ(dlg->canvas, nullptr);
    EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), description(7));

    click(dlg->syspolOKButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(storedLevel(), "7");
}

TEST_F(PolicyDialogTest, UnreadablePictureKeepsThePreviousOne)
{
    copyLevelPictures();
    fs::remove("level3");
    std::ofstream("level3") << "not a picture";
    storeLevel("2");
    LogCapture log;
    sysPolicyDlg* dlg = open();
    ASSERT_TRUE(showsPicture(dlg, 2));

    moveSlider(dlg, 3);
    EXPECT_TRUE(showsPicture(dlg, 2));
    EXPECT_EQ(dlg->syspolDescLabel->GetLabel(), description(3));
    EXPECT_FALSE(log.texts(wxLOG_Error).empty());

    moveSlider(dlg, 4);
    EXPECT_TRUE(showsPicture(dlg, 4));
}

/// Answers a message box after checking its text.
class MessageAnswer : public wxExpectModalBase<wxMessageDialog>
{
public:
    explicit MessageAnswer(wxString message) : message_(std::move(message)) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), message_);
        EXPECT_EQ(dlg->GetTitle(), "Error");
        EXPECT_TRUE(dlg->HasFlag(wxICON_ERROR) || (dlg->GetMessageDialogStyle() & wxICON_ERROR));
        return wxID_OK;
    }

private:
    wxString message_;
};

TEST_F(PolicyDialogTest, RefusedWriteIsReportedAndTheDialogStillCloses)
{
    copyLevelPictures();
    sql("create trigger refuse_policy before update on config begin select raise(abort, 'refused'); end");
    sysPolicyDlg* dlg = open();
    moveSlider(dlg, 4);
    wxTEST_DIALOG(click(dlg->syspolOKButton), MessageAnswer("The policy level could not be stored."));
    EXPECT_TRUE(closed());
    EXPECT_EQ(storedLevel(), "1");
}

/// Checks the password prompt's wording and owner, types the text and presses a button.
class PasswordAnswer : public wxExpectModalBase<wxPasswordEntryDialog, PasswordAnswer>
{
public:
    PasswordAnswer(wxWindow* owner, wxString typed, int button)
        : owner_(owner), typed_(std::move(typed)), button_(button)
    {
    }

protected:
    int OnInvoked(wxPasswordEntryDialog* prompt) const override
    {
        EXPECT_EQ(prompt->GetParent(), owner_);
        EXPECT_EQ(prompt->GetTitle(), "Caption Text");
        EXPECT_TRUE(showsText(prompt, "Message text"));
        EXPECT_EQ(prompt->GetValue(), "");
        prompt->SetValue(typed_);
        return button_;
    }

private:
    wxWindow* owner_;
    wxString typed_;
    int button_;
};

const char* answerName(AdminPassword answer)
{
    switch (answer) {
    case AdminPassword::accepted:
        return "accepted";
    case AdminPassword::cancelled:
        return "cancelled";
    case AdminPassword::wrong:
        return "wrong";
    case AdminPassword::storeUnreadable:
        return "storeUnreadable";
    }
    return "?";
}

class AdminPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A hidden window cannot own a dialog: the toolkit would leave the prompt without a parent.
        owner_ = new wxFrame(nullptr, wxID_ANY, "owner");
        owner_->Show();
        pumpEvents();
    }

    void TearDown() override
    {
        owner_->Destroy();
        pumpEvents();
    }

    wxFrame* owner_ = nullptr;
};

// The harness fails any dialog a test did not expect, so these also show the prompt says nothing itself.
TEST_F(AdminPasswordTest, TellsAcceptedCancelledWrongAndUnreadableStoreApart)
{
    const auto noStore = [] { std::filesystem::remove(storeFileName); };
    const auto folderInstead = [] {
        std::filesystem::remove(storeFileName);
        std::filesystem::create_directory(storeFileName);
    };
    const auto noPasswordRow = [] { sql("delete from config where key = 'adminpw'"); };
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        const char* typed;
        int button;
        AdminPassword expected;
    };
    const Case cases[] = {
        {"right password", {}, "open sesame", wxID_OK, AdminPassword::accepted},
        {"right password, cancelled", {}, "open sesame", wxID_CANCEL, AdminPassword::cancelled},
        {"wrong password", {}, "open sesame ", wxID_OK, AdminPassword::wrong},
        {"empty password", {}, "", wxID_OK, AdminPassword::wrong},
        {"store has no password", noPasswordRow, "", wxID_OK, AdminPassword::wrong},
        {"no store file", noStore, "open sesame", wxID_OK, AdminPassword::storeUnreadable},
        {"a folder where the store should be", folderInstead, "open sesame", wxID_OK,
         AdminPassword::storeUnreadable},
        {"no store file, cancelled", noStore, "open sesame", wxID_CANCEL, AdminPassword::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        makeStore();
        {
            SQLiteDB db(storeFileName);
            db.setAdminPW("open sesame");
            ASSERT_EQ(db.resultCode, 0);
        }
        if (c.prepare)
            c.prepare();
        AdminPassword answer = AdminPassword::accepted;
        wxTEST_DIALOG(answer = askAdminPassword(owner_, "Message text", "Caption Text"),
                      PasswordAnswer(owner_, c.typed, c.button));
        EXPECT_STREQ(answerName(answer), answerName(c.expected));
    }
}

// Both programs print a grid through this: labels and cells as the person sees them, in UTF-8.
TEST(GridDocument, TakesTheGridsLabelsAndCells)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid");
    wxGrid* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(2, 2);
    grid->SetColLabelValue(0, "Name");
    grid->SetColLabelValue(1, wxString::FromUTF8("Prénom <1>"));
    grid->SetCellValue(0, 0, wxString::FromUTF8("Zoë & Co"));
    grid->SetCellValue(1, 1, "last");

    EXPECT_EQ(gridDocument(*grid).utf8_string(),
              "<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<center>\n<table border=\"0\" width=\"100%\">\n"
              "<tr bgcolor=\"#C0C0C0\">\n"
              "<th align=\"center\" valign=\"bottom\">Name</th>\n"
              "<th align=\"center\" valign=\"bottom\">Prénom &lt;1&gt;</th>\n"
              "</tr>\n"
              "<tr bgcolor=\"#D2D2D2\">\n"
              "<td align=\"center\" valign=\"center\">Zoë &amp; Co</td>\n"
              "<td align=\"center\" valign=\"center\">&nbsp</td>\n"
              "</tr>\n"
              "<tr>\n"
              "<td align=\"center\" valign=\"center\">&nbsp</td>\n"
              "<td align=\"center\" valign=\"center\">last</td>\n"
              "</tr>\n"
              "</table>\n</center>\n</body>\n</html>\n");
    frame->Destroy();
    pumpEvents();
}

// A face that is not installed must not be left to the font matcher, which may answer with symbols.
TEST(SwissFont, KeepsAnInstalledFaceAndFallsBackToTheSystemsSansSerif)
{
    const wxFont installed = swissFont(14, wxFONTWEIGHT_BOLD, "DejaVu Sans");
    EXPECT_EQ(installed.GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(installed.GetPointSize(), 14);
    EXPECT_EQ(installed.GetWeight(), wxFONTWEIGHT_BOLD);

    const wxFont missing = swissFont(14, wxFONTWEIGHT_BOLD, "No Such Face Anywhere");
    EXPECT_TRUE(missing.IsOk());
    EXPECT_NE(missing.GetFaceName(), "No Such Face Anywhere");
    EXPECT_EQ(missing.GetFamily(), wxFONTFAMILY_SWISS);
    EXPECT_EQ(missing.GetPointSize(), 14);
    EXPECT_EQ(missing.GetWeight(), wxFONTWEIGHT_BOLD);
}

// A label too wide for its box gets a smaller face, never a new box; one that fits is left alone.
TEST(FitLabels, ShrinksOnlyWhatIsCutAndKeepsEveryBox)
{
    struct Case
    {
        const char* label;
        int width;
        bool shrinks;
    };
    const Case cases[] = {
        {"ID:", 67, false},
        {"Regular Working Hours:", 110, true},
        {"A label that no face will ever fit", 20, true},
    };
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "labels");
    wxPanel* panel = new wxPanel(frame);
    // Children take the face of their parent when they are made, as on the programs' pages.
    panel->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    std::vector<wxStaticText*> labels;
    for (const Case& c : cases)
        labels.push_back(new wxStaticText(panel, wxID_ANY, c.label, wxPoint(10, 10 + 20 * int(labels.size())),
                                          wxSize(c.width, 17), wxALIGN_RIGHT));
    wxGrid* grid = new wxGrid(panel, wxID_ANY, wxPoint(10, 100), wxSize(200, 80));
    grid->CreateGrid(1, 3);
    grid->SetDefaultColSize(50, true);
    for (int c = 0; c < 3; ++c)
        grid->SetColLabelValue(c, c == 1 ? "Date Out" : "ID");

    fitLabels(frame, 6.0);
    fitColumnLabels(*grid, 6.0);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(labels[i]->GetSize(), wxSize(cases[i].width, 17));
        EXPECT_EQ(labels[i]->GetPosition(), wxPoint(10, 10 + 20 * int(i)));
        const double points = labels[i]->GetFont().GetFractionalPointSize();
        if (!cases[i].shrinks) {
            EXPECT_EQ(points, 8.0);
        } else {
            EXPECT_LT(points, 8.0);
            EXPECT_GE(points, 6.0);
        }
    }
    EXPECT_EQ(labels[2]->GetFont().GetFractionalPointSize(), 6.0) << "stops at the smallest face";
    EXPECT_EQ(cutLabels(labels[0]->GetParent()), std::vector<std::string>{labels[2]->GetName().utf8_string() + ": "
                                                                          + cases[2].label});
    EXPECT_LT(grid->GetLabelFont().GetFractionalPointSize(), grid->GetDefaultCellFont().GetFractionalPointSize());
    frame->Destroy();
    pumpEvents();
}

TEST(MyCanvasTest, TakesThePicturesSizeAndKeepsItsPixels)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "canvas");
    wxImage image(30, 20);
    image.SetRGB(wxRect(0, 0, 30, 20), 10, 200, 30);
    image.SetRGB(wxRect(5, 5, 4, 3), 250, 0, 0);
    MyCanvas* canvas = new MyCanvas(frame, image);
    EXPECT_EQ(canvas->GetSize(), wxSize(30, 20));
    EXPECT_EQ(canvas->GetPosition(), wxPoint(0, 0));
    EXPECT_TRUE(samePixels(canvas->GetBitmap(), image));

    // An image that is no picture leaves a plain panel.
    MyCanvas* empty = new MyCanvas(frame, wxImage());
    EXPECT_FALSE(empty->GetBitmap().IsOk());
    frame->Show();
    pumpEvents(); // painting either canvas must not fail
    frame->Destroy();
    pumpEvents();
}

// Pictures of this test's own, so a dialog that showed a program's built-in ones would be caught.
const char* const testPicture[] = {"32 32 2 1", "  c #10A040", "x c #E02020",
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "x                              x", "x                              x",
    "x                              x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
const char* const testIcon[] = {"32 32 1 1", "  c #2040C0",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                "};

const AboutProgram testProgram{"Test Program Version 9.87", 171, testPicture, testIcon};

class AboutDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (dlg_)
            dlg_->Destroy();
        waitUntil([&] { return !dlg_; });
    }

    aboutDlg* open(const AboutProgram& program = testProgram)
    {
        dlg_ = new aboutDlg(nullptr, program);
        dlg_->Show();
        pumpEvents();
        return dlg_;
    }

    TempDir dir_; // the dialog reads and writes nothing: an empty folder shows it
    wxWeakRef<aboutDlg> dlg_;
};

TEST_F(AboutDialogTest, ShowsTheTextsAndPicturesItIsGiven)
{
    aboutDlg* dlg = open();
    EXPECT_EQ(dlg->GetTitle(), "About");
    EXPECT_EQ(dlg->GetSize(), wxSize(320, 250));

    struct Case
    {
        const char* name;
        int id;
        wxPoint position;
        wxSize size;
    };
    const Case cases[] = {
        {"aboutNoticeLabel", 1008, {18, 49}, {281, 17}},
        {"aboutStaticBitmap", 1007, {20, 10}, {32, 32}},
        {"aboutVerLabel", 1005, {64, 11}, {171, 17}},
        {"aboutOKButton", 1001, {115, 166}, {75, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxWindow* w = findChild<wxWindow>(dlg, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetId(), c.id);
        EXPECT_EQ(w->GetPosition(), c.position);
        EXPECT_EQ(w->GetSize(), c.size);
    }

    EXPECT_EQ(dlg->aboutVerLabel->GetLabel(), "Test Program Version 9.87");
    EXPECT_EQ(dlg->aboutOKButton->GetLabel(), "OK");
    EXPECT_FALSE(dlg->aboutNoticeLabel->GetLabel().empty());
    const wxFont font = dlg->aboutNoticeLabel->GetFont();
    EXPECT_EQ(font.GetPointSize(), 8);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_SWISS);

    EXPECT_FALSE(dlg->aboutStaticBitmap->IsEnabled());
    EXPECT_TRUE(samePixels(dlg->aboutStaticBitmap->GetBitmap(), wxBitmap(testPicture).ConvertToImage()));
    const wxIcon icon = dlg->GetIcon();
    ASSERT_TRUE(icon.IsOk());
    wxBitmap iconBitmap;
    iconBitmap.CopyFromIcon(icon);
    EXPECT_TRUE(samePixels(iconBitmap, wxBitmap(testIcon).ConvertToImage()));
}

TEST_F(AboutDialogTest, TwoProgramsInOneProcessEachSeeTheirOwn)
{
    const AboutProgram withoutIcon{"Other Program Version 1.00", 140, aboutStaticBitmap_XPM, nullptr};
    aboutDlg* first = open(testProgram);
    wxWeakRef<aboutDlg> firstRef(first);
    dlg_ = nullptr;
    aboutDlg* second = open(withoutIcon);

    EXPECT_EQ(first->aboutVerLabel->GetLabel(), "Test Program Version 9.87");
    EXPECT_EQ(second->aboutVerLabel->GetLabel(), "Other Program Version 1.00");
    EXPECT_EQ(second->aboutVerLabel->GetSize(), wxSize(140, 17));
    EXPECT_TRUE(samePixels(second->aboutStaticBitmap->GetBitmap(),
                           wxBitmap(aboutStaticBitmap_XPM).ConvertToImage()));
    EXPECT_FALSE(second->GetIcon().IsOk()) << "no icon given, none shown";
    first->Destroy();
    waitUntil([&] { return !firstRef; });
}

TEST_F(AboutDialogTest, OkAndTheCloseBoxBothCloseIt)
{
    struct Case
    {
        const char* how;
        void (*close)(aboutDlg*);
    };
    const Case cases[] = {
        {"OK", [](aboutDlg* d) { click(d->aboutOKButton); }},
        {"close box", [](aboutDlg* d) { pressCloseBox(d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        aboutDlg* dlg = open();
        c.close(dlg);
        EXPECT_TRUE(waitUntil([&] { return !dlg_; }));
        EXPECT_TRUE(fs::is_empty(dir_.path())) << "About writes nothing";
    }
}

/// Presses OK in the About dialog while the caller's modal call waits.
class AboutAnswer : public wxExpectModalBase<aboutDlg>
{
protected:
    int OnInvoked(aboutDlg* dlg) const override
    {
        EXPECT_EQ(dlg->aboutVerLabel->GetLabel(), "Test Program Version 9.87");
        click(dlg->aboutOKButton);
        return wxID_OK;
    }
};

TEST_F(AboutDialogTest, CallersShowItModallyOnTheStack)
{
    {
        aboutDlg dlg(nullptr, testProgram);
        wxTEST_DIALOG(EXPECT_EQ(dlg.ShowModal(), wxID_OK), AboutAnswer());
    }
    pumpEvents();
}

TEST(ProgramStore, StoreConfChoosesTheServerAndOneThatCannotBeUsedStopsTheProgramWithAnErrorBox)
{
    TempDir dir;
    EXPECT_TRUE(chooseProgramStore());
    EXPECT_EQ(store::programStore(), "staff.db");

    std::ofstream("store.conf") << "postgresql://kiosk@db.example/ostrel\n";
    EXPECT_TRUE(chooseProgramStore());
    EXPECT_EQ(store::programStore(), "postgresql://kiosk@db.example/ostrel");
    store::useProgramStore("staff.db");

    std::ofstream("store.conf") << "postgresql://kiosk:Sesame42@db.example/ostrel\n";
    fs::permissions("store.conf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string expected = store::chooseStore(".").problem;
    ASSERT_NE(expected, "");
    bool chosen = true;
    wxTEST_DIALOG(chosen = chooseProgramStore(), MessageAnswer(wxString::FromUTF8(expected)));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(store::programStore(), "staff.db");
}

}
