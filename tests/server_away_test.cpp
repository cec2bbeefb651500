// Both programs' windows on a store on a server that is stopped under them and started again: a red status
// or an error box while it is away, and the next operation after its return works without a restart.
#include "admin/OstrelAdminFrm.h"
#include "kiosk/OstrelFrm.h"
#include "store/connection.h"
#include "store/db.h"
#include "store/schema.h"
#include "store/store_conf.h"
#include "tests/support/gui_harness.h"
#include "tests/support/temp_store.h"
#include "tests/support/test_server.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>

namespace {

const char* const password = "open sesame";
const wxColour red(255, 0, 0);
const wxColour green(0, 255, 0);

std::string text(const wxString& s)
{
    return s.utf8_string();
}

/// A server of this program's own: the tests stop and start it, which the run's shared one must not see.
TestServer& server()
{
    static TestServer own;
    return own;
}

/// How long an operation against a server that is away may take: its connection timeout, and some slack.
constexpr auto awayLimit = std::chrono::milliseconds(store::busyTimeoutMs) + std::chrono::seconds(3);

/// A new store on the server with the password and two employees, which the programs use as if store.conf
/// named it.
class ServerAway : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uri_ = server().newDatabase();
        makeStore(uri_);
        SQLiteDB db(uri_);
        db.setAdminPW(password);
        ASSERT_EQ(db.resultCode, 0);
        db.addStaff("E1", "Sales", "Ann Lee");
        db.addStaff("E2", "Kitchen", "Bob Cruz");
        ASSERT_EQ(db.resultCode, 0);
        store::useProgramStore(uri_);
    }

    void TearDown() override
    {
        // A test that failed half way leaves the server stopped.
        server().start();
        store::useProgramStore(storeFileName);
        server().dropDatabase(uri_);
    }

    size_t historyRows(const std::string& id) { return sql("select id from logs_time_io where id = ?", {id}, uri_).size(); }

    /// Lets the toolkit delete a window whose destruction is pending; true once it is gone.
    template <class Window>
    static bool gone(wxWeakRef<Window>& window)
    {
        if (window)
            window->Destroy();
        return waitUntil([&] {
            wxTheApp->ProcessIdle();
            return !window;
        });
    }

    TempDir dir_;
    std::string uri_;
};

using KioskOnServer = ServerAway;

TEST_F(KioskOnServer, APunchWhileTheServerIsAwayIsRedAndThePunchAfterItsReturnIsRecorded)
{
    wxWeakRef<OstrelFrm> frame = new OstrelFrm(nullptr);
    frame->setIdleReturnDelay(10 * 60 * 1000);
    frame->Show();
    pumpEvents();

    // A badge reader types into whatever has the keys: the ID field, from start-up on.
    const auto scan = [&](const std::string& id) {
        wxUIActionSimulator reader;
        reader.Text(id.c_str());
        ASSERT_TRUE(waitUntil([&] { return text(frame->idField->GetValue()) == id; }));
        reader.Char(WXK_RETURN);
        ASSERT_TRUE(waitUntil([&] { return frame->idField->IsEmpty(); }, awayLimit));
    };
    const auto status = [&] { return text(frame->statusText->GetLabel()); };

    scan("E1");
    EXPECT_EQ(status(), "SIGNED IN");
    EXPECT_EQ(text(frame->nameField->GetValue()), "Ann Lee");

    ASSERT_TRUE(server().stop());
    scan("E2");
    EXPECT_EQ(status(), "Database Unavailable");
    EXPECT_EQ(frame->statusText->GetForegroundColour(), red);
    EXPECT_EQ(text(frame->nameField->GetValue()), "") << "nobody's punch is shown as done";
    EXPECT_EQ(wxWindow::FindFocus(), frame->idField) << "the next person can scan at once";

    ASSERT_TRUE(server().start());
    scan("E2");
    EXPECT_EQ(status(), "SIGNED IN");
    EXPECT_EQ(frame->statusText->GetForegroundColour(), green);
    EXPECT_EQ(text(frame->nameField->GetValue()), "Bob Cruz");
    EXPECT_EQ(historyRows("E1"), 1u);
    EXPECT_EQ(historyRows("E2"), 1u) << "the punch while the server was away wrote nothing";

    EXPECT_TRUE(gone(frame));
}

/// The start-up password prompt, answered with the password.
class GatePrompt : public wxExpectModalBase<wxPasswordEntryDialog, GatePrompt>
{
protected:
    int OnInvoked(wxPasswordEntryDialog* prompt) const override
    {
        prompt->SetValue(password);
        return wxID_OK;
    }
};

/// An error box; its text is kept for the test's own checks.
class ErrorBox : public wxExpectModalBase<wxMessageDialog, ErrorBox>
{
public:
    explicit ErrorBox(std::string* shown) : shown_(shown) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(text(box->GetCaption()), "Error");
        *shown_ = text(box->GetMessage());
        return wxID_OK;
    }

private:
    std::string* shown_;
};

using ConsoleOnServer = ServerAway;

TEST_F(ConsoleOnServer, AnAddWhileTheServerIsAwayIsReportedAndTheAddAfterItsReturnIsStored)
{
    // A password in the URI must not reach the box: the server's store is named as people may see it.
    store::useProgramStore(uri_ + "&password=Sesame42");
    wxWeakRef<OstrelAdminFrm> frame;
    wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), GatePrompt());
    ASSERT_TRUE(frame);
    frame->Show();
    pumpEvents();

    const auto add = [&](const char* id) {
        frame->addIDField->ChangeValue(id);
        frame->addDeptField->ChangeValue("Stores");
        frame->addNameField->ChangeValue("Cy Dunn");
        click(frame->addStaffButton);
    };

    ASSERT_TRUE(server().stop());
    std::string shown;
    wxTEST_DIALOG(add("E3"), ErrorBox(&shown));
    EXPECT_EQ(shown, "Staff ID E3 was not added: the database \"" + store::forPeople(store::programStore())
                         + "\" cannot be opened.");
    EXPECT_EQ(shown.find("Sesame42"), std::string::npos);

    ASSERT_TRUE(server().start());
    add("E3");
    pumpEvents();
    EXPECT_EQ(sql("select name, dept from staff where id = 'E3'", {}, uri_),
              (std::vector<std::string>{"Cy Dunn", "Stores"}));

    EXPECT_TRUE(gone(frame));
}

}
