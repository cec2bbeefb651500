// The Maintenance menu and the password dialog, on a real store.
#include "tests/support/admin_fixture.h"
#include "tests/support/own_dialog.h"

#include "admin/setAdminPWDlg.h"
#include "dialogs/sysPolicyDlg.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>

namespace {

/// The Reset Staff Timings prompt: its wording and owner; types the text and presses a button.
class ExpectStaffIdPrompt : public wxExpectModalBase<wxTextEntryDialog, ExpectStaffIdPrompt>
{
public:
    ExpectStaffIdPrompt(wxWindow* owner, const wxString& typed, int answer)
        : owner_(owner), typed_(typed), answer_(answer)
    {
    }

protected:
    // The test hook calls this in place of showing the prompt, and the value returned is what the
    // console gets as the pressed button.
    int OnInvoked(wxTextEntryDialog* prompt) const override
    {
        EXPECT_EQ(prompt->GetParent(), owner_);
        EXPECT_EQ(text(prompt->GetTitle()), "Reset Staff Timing");
        EXPECT_TRUE(showsText(prompt, "Enter Staff ID"));
        EXPECT_EQ(text(prompt->GetValue()), "");
        // A password prompt is derived from the plain text prompt and would also match this class,
        // so the cast is needed to tell them apart.
        EXPECT_EQ(dynamic_cast<wxPasswordEntryDialog*>(prompt), nullptr) << "the ID is shown as typed";
        // The text is set for Cancel as well, so a cancelled prompt can hold a valid ID that the
        // console must ignore.
        prompt->SetValue(typed_);
        return answer_;
    }

private:
    wxWindow* owner_;
    wxString typed_;
    int answer_;
};

}

// Starts each test with records worth losing: an open sign-in, a finished shift and a history row
// for each. Both helpers return flat lists with six cells per row, which the tests rely on when
// they count.
class Maintenance : public AdminTest
{
protected:
    void seed() override
    {
        addEmployee("1001", "Ann", "Sales");
        addEmployee("1002", "Bob", "Stores");
        // Ann is signed in; Bob finished a shift.
        sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00', remarks = 'late' where id = '1001'");
        // All four date and time cells are filled, so a reset that misses one of them shows up in
        // Bob's row.
        sql("update time_io set date_in = '2026-03-01', time_in = '08:00:00', date_out = '2026-03-01', "
            "time_out = '16:00:00' where id = '1002'");
        sql("insert into logs_time_io values ('1002', '2026-03-01', '08:00:00', '2026-03-01', '16:00:00', '')");
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '', '', '')");
    }

    std::vector<std::string> records() { return sql("select * from time_io order by id"); }
    // Ordered by rowid, the order of insertion, so Bob's row comes before Ann's.
    std::vector<std::string> history() { return sql("select * from logs_time_io order by rowid"); }
};

TEST_F(Maintenance, DestructiveCommandsActOnlyAfterYes)
{
    struct Case
    {
        const char* what;
        int command;
        const char* question;
        // Reads the table that the command is meant to change. It is a function because it has to
        // be called after the command has run.
        std::function<std::vector<std::string>()> state;
        std::vector<std::string> afterYes;
    };
    // Clearing the logs leaves no row at all, whereas the reset keeps both rows and empties the
    // four date and time cells. The remark "late" is not a timing and stays.
    const Case cases[] = {
        {"Clear logs", OstrelAdminFrm::ID_MNU_CLEARLOGS, "CLEARING ALL LOGS", [&] { return history(); }, {}},
        {"Reset All Timimgs", OstrelAdminFrm::ID_MNU_RESETALLTIMINGS, "Reset All Timings", [&] { return records(); },
         {"1001", "", "", "", "", "late", "1002", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto recordsBefore = records();
        const auto historyBefore = history();
        // With the answer No both tables are compared, not just the one the command works on.
        wxTEST_DIALOG(menu(c.command), expectWarning(frame, c.question, false));
        EXPECT_EQ(records(), recordsBefore);
        EXPECT_EQ(history(), historyBefore);

        wxTEST_DIALOG(menu(c.command), expectWarning(frame, c.question, true));
        EXPECT_EQ(c.state(), c.afterYes);
    }
    // The logs were cleared by the first case, and the reset after it must not write new history
    // rows.
    EXPECT_TRUE(history().empty());
}

// The real questions, as a person meets them: Enter right after the question opens must keep the data.
TEST_F(Maintenance, EnterInADestructiveQuestionAnswersNo)
{
    // The seeded store has no holidays, so without this row the third question would have nothing
    // to lose.
    sql("insert into holi values (1, 'New Year', '01-01')");
    // Puts all three tables into one flat list, so a single comparison covers whatever a command
    // might have removed.
    const auto everything = [&] {
        std::vector<std::string> rows = records();
        for (const auto& table : {"logs_time_io", "holi"})
            for (const std::string& cell : sql(std::string("select * from ") + table + " order by rowid"))
                rows.push_back(cell);
        return rows;
    };
    const struct
    {
        const char* what;
        int command;
    } cases[] = {
        {"Clear logs", OstrelAdminFrm::ID_MNU_CLEARLOGS},
        {"Reset All Timimgs", OstrelAdminFrm::ID_MNU_RESETALLTIMINGS},
        {"Delete All Holidays", OstrelAdminFrm::ID_MNU_DELETEALLHOLIDAYS},
    };
    const auto before = everything();
    // Two rows of six cells, two more of six and one of three, 27 in all. Without this check,
    // empty tables would compare equal below and prove nothing.
    ASSERT_EQ(before.size(), 12u + 12u + 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RealDialogs real;
        EscapeLater rescue;
        // The key press is arranged before the menu call, because that call waits inside the
        // question until it is answered.
        KeysLater keys({[] { wxUIActionSimulator().Char(WXK_RETURN); }});
        menu(c.command);
        EXPECT_FALSE(rescue.pressed()) << "Enter did not answer the question";
        // One snapshot serves all cases, since no question may change anything.
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Maintenance, ResetStaffTimingsEmptiesOneValidRecord)
{
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_RESETSTAFFTIMINGS), ExpectStaffIdPrompt(frame, "1001", wxID_OK),
                  ExpectMessage("Staff ID:1001 Time Resetted", "Info", wxICON_INFORMATION, wxID_OK, frame));
    // Ann's four date and time cells are emptied and her remark stays; Bob's row is untouched.
    EXPECT_EQ(records(), (std::vector<std::string>{"1001", "", "", "", "", "late", "1002", "2026-03-01", "08:00:00",
                                                   "2026-03-01", "16:00:00", ""}));
    EXPECT_EQ(history().size(), 12u) << "the open sign-in stays in the history as it was";

    // The next punch is a sign-in again.
    SQLiteDB db(storeFileName);
    // With the record emptied there is no open shift to close, so this punch starts a new one. Had
    // the reset failed, it would have been taken as the sign-out of 08:00.
    db.updateTimeDate("1001");
    EXPECT_EQ(db.punchStatus, 1);
}

TEST_F(Maintenance, ResetStaffTimingsRefusesAnIdThatIsNotExactlyOneEmployee)
{
    const auto before = records();
    struct Case
    {
        const char* typed;
        int answer;
        const char* message; // nullptr: no message
    };
    // The ID must match exactly: "1001 " with a trailing space is not trimmed, and the message
    // shows it as typed, hence the two spaces. An empty entry is treated like Cancel and says
    // nothing.
    const Case cases[] = {
        {"1009", wxID_OK, "Staff ID:1009 is not valid"},
        {"1001 ", wxID_OK, "Staff ID:1001  is not valid"},
        {"", wxID_OK, nullptr},
        {"1001", wxID_CANCEL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.message) {
            wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_RESETSTAFFTIMINGS), ExpectStaffIdPrompt(frame, c.typed, c.answer),
                          expectError(frame, c.message));
        } else {
            wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_RESETSTAFFTIMINGS),
                          ExpectStaffIdPrompt(frame, c.typed, c.answer));
        }
        EXPECT_EQ(records(), before);
    }
}

TEST_F(Maintenance, AStoreThatRefusesTheChangeIsReported)
{
    struct Case
    {
        const char* what;
        // SQL that sets up a trigger which aborts the change, so the command meets a store that
        // can be read but not altered in this table.
        const char* spoil;
        std::function<void()> act;
    };
    // Row triggers fire only when a row is affected; the seeded rows in both tables make sure of
    // that.
    const Case cases[] = {
        {"Clear logs", "create trigger keep before delete on logs_time_io begin select raise(abort, 'kept'); end",
         [&] { wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_CLEARLOGS), expectWarning(frame, "CLEARING ALL LOGS", true),
                             expectErrorWith(frame, "The punch history was not cleared: ")); }},
        {"Reset All Timimgs", "create trigger keep before update on time_io begin select raise(abort, 'kept'); end",
         [&] {
             wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_RESETALLTIMINGS), expectWarning(frame, "Reset All Timings", true),
                           expectErrorWith(frame, "The timings were not reset: "));
         }},
        {"Reset Staff Timings", "create trigger keep before update on time_io begin select raise(abort, 'kept'); end",
         [&] {
             wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_RESETSTAFFTIMINGS), ExpectStaffIdPrompt(frame, "1001", wxID_OK),
                           expectErrorWith(frame, "The timings of staff ID 1001 were not reset: "));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto recordsBefore = records();
        const auto historyBefore = history();
        // Runs after both snapshots and before the command, so the comparison covers the command
        // alone.
        sql(c.spoil);
        c.act();
        EXPECT_EQ(records(), recordsBefore);
        EXPECT_EQ(history(), historyBefore);
        // Each case creates its trigger under the same name, so the old one has to go before the
        // next round.
        sql("drop trigger keep");
    }
}

TEST_F(Maintenance, TheMenuOpensThePasswordAndPolicyDialogsOnTheirOwn)
{
    // Away from the screen's centre, so that a dialog centred on the screen is not over the console.
    frame->Move(0, 0);
    pumpEvents();
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_SETADMINPASSWORD),
                  ExpectOwnDialog<setAdminPWDlg>("Set Admin Password", wxID_CANCEL, {}, frame));
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_SETSYSTEMPOLICY),
                  ExpectOwnDialog<sysPolicyDlg>("System Policy Settings", wxID_CANCEL));
    ASSERT_TRUE(frame);
}

/// The password dialog on its own, shown without a modal loop so the test can type and press.
class PasswordDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeStore();
        SQLiteDB db(storeFileName);
        db.setAdminPW(adminPassword);
        // A fatal failure here skips the test body, which would otherwise test against a password
        // that was not stored.
        ASSERT_EQ(db.resultCode, 0);
        open();
    }

    void TearDown() override
    {
        // Tests that press OK or Cancel may have ended the dialog already. The weak reference is
        // then null and there is nothing to destroy.
        if (dlg)
            dlg->Destroy();
        EXPECT_TRUE(gone());
    }

    void open()
    {
        dlg = new setAdminPWDlg(nullptr, 1, "Set Admin Password");
        dlg->Show();
        pumpEvents();
    }

    bool gone()
    {
        return waitUntil([&] {
            // wxWidgets deletes a destroyed top-level window during idle processing, so that has
            // to be run by hand while waiting.
            wxTheApp->ProcessIdle();
            return !dlg;
        });
    }

    // Opens the store anew each time, so the answer comes from what was saved and not from the
    // dialog's own connection.
    static bool accepts(const char* password)
    {
        SQLiteDB db(storeFileName);
        return db.isAdminPWValid(password);
    }

    TempDir dir_;
    // Becomes null by itself when the window is deleted, which is how gone() notices the end of
    // the dialog.
    wxWeakRef<setAdminPWDlg> dlg;
};

TEST_F(PasswordDialog, ControlsFocusAndTabOrder)
{
    EXPECT_EQ(text(dlg->GetTitle()), "Set Admin Password");
    EXPECT_EQ(text(dlg->GetName()), "dialog");
    EXPECT_EQ(dlg->GetSize(), wxSize(320, 185));
    const long right = wxALIGN_RIGHT;
    expectControls(dlg, {
                            {dlg->setPWConfirmField, 1008, "", {109, 77}, {180, 21}},
                            {dlg->setPWNewField, 1007, "", {109, 47}, {180, 21}},
                            {dlg->setPWOldField, 1006, "", {109, 17}, {180, 21}},
                            {dlg->setPWCancelButton, 1005, "Cancel", {215, 115}, {75, 25}},
                            {dlg->setPWOKButton, 1004, "OK", {129, 115}, {75, 25}},
                            {dlg->setPWConfirmLabel, 1003, "Confirm Password:", {8, 78}, {91, 17}, right},
                            {dlg->setPWNewLabel, 1002, "New Password:", {20, 49}, {78, 17}, right},
                            {dlg->setPWOldLabel, 1001, "Old Password:", {26, 17}, {72, 17}, right},
                            {dlg->setPWMessageLabel, 1009, "", {8, 147}, {296, 17}},
                        });
    // The label is reserved for refusals and must not take up space before there is something to
    // say.
    EXPECT_FALSE(dlg->setPWMessageLabel->IsShown());
    for (wxTextCtrl* field : {dlg->setPWOldField, dlg->setPWNewField, dlg->setPWConfirmField})
        EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD)) << text(field->GetName());

    EXPECT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == dlg->setPWOldField; }))
        << "focus is on " << (wxWindow::FindFocus() ? text(wxWindow::FindFocus()->GetName()) : "nothing");

    const std::vector<wxWindow*> order = {dlg->setPWOldField, dlg->setPWNewField, dlg->setPWConfirmField,
                                          dlg->setPWOKButton, dlg->setPWCancelButton};
    std::vector<wxWindow*> stops;
    // Tab follows the order in which the children are listed, not their positions. Labels do not
    // take the keyboard and are left out.
    for (wxWindow* child : dlg->GetChildren())
        if (child->AcceptsFocusFromKeyboard())
            stops.push_back(child);
    EXPECT_EQ(stops, order);
}

TEST_F(PasswordDialog, ChangesThePasswordOnlyWithTheOldOneAndTwoEqualNewOnes)
{
    struct Case
    {
        const char* what;
        const char* oldText;
        const char* newText;
        const char* confirmText;
        const char* said;       // in the dialog, which stays open; null: changed
        bool oldWrong = false;  // the keys go back to the old password, else to the new one
    };
    // One text for a wrong old password and for unequal new ones, so the message does not tell
    // which of them was wrong.
    const char* const mismatch = "Invaild Password or Passwords do not match";
    // The wrong old password has just one character too many. The two cases with both new fields
    // empty differ in the old password alone: the right one leads to the message about empty
    // passwords, the wrong one to the general message, so the old password is checked first.
    const Case cases[] = {
        {"wrong old password", "open sesame!", "new one", "new one", mismatch, true},
        {"new ones differ in letter case", adminPassword, "New One", "new one", mismatch},
        {"new ones differ", adminPassword, "new one", "new two", mismatch},
        {"both new fields empty", adminPassword, "", "", "An empty password is not allowed."},
        {"both new fields empty, wrong old password", "open sesame!", "", "", mismatch, true},
        {"one new field empty", adminPassword, "", "new one", mismatch},
    };
    const wxSize start = dlg->GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->setPWOldField->SetValue(c.oldText);
        dlg->setPWNewField->SetValue(c.newText);
        dlg->setPWConfirmField->SetValue(c.confirmText);
        click(dlg->setPWOKButton);
        pumpEvents();
        // Nothing typed is lost: the dialog stays, says why in red, and has the keys where the fault is.
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(dlg->IsShown());
        EXPECT_TRUE(dlg->setPWMessageLabel->IsShown());
        EXPECT_EQ(text(dlg->setPWMessageLabel->GetLabel()), c.said);
        EXPECT_EQ(dlg->setPWMessageLabel->GetForegroundColour(), *wxRED);
        // At its place from the layout the label starts at y 147 and is 17 high, so its last line
        // is 163. The client area has to reach that far, or the text would be cut off.
        EXPECT_GE(dlg->GetClientSize().y, dlg->setPWMessageLabel->GetRect().GetBottom()) << "the message is seen";
        EXPECT_GE(dlg->GetSize().y, start.y);
        EXPECT_EQ(text(dlg->setPWNewField->GetValue()), c.newText);
        wxTextCtrl* const keys = c.oldWrong ? dlg->setPWOldField : dlg->setPWNewField;
        EXPECT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == keys; }));
        // Checked after every refusal, so a case that changed the password cannot hide behind the
        // next one.
        EXPECT_TRUE(accepts(adminPassword));
        EXPECT_FALSE(accepts(""));
    }

    // Continues in the dialog that has just refused six attempts, so a refusal must not block a
    // later correct entry.
    dlg->setPWOldField->SetValue(adminPassword);
    dlg->setPWNewField->SetValue("new one");
    dlg->setPWConfirmField->SetValue("new one");
    wxTEST_DIALOG(click(dlg->setPWOKButton), expectInfo(dlg, "The administrator password was changed."));
    EXPECT_TRUE(gone());
    EXPECT_FALSE(accepts(adminPassword));
    EXPECT_TRUE(accepts("new one"));
}

TEST_F(PasswordDialog, EnterOnTheConsolesEmptyPromptIsStillAWrongPassword)
{
    wxWeakRef<OstrelAdminFrm> frame;
    // The frame is created inside the macro because its constructor already shows the password
    // prompt. The error has no owner.
    wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), ExpectGatePrompt("", wxID_OK),
                  expectError(nullptr, "Incorrect Password"));
    ASSERT_TRUE(frame);
    // The console is still there right after the refusal but is marked for deletion, which happens
    // in the idle processing below.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_TRUE(waitUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    }));
    settleFileDialogs();
}

TEST_F(PasswordDialog, CancelAndTheCloseBoxChangeNothing)
{
    dlg->setPWOldField->SetValue(adminPassword);
    dlg->setPWNewField->SetValue("x");
    dlg->setPWConfirmField->SetValue("x");
    click(dlg->setPWCancelButton);
    EXPECT_TRUE(gone());

    // The first dialog is gone, so a second one is opened for the other way of leaving it.
    open();
    dlg->setPWOldField->SetValue(adminPassword);
    dlg->setPWNewField->SetValue("x");
    dlg->setPWConfirmField->SetValue("x");
    // Sends the same close event as the box in the title bar.
    dlg->Close();
    EXPECT_TRUE(gone());
    EXPECT_TRUE(accepts(adminPassword));
}

TEST_F(PasswordDialog, AStoreThatRefusesTheNewPasswordIsReported)
{
    // Saving a new password is an update of the config table, where SetUp() has stored the old
    // one, so this trigger stops it.
    sql("create trigger keep before update on config begin select raise(abort, 'kept'); end");
    dlg->setPWOldField->SetValue(adminPassword);
    dlg->setPWNewField->SetValue("new one");
    dlg->setPWConfirmField->SetValue("new one");
    wxTEST_DIALOG(click(dlg->setPWOKButton), expectErrorWith(dlg, "The administrator password was not changed: "));
    // Unlike a typing error, a failure of the store ends the dialog once it has been reported.
    EXPECT_TRUE(gone());
    EXPECT_TRUE(accepts(adminPassword));
}

TEST_F(PasswordDialog, EnterPressesOk)
{
    // Simulated keys go to the window that has the focus, so the dialog must be in front before
    // the first one.
    dlg->Raise();
    pumpEvents(std::chrono::milliseconds(200));
    wxUIActionSimulator keys;
    // No field is clicked first: the test relies on the dialog opening with the focus in the old
    // password and on Tab leading to the two new ones.
    keys.Text("open sesame");
    keys.Char(WXK_TAB);
    keys.Text("by keys");
    keys.Char(WXK_TAB);
    keys.Text("by keys");
    // The key is merely queued when Char() returns. Waiting for the dialog to go within the macro
    // makes sure that the success message appears while it is expected.
    wxTEST_DIALOG({
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(gone());
    }, expectInfo(dlg, "The administrator password was changed."));
    EXPECT_TRUE(accepts("by keys"));
    EXPECT_FALSE(accepts(adminPassword));
}
