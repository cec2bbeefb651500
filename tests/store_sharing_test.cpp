// The console's window in this process, the kiosk and ostrel-setup as programs of their own, all on one
// store: what an administrator does with them in any order leaves every change in the store and the
// store whole. Locks on POSIX belong to a process, so the other programs must be real processes.
#include "admin/setAdminPWDlg.h"
#include "domain/payroll_time.h"
#include "tests/support/admin_fixture.h"
#include "tests/support/local_zone.h"
#include "tests/support/setup_tool_run.h"
#include "store/connection.h"
#include "store/db.h"

#include <wx/button.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string runDir = OSTREL_RUN_DIR;
const char* const kioskIds[] = {"K1", "K2", "K3"};

/// Runs a command through the shell, its output to a file of the test's folder; its exit status.
int shell(const std::string& command)
{
    const int raw = std::system((command + " >>programs.out 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int setupTool(const std::string& args)
{
    return shell(runDir + "/ostrel-setup " + args);
}

/// The first visible window of a process with that exact name, waiting for it at most a while.
std::string windowOf(pid_t pid, const std::string& name)
{
    const std::string command = "timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid)
        + " --name '^" + name + "$' 2>/dev/null | head -1";
    std::string found;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, out) != nullptr)
            found = line;
        pclose(out);
    }
    while (!found.empty() && (found.back() == '\n' || found.back() == ' '))
        found.pop_back();
    return found;
}

/// The kiosk program, started in the test's folder and used from the keyboard as a person would.
class Kiosk
{
public:
    Kiosk()
    {
        for (const char* file : {"level1", "level2", "level3", "level4", "level5", "level6", "level7", "level8"})
            symlink((runDir + "/" + file).c_str(), file);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = ::open("kiosk.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl((runDir + "/Ostrel").c_str(), "Ostrel", static_cast<char*>(nullptr));
            _exit(127);
        }
        window_ = windowOf(pid_, "Ostrel");
    }

    ~Kiosk()
    {
        if (running())
            kill(pid_, SIGKILL);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }

    bool started() const { return !window_.empty(); }

    /// A badge reader types the ID and Enter into whatever has the keys.
    void punch(const std::string& id)
    {
        shell("xdotool windowfocus --sync " + window_ + " type --delay 20 '" + id + "'");
        shell("xdotool key Return");
    }

    /// Shut Down on the System page, and the administrator password; true once the program has ended.
    bool shutDown(const std::string& password)
    {
        shell("xdotool windowfocus --sync " + window_ + " key ctrl+Next ctrl+Next Return");
        const std::string prompt = windowOf(pid_, "Exit Program");
        if (prompt.empty())
            return false;
        shell("xdotool windowfocus --sync " + prompt + " type --delay 20 '" + password + "'");
        shell("xdotool key Return");
        for (int i = 0; i < 200 && running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !running();
    }

private:
    bool running()
    {
        if (pid_ <= 0 || ended_)
            return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            ended_ = true;
        return !ended_;
    }

    pid_t pid_ = -1;
    bool ended_ = false;
    std::string window_;
};

std::vector<std::string> column(const std::string& statement)
{
    return sql(statement);
}

}

class SharedStore : public AdminTest
{
protected:
    void addStaff(const std::string& id)
    {
        frame->addIDField->SetValue(id);
        frame->addNameField->SetValue("Name " + id);
        frame->addDeptField->SetValue("Stores");
        click(frame->addStaffButton);
    }

    void setAdminPassword(const std::string& old, const std::string& typed)
    {
        auto* dlg = new setAdminPWDlg(frame, 1, "Set Admin Password");
        dlg->Show();
        pumpEvents();
        dlg->setPWOldField->SetValue(old);
        dlg->setPWNewField->SetValue(typed);
        dlg->setPWConfirmField->SetValue(typed);
        wxTEST_DIALOG(click(dlg->setPWOKButton), expectInfo(dlg, "The administrator password was changed."));
        dlg->Destroy();
        pumpEvents();
    }

    /// Closes the console as a person would and lets the toolkit finish with it.
    void closeConsole()
    {
        frame->Close(true);
        ASSERT_TRUE(windowGone());
    }

    /// ostrel-setup's own check of the store, as a program of its own.
    void expectSound()
    {
        EXPECT_EQ(setupTool("check --db staff.db"), 0) << "ostrel-setup check finds the store damaged";
    }
};

// Add Staff, something another program does to the store, Add Staff again, close: both employees stay.
TEST_F(SharedStore, WhatTheOtherProgramsDoBetweenTwoAddsLosesNeither)
{
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
    };
    int backups = 0;
    const Case cases[] = {
        {"a backup", [&] { EXPECT_EQ(setupTool("backup --db staff.db copy" + std::to_string(backups++) + ".db"), 0); }},
        {"a check", [] { EXPECT_EQ(setupTool("check --db staff.db"), 0); }},
        {"the kiosk started, used and shut down",
         [] {
             Kiosk kiosk;
             ASSERT_TRUE(kiosk.started());
             kiosk.punch("A0");
             EXPECT_TRUE(waitUntil([] { return !column("select id from logs_time_io where id = 'A0'").empty(); },
                                   std::chrono::seconds(10)));
             EXPECT_TRUE(kiosk.shutDown(adminPassword));
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = "A" + std::to_string(++n);
        const std::string second = "B" + std::to_string(n);
        if (first == "A1")
            addStaff("A0");
        addStaff(first);
        c.meanwhile();
        addStaff(second);
        pumpEvents();
        EXPECT_EQ(column("select count(*) from staff where id in ('" + first + "', '" + second + "')"),
                  std::vector<std::string>{"2"});
    }
    closeConsole();
    EXPECT_EQ(column("select count(*) from staff"), std::vector<std::string>{"7"});
    expectSound();
}

// With the kiosk running: two adds, the kiosk shut down or a backup, a new password, a third add, close.
TEST_F(SharedStore, KioskConsoleAndToolTogetherLeaveEveryChangeAndASoundStore)
{
    struct Case
    {
        const char* what;
        bool shutDownKiosk; // otherwise a backup while the kiosk runs
    };
    const Case cases[] = {{"the kiosk shut down", true}, {"a backup", false}};
    std::string password = adminPassword;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = std::to_string(3 + round++);
        for (const char* id : kioskIds)
            addStaff(prefix + id);
        Kiosk kiosk;
        ASSERT_TRUE(kiosk.started());
        addStaff(prefix + "001");
        kiosk.punch(prefix + "K1");
        addStaff(prefix + "002");
        kiosk.punch(prefix + "K2");
        if (c.shutDownKiosk) {
            EXPECT_TRUE(kiosk.shutDown(password));
        } else {
            EXPECT_EQ(setupTool("backup --db staff.db copy" + prefix + ".db"), 0);
            kiosk.punch(prefix + "K3");
        }
        const std::string newPassword = "new password " + prefix;
        setAdminPassword(password, newPassword);
        password = newPassword;
        addStaff(prefix + "003");
        EXPECT_TRUE(waitUntil(
            [&] {
                return column("select count(*) from logs_time_io where id like '" + prefix + "K%'")
                    == std::vector<std::string>{c.shutDownKiosk ? "2" : "3"};
            },
            std::chrono::seconds(10)))
            << "every punch the kiosk took is in the store";
        EXPECT_TRUE(SQLiteDB(storeFileName).isAdminPWValid(password));
        if (!c.shutDownKiosk) {
            EXPECT_TRUE(kiosk.shutDown(password));
        }
        EXPECT_EQ(column("select count(*) from staff where id like '" + prefix + "00%'"),
                  std::vector<std::string>{"3"});
    }
    closeConsole();
    expectSound();
    EXPECT_EQ(column("select count(*) from staff"), std::vector<std::string>{"12"});
    EXPECT_EQ(setupTool("check --db copy4.db"), 0) << "the backup taken beside the kiosk is whole";
}

// A backup put back with ostrel-setup restore while the kiosk program punches and ostrel-setup check runs
// over and over: every check finds the store sound, the store afterwards is the backup followed by punches
// made after it, and every punch the kiosk took after the restore is there.
TEST_F(SharedStore, ARestoreWhileTheKioskPunchesAndChecksRunLeavesASoundStoreAndKeepsLaterPunches)
{
    const int trials = 5;
    const char* const steps[] = {"a", "b", "c", "d", "e"};
    std::string script = "begin;";
    for (int t = 0; t < trials; ++t)
        for (const char* step : steps) {
            const std::string id = "R" + std::to_string(t) + step;
            script += "insert into staff values ('" + id + "', 'Name', 'Yard');"
                      "insert into time_io values ('" + id + "', '', '', '', '', '');";
        }
    // History enough that each check takes a while, so restores meet checks at work.
    script += "with recursive n(i) as (select 0 union all select i + 1 from n where i < 59999)"
              " insert into logs_time_io select 'old' || (i % 50), '2024-01-01', '08:00:00', '2024-01-01',"
              " '16:00:00', '' from n; commit;";
    setuptool::execScript(storeFileName, script);

    Kiosk kiosk;
    ASSERT_TRUE(kiosk.started());
    std::atomic<bool> stop{false};
    std::atomic<int> checks{0};
    std::atomic<int> failedChecks{0};
    std::thread checker([&] {
        while (!stop) {
            failedChecks += setupTool("check --db staff.db") != 0;
            ++checks;
        }
    });
    const auto history = [] { return column("select rowid, id, date_in, time_in, date_out, time_out from logs_time_io"
                                            " order by rowid"); };
    const auto punched = [](const std::string& id) {
        return waitUntil([&] { return !column("select 1 from logs_time_io where id = '" + id + "'").empty(); },
                         std::chrono::seconds(20));
    };

    int sound = 0;
    for (int t = 0; t < trials; ++t) {
        SCOPED_TRACE("trial " + std::to_string(t));
        const std::string id = "R" + std::to_string(t);
        const std::string saved = "saved" + std::to_string(t) + ".db";
        kiosk.punch(id + "a");
        ASSERT_TRUE(punched(id + "a"));
        ASSERT_EQ(setupTool("backup --db staff.db " + saved), 0);
        const auto before = history();
        kiosk.punch(id + "b");
        std::atomic<int> restored{-1};
        std::thread restorer([&] { restored = setupTool("restore " + saved + " --db staff.db"); });
        kiosk.punch(id + "c");
        kiosk.punch(id + "d");
        restorer.join();
        kiosk.punch(id + "e");
        const bool laterPunchKept = punched(id + "e");

        const auto after = history();
        const bool backupThere = after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
        // Only this trial's punches made after the backup may follow it, each at most once, in the order typed.
        std::string order;
        for (size_t i = before.size(); i + 6 <= after.size(); i += 6)
            order += after[i + 1].rfind(id, 0) == 0 ? after[i + 1].substr(id.size()) : "?";
        const bool onlyLaterPunches = std::is_sorted(order.begin(), order.end())
                                      && std::adjacent_find(order.begin(), order.end()) == order.end()
                                      && order.find('?') == std::string::npos && order.find('a') == std::string::npos;
        const auto torn = column("select t.id from time_io t where t.date_in <> '' and not exists (select 1 from"
                                 " logs_time_io l where l.rowid = (select max(rowid) from logs_time_io where id = t.id)"
                                 " and l.date_in = t.date_in and l.time_in = t.time_in)");
        const bool checked = setupTool("check --db staff.db") == 0;
        EXPECT_EQ(restored, 0);
        EXPECT_TRUE(laterPunchKept) << "the punch after the restore is in the store";
        EXPECT_TRUE(backupThere) << "the store begins with the backup's history";
        EXPECT_TRUE(onlyLaterPunches) << "after the backup: " << order;
        EXPECT_TRUE(torn.empty()) << "a punch is half in the store, first " << torn.front();
        EXPECT_TRUE(checked);
        sound += restored == 0 && laterPunchKept && backupThere && onlyLaterPunches && torn.empty() && checked;
    }
    stop = true;
    checker.join();
    std::cout << "[          ] " << sound << " of " << trials << " restores left a sound store with every later punch; "
              << failedChecks << " of " << checks << " checks run meanwhile found a problem\n";
    EXPECT_EQ(failedChecks, 0);
    EXPECT_GE(checks, trials) << "checks ran beside the restores";
    EXPECT_TRUE(kiosk.shutDown(adminPassword));
}

// A file dialog reads the files of its folder from threads of its own, the store's among them, and on
// POSIX that drops this process's locks on a store it has open. While one asks, another program writes
// to the store and a thread of this program (as the kiosk's lock-down thread does) wants to read it:
// the read waits until the dialog is gone, and afterwards every write of both programs is in a sound store.
TEST_F(SharedStore, AFileDialogOverTheStoresFolderWhileAnotherProgramWrites)
{
    class ExpectAskedWhileWritten : public wxExpectModalBase<wxFileDialog, ExpectAskedWhileWritten>
    {
    public:
        explicit ExpectAskedWhileWritten(std::atomic<bool>& readDone) : readDone_(readDone) {}

    protected:
        int OnInvoked(wxFileDialog* dlg) const override
        {
            dlg->Show();
            pumpEvents(std::chrono::milliseconds(300));
            EXPECT_TRUE(store::ConnectionPause::active());
            // Another program writes a holiday a time; the dialog's folder watch sees every change.
            const int status = shell("python3 -c \""
                                       "import sqlite3\n"
                                       "for i in range(40):\n"
                                       "  c = sqlite3.connect('staff.db', timeout=5)\n"
                                       "  c.execute(\\\"insert into holi (name, date1) values ('Day %d', '01-%02d')\\\" % (i, i % 28 + 1))\n"
                                       "  c.commit(); c.close()\n\"");
            EXPECT_EQ(status, 0);
            pumpEvents(std::chrono::milliseconds(300));
            EXPECT_FALSE(readDone_) << "no connection opens while the dialog asks";
            dlg->Hide();
            return wxID_CANCEL;
        }

    private:
        std::atomic<bool>& readDone_;
    };

    addStaff("F1");
    std::atomic<bool> readDone{false};
    std::atomic<bool> dialogShown{false};
    std::thread reader([&] {
        while (!store::ConnectionPause::active())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        dialogShown = true;
        SQLiteDB db(storeFileName);
        db.getSysPolicyLevel();
        EXPECT_EQ(db.resultCode, 0);
        readDone = true;
    });
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST), ExpectAskedWhileWritten(readDone));
    reader.join();
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(readDone);

    addStaff("F2");
    closeConsole();
    expectSound();
    EXPECT_EQ(column("select count(*) from holi"), std::vector<std::string>{"40"});
    EXPECT_EQ(column("select count(*) from staff"), std::vector<std::string>{"2"});
}

// A kiosk on a PC in another zone says so once on standard error and stamps the store's clock; the first
// kiosk on a store of an older version gives the store its own zone, once, and says that.
TEST_F(SharedStore, AKioskInAnotherZoneSaysSoOnceAndStampsTheStoresClock)
{
    addStaff("Z1");
    sql("update config set value = 'Europe/Berlin' where key = 'timezone'");
    const auto kioskSaid = [] { return setuptool::readFile("kiosk.out"); };
    {
        LocalZone own(":America/New_York");
        const long long before = static_cast<long long>(std::time(nullptr));
        Kiosk kiosk;
        ASSERT_TRUE(kiosk.started());
        kiosk.punch("Z1");
        ASSERT_TRUE(waitUntil([] { return column("select count(*) from logs_time_io where id = 'Z1'")
                                          == std::vector<std::string>{"1"}; },
                              std::chrono::seconds(10)));
        const long long after = static_cast<long long>(std::time(nullptr));
        const auto stamp = column("select date_in, time_in from logs_time_io where id = 'Z1'");
        ASSERT_EQ(stamp.size(), 2u);
        payroll::LocalTime berlin(payroll::TimeZone::named("Europe/Berlin"));
        const long long at = berlin.instant(*payroll::parseMoment(stamp[0], stamp[1]), payroll::Reading::earlier);
        EXPECT_GE(at, before - 1) << stamp[0] << " " << stamp[1];
        EXPECT_LE(at, after + 1) << stamp[0] << " " << stamp[1];
        kiosk.punch("Z1");
        EXPECT_TRUE(kiosk.shutDown(adminPassword));
    }
    const std::string line =
        "This program's time zone is America/New_York; punches and payroll use the store's, Europe/Berlin.\n";
    EXPECT_EQ(kioskSaid(), line) << "said once, and nothing else";

    sql("delete from config where key = 'timezone'");
    std::filesystem::remove("kiosk.out");
    {
        LocalZone own(":Asia/Tokyo");
        Kiosk kiosk;
        ASSERT_TRUE(kiosk.started());
        EXPECT_TRUE(kiosk.shutDown(adminPassword));
    }
    EXPECT_EQ(kioskSaid(),
              "The store had no time zone; it now keeps this program's, Asia/Tokyo, for every punch and payroll.\n");
    EXPECT_EQ(column("select value from config where key = 'timezone'"), std::vector<std::string>{"Asia/Tokyo"});
}
