// Both programs' windows on a store on a server that is stopped under them and started again: the kiosk keeps
// the scans it cannot deliver and sends them when the server is back, the console shows an error box, and the
// next operation after the server's return works without a restart.
#include "admin/OstrelAdminFrm.h"
#include "kiosk/OstrelFrm.h"
#include "kiosk/kioskworker.h"
#include "kiosk/punchjournal.h"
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
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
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

/// The longest time the window thread went without handling a timer that asks every 20 ms.
class WindowThreadWatch : public wxTimer
{
public:
    WindowThreadWatch() { Start(20); }
    ~WindowThreadWatch() override
    {
        Stop();
        std::cout << "[ window thread ] longest wait " << longest_.count() << " ms" << std::endl;
    }

    std::chrono::milliseconds longest() const { return longest_; }

    void Notify() override
    {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, std::chrono::duration_cast<std::chrono::milliseconds>(now - last_));
        last_ = now;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds longest_{0};
};

const wxColour amber(255, 176, 0);

/// The kiosk on the server store, its scans typed as a badge reader types them.
class KioskOnServer : public ServerAway
{
protected:
    void SetUp() override
    {
        ServerAway::SetUp();
        SQLiteDB db(uri_);
        db.addStaff("E3", "Yard", "Cy Dunn");
        ASSERT_EQ(db.resultCode, 0);
        openKiosk();
    }

    void TearDown() override
    {
        EXPECT_TRUE(gone(frame));
        ServerAway::TearDown();
    }

    void openKiosk()
    {
        frame = new OstrelFrm(nullptr);
        frame->setIdleReturnDelay(10 * 60 * 1000);
        frame->setResultClearDelay(10 * 60 * 1000);
        frame->storeWorker().setResendInterval(std::chrono::milliseconds(200));
        frame->Show();
        pumpEvents();
    }

    /// Types an ID and Enter; the page shows the working state or the result at once, never the last person.
    void scan(const std::string& id)
    {
        wxUIActionSimulator reader;
        reader.Text(id.c_str());
        ASSERT_TRUE(waitUntil([&] { return text(frame->idField->GetValue()) == id; }));
        reader.Char(WXK_RETURN);
        ASSERT_TRUE(waitUntil([&] { return frame->idField->IsEmpty(); }));
    }

    bool answered(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return waitUntil([&] { return !frame->punchWaiting(); }, limit);
    }

    std::string status() const { return text(frame->statusText->GetLabel()); }
    std::string note() const { return text(frame->noteText->GetLabel()); }

    /// The server process that serves the kiosk's store thread.
    int kioskBackend()
    {
        std::atomic<int> pid{0};
        const std::string uri = uri_;
        frame->storeWorker().run([&pid, uri] {
            SQLiteDB db(uri);
            db.exe("select pg_backend_pid()");
            pid = db.results.empty() ? -1 : std::atoi(db.results[0].c_str());
        });
        EXPECT_TRUE(waitUntil([&] { return pid != 0; }, std::chrono::seconds(20)));
        return pid;
    }

    std::vector<std::string> stamps(const std::string& id)
    {
        return sql("select date_in, time_in, date_out, time_out from logs_time_io where id = ? "
                   "order by date_in, time_in",
                   {id}, uri_);
    }

    wxWeakRef<OstrelFrm> frame;
};

TEST_F(KioskOnServer, AServerProcessStoppedUnderAScanFreezesNothingAndTheScanIsStoredOnce)
{
    scan("E1");
    ASSERT_TRUE(answered());
    EXPECT_EQ(status(), "SIGNED IN");

    const int backend = kioskBackend();
    ASSERT_GT(backend, 0);
    WindowThreadWatch watch;
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    const std::string clockBefore = text(frame->clockLabel->GetLabel());
    scan("E2");
    EXPECT_EQ(status(), "Working...") << "the page answers at once";
    EXPECT_EQ(text(frame->nameField->GetValue()), "") << "the last person is gone at once";
    ASSERT_TRUE(answered(awayLimit));
    EXPECT_EQ(status(), "RECORDED - will be sent");
    EXPECT_EQ(frame->statusText->GetForegroundColour(), amber);
    EXPECT_EQ(note().rfind("Scanned at ", 0), 0u) << note();
    EXPECT_NE(text(frame->clockLabel->GetLabel()), clockBefore) << "the clock ticked on";
    EXPECT_LT(watch.longest(), std::chrono::milliseconds(1000));

    ASSERT_EQ(::kill(backend, SIGCONT), 0);
    EXPECT_TRUE(waitUntil([&] { return historyRows("E2") == 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(punchjournal::journalFileName); },
                          std::chrono::seconds(30)));
    pumpEvents(std::chrono::milliseconds(500));
    EXPECT_EQ(historyRows("E2"), 1u) << "stored once";
    EXPECT_EQ(historyRows("E1"), 1u);
}

TEST_F(KioskOnServer, ThreeScansWhileTheServerIsStoppedAreStoredWithTheirScanTimesOnceWhenItStarts)
{
    ASSERT_TRUE(server().stop());
    {
        WindowThreadWatch watch; // from here on only the kiosk runs on the window thread
        for (const char* id : {"E1", "E2", "E3"}) {
            SCOPED_TRACE(id);
            scan(id);
            ASSERT_TRUE(answered(awayLimit));
            EXPECT_EQ(status(), "RECORDED - will be sent");
            EXPECT_EQ(frame->statusText->GetForegroundColour(), amber);
            EXPECT_EQ(text(frame->nameField->GetValue()), "");
            EXPECT_EQ(wxWindow::FindFocus(), frame->idField) << "the next person can scan at once";
        }
        EXPECT_LT(watch.longest(), std::chrono::milliseconds(1000));
    }
    const auto kept = punchjournal::waiting();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].id, "E1");
    EXPECT_EQ(kept[2].id, "E3");

    ASSERT_TRUE(server().start());
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(punchjournal::journalFileName); },
                          std::chrono::seconds(30)));
    pumpEvents(std::chrono::milliseconds(500));
    for (const auto& scanned : kept) {
        SCOPED_TRACE(scanned.id);
        const auto rows = stamps(scanned.id);
        ASSERT_EQ(rows.size(), 4u) << "stored once";
        EXPECT_EQ(rows[0] + " " + rows[1], scanned.scanStamp) << "with the time it was scanned";
    }

    // The next scan goes straight to the store again.
    agePunches("E1", 120, uri_);
    scan("E1");
    ASSERT_TRUE(answered());
    EXPECT_EQ(status(), "SIGNED OUT");
}

TEST_F(KioskOnServer, ScansKeptByAKioskThatEndedAreSentOnceByTheNextStart)
{
    // What a kiosk killed while the server was away leaves: scans written, none confirmed.
    const std::string earlier = localStampIn(-300)[0] + " " + localStampIn(-300)[1];
    ASSERT_TRUE(punchjournal::record({punchjournal::newPunchId(), earlier, "E2"}));
    const punchjournal::Entry twice{punchjournal::newPunchId(), localStampIn(-200)[0] + " " + localStampIn(-200)[1], "E3"};
    ASSERT_TRUE(punchjournal::record(twice));
    EXPECT_TRUE(gone(frame));
    openKiosk();

    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(punchjournal::journalFileName); },
                          std::chrono::seconds(30)));
    EXPECT_EQ(stamps("E2").size(), 4u);
    EXPECT_EQ(stamps("E3").size(), 4u);

    // Sent again, as after a cut between the store's commit and the journal's note: applied once.
    ASSERT_TRUE(punchjournal::record(twice));
    EXPECT_TRUE(gone(frame));
    openKiosk();
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(punchjournal::journalFileName); },
                          std::chrono::seconds(30)));
    pumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(stamps("E3").size(), 4u) << "a punch id applied once";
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
