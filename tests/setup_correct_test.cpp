// exceptions, sign-out, correct and corrections of the setup tool on both engines, run as a user runs them.
#include "store/db.h"
#include "tests/support/setup_tool_run.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace setuptool;
using Cells = std::vector<std::string>;

// Puts the text in single quotes for a POSIX shell, so that spaces stay part of one word. A quote
// cannot be escaped inside them, so each one closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (const char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// Runs the tool on the test's store.
Outcome run(const std::string& command, const std::string& args = "")
{
    return runTool(command + " --db " + quoted(currentStore()) + " " + args);
}

// Calculates March through the library on the same store, so the tool's changes are judged by what
// payroll makes of them. The results are one flat list of 11 values per employee, with the ID at 0
// and the hours at 4. An employee without a row does not appear.
std::string hoursPaid()
{
    SQLiteDB db(currentStore());
    db.setCalPayDept("All Employees");
    db.setCalPayRounding("2");
    db.calculatePay("2026-03-01", "2026-03-31", "10", "15", "8");
    std::string hours;
    for (size_t row = 0; row + 11 <= db.results.size(); row += 11)
        hours += (hours.empty() ? "" : " ") + db.results[row] + ": " + db.results[row + 4];
    return hours;
}

/// Ann forgot to sign out on Monday and her Tuesday morning punch signed her out; Bob never signed out.
class SetupCorrect : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        addEmployee("1001", "Ann Lee", "Sales");
        addEmployee("1002", "Bob Cruz", "Stores");
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '', '', '')");
        // Repeats the sign-in of the open row before it and adds the sign-out: Monday 08:00 to
        // Tuesday 08:00 makes 24 h.
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '2026-03-03', '08:00:00', '')");
        sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00', date_out = '2026-03-03',"
            " time_out = '08:00:00' where id = '1001'");
        sql("insert into logs_time_io values ('1002', '2026-03-04', '07:30:00', '', '', '')");
        sql("update time_io set date_in = '2026-03-04', time_in = '07:30:00' where id = '1002'");
    }
};

TEST_P(SetupCorrect, TheForgottenSignOutsAreListedAndPutRightFromTheCommandLine)
{
    const Outcome listed = run("exceptions", "--from 2026-03-01 --to 2026-03-31");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.substr(0, listed.out.find('\n') + 1),
              "\"1001\",\"Ann Lee\",\"2026-03-02\",\"08:00:00\",\"2026-03-03\",\"08:00:00\",\"shift of 24.0 h\"\r\n");
    // Bob's line is matched only as far as "signed in for", because the hours after it grow with
    // the clock.
    EXPECT_NE(listed.out.find("\"1002\",\"Bob Cruz\",\"2026-03-04\",\"07:30:00\",\"\",\"\",\"signed in for "),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(run("exceptions", "--longer-than 100000").out, "");

    // check warns of Bob, who is still signed in, but finds nothing wrong with the store.
    const Outcome checked = run("check");
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_NE(checked.err.find("warning: 1 employee has been signed in for more than 12 h: 1002 since 2026-03-04 "
                               "07:30:00"),
              std::string::npos)
        << checked.err;

    // Bob is missing while his shift has no sign-out. Moving Ann's sign-out to 16:30 leaves 08:00
    // to 16:30, or 8.50 h, and Bob's later sign-out at 15:30 gives 07:30 to 15:30, or 8.00 h.
    EXPECT_EQ(hoursPaid(), "1001: 24.00");
    const Outcome corrected =
        run("correct", "1001 --shift '2026-03-02 08:00:00' --out '2026-03-02 16:30:00' --reason 'forgot to sign out'");
    EXPECT_EQ(corrected.status, 0) << corrected.err;
    EXPECT_EQ(hoursPaid(), "1001: 8.50");
    const Outcome signedOut = run("sign-out", "1002 --at '2026-03-04 15:30:00' --reason 'left early, no badge'");
    EXPECT_EQ(signedOut.status, 0) << signedOut.err;
    EXPECT_EQ(hoursPaid(), "1001: 8.50 1002: 8.00");
    EXPECT_EQ(run("exceptions").out, "");
    EXPECT_EQ(run("check").err, "");

    const Outcome log = run("corrections");
    EXPECT_EQ(log.status, 0) << log.err;
    const auto second = log.out.find('\n') + 1;
    ASSERT_NE(second, std::string::npos);
    // The first 22 characters are skipped because the moment of the change differs from run to
    // run; that is the room of a quoted 19-character date and time with its comma. After it come
    // the ID, the old sign-in and sign-out, the new ones and the reason.
    EXPECT_EQ(log.out.substr(22, second - 22),
              "\"1001\",\"2026-03-02\",\"08:00:00\",\"2026-03-03\",\"08:00:00\",\"2026-03-02\",\"08:00:00\","
              "\"2026-03-02\",\"16:30:00\",\"forgot to sign out\"\r\n");
    // The old sign-out is two empty cells, since Bob's shift was still open when it was corrected.
    EXPECT_EQ(log.out.substr(second + 22),
              "\"1002\",\"2026-03-04\",\"07:30:00\",\"\",\"\",\"2026-03-04\",\"07:30:00\",\"2026-03-04\",\"15:30:00\","
              "\"left early, no badge\"\r\n");
    EXPECT_EQ(run("corrections", "--to 2026-03-31").out, "") << "changes are dated the day they were made";

    // The kiosk's next punch for each of them is a sign-in.
    for (const char* id : {"1001", "1002"}) {
        // A punch turns on whether the employee counts as signed in. Had a correction changed the
        // history but left the employee's current state open, this punch would be a sign-out.
        SQLiteDB kiosk(currentStore());
        kiosk.lookUpAndPunch(id);
        EXPECT_EQ(kiosk.punchStatus, punchSignedIn) << id;
    }
}

TEST_P(SetupCorrect, AddRemoveAndRefusals)
{
    // Without --shift, correct adds a new shift. It lasts 4 h, and once the 24 h shift of 2 March
    // is removed below, it is all that Ann is paid for.
    EXPECT_EQ(run("correct", "1001 --in '2026-03-05 08:00:00' --out '2026-03-05 12:00:00' --reason 'badge at home'").status,
              0);
    EXPECT_EQ(run("correct", "1001 --shift '2026-03-02 08:00:00' --remove --reason 'on leave'").status, 0);
    EXPECT_EQ(hoursPaid(), "1001: 4.00");

    // Taken after the two accepted changes, so the comparison at the end shows whether a refused
    // command altered, added or removed a history row.
    const Cells before = sql("select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid");
    struct Case
    {
        const char* what;
        std::string args;
        int status;
        const char* message;
    };
    // The cases lean on the state left above: Ann has one closed shift on 5 March, 08:00 to 12:00,
    // so 11:00 to 13:00 overlaps it and she cannot be signed out. Bob is still signed in, so his
    // cases get as far as the checks of the stamp and the reason. Status 2 marks a wrong
    // combination of options, status 1 a value or state that is refused.
    const Case cases[] = {
        {"reversed", "correct 1001 --shift '2026-03-05 08:00:00' --out '2026-03-05 07:00:00' --reason x", 1,
         "The sign-out must come after the sign-in."},
        {"overlap", "correct 1001 --in '2026-03-05 11:00:00' --out '2026-03-05 13:00:00' --reason x", 1,
         "The shift overlaps another shift of the same employee."},
        {"not signed in", "sign-out 1001 --at '2026-03-05 13:00:00' --reason x", 1, "The employee is not signed in."},
        {"no stamp", "sign-out 1002 --at '2026-03-05' --reason x", 1, "is not a date and time"},
        {"no reason", "sign-out 1002 --at '2026-03-05 13:00:00'", 2, "needs --at and --reason"},
        {"blank reason", "sign-out 1002 --at '2026-03-05 13:00:00' --reason ' '", 1, "Give a reason"},
        {"remove and a stamp", "correct 1001 --shift '2026-03-05 08:00:00' --remove --out '2026-03-05 09:00:00' "
                               "--reason x", 2, "--remove goes with --shift alone"},
        {"bad threshold", "exceptions --longer-than 0", 1, "not a number of hours above 0"},
        {"bad range", "corrections --from 2026-03-05 --to 2026-03-01", 1, "--from comes after --to"},
    };
    for (const auto& c : cases) {
        const std::string::size_type space = c.args.find(' ');
        const Outcome o = run(c.args.substr(0, space), c.args.substr(space + 1));
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.what << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.what;
    }
    EXPECT_EQ(sql("select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid"), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, SetupCorrect, bothEngines(), engineName);

}
