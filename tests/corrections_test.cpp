// Corrections of punches on both engines: a forgotten sign-out put right, refused changes, the change log,
// the exceptions list, and the kiosk's next punch after a correction.
#include "store/db.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;
using shifts::Problem;
using shifts::Stamp;

// The result is dereferenced unchecked, so the text must be a valid stamp. A test that needs an
// impossible one builds the Stamp directly, as the "no real date" case does.
Stamp at(const std::string& text)
{
    return *shifts::parseStamp(text);
}

// Rows come back as one flat list, five cells each, in the order they were inserted. The expected
// values below therefore depend on the row order as well as on the contents.
Cells history(const std::string& id)
{
    return sql("select date_in, time_in, date_out, time_out, remarks from logs_time_io where id = ? order by rowid",
               {id});
}

// Four cells: date in, time in, date out, time out. A filled cell 0 with an empty cell 2 means the
// employee is signed in.
Cells openRecord(const std::string& id)
{
    return sql("select date_in, time_in, date_out, time_out from time_io where id = ?", {id});
}

/// A shift as two kiosk punches leave it: the sign-in row, the complete row and the open record closed by it.
void punchedShift(const std::string& id, const std::string& dIn, const std::string& tIn, const std::string& dOut,
                  const std::string& tOut)
{
    // A finished shift takes two rows in the history, one with the sign-out blank and one
    // complete. A correction has to keep the pair in step.
    sql("insert into logs_time_io values (?, ?, ?, '', '', '')", {id, dIn, tIn});
    sql("insert into logs_time_io values (?, ?, ?, ?, ?, '')", {id, dIn, tIn, dOut, tOut});
    // An update, not an insert: addEmployee has to run first or there is no record to change. Each
    // call overwrites the last one's stamps, so shifts must be set up oldest first for the record
    // to show the latest.
    sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ? where id = ?",
        {dIn, tIn, dOut, tOut, id});
}

/// An employee signed in by the kiosk and not yet out.
void signedIn(const std::string& id, const std::string& dIn, const std::string& tIn)
{
    sql("insert into logs_time_io values (?, ?, ?, '', '', '')", {id, dIn, tIn});
    sql("update time_io set date_in = ?, time_in = ?, date_out = '', time_out = '' where id = ?", {dIn, tIn, id});
}

/// Hours paid to each employee over the range, as the Payroll page computes them.
std::string hoursPaid(const std::string& from, const std::string& to)
{
    // Opens the store anew, so the figure comes from what was written to it and not from anything
    // the test's own SQLiteDB still holds.
    SQLiteDB db(currentStore());
    db.setCalPayDept("All Employees");
    db.setCalPayRounding("2");
    db.setCalPayOTHoli(false);
    db.calculatePay(from, to, "10", "15", "8");
    // One cell is returned, so the tests that call this have a single employee. The size check
    // turns a failed or empty report into a readable mismatch instead of a read past the end.
    return db.results.size() >= 11 ? db.results[4] : "no report";
}

// A snapshot of the punch history and the open records, compared before and after a refused
// change. The change log is not in it, so a test that cares must ask getCorrections as well.
Cells everything()
{
    Cells all = sql("select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid");
    const Cells records = sql("select id, date_in, time_in, date_out, time_out from time_io order by id");
    all.insert(all.end(), records.begin(), records.end());
    return all;
}

using CorrectionTest = EngineTest;

// Monday in, and the next punch on Tuesday morning signed out a 24-hour shift instead of signing in.
TEST_P(CorrectionTest, AForgottenSignOutCorrectedIsPaidAsWorkedAndLoggedWithBothStamps)
{
    addEmployee("7", "Ann", "Shop");
    punchedShift("7", "2026-03-02", "08:00:00", "2026-03-03", "08:00:00");
    EXPECT_EQ(hoursPaid("2026-03-02", "2026-03-08"), "24.00");

    SQLiteDB db(currentStore());
    // The empty third argument leaves the sign-in as it was; only the sign-out moves. From 08:00
    // to 16:30 is the 8.50 hours expected next.
    ASSERT_EQ(db.correctShift("7", at("2026-03-02 08:00:00"), {}, at("2026-03-02 16:30:00"), "forgot to sign out"),
              Problem::none);

    EXPECT_EQ(hoursPaid("2026-03-02", "2026-03-08"), "8.50");
    // The sign-in row stays unmarked because its stamp did not change. The complete row is
    // rewritten in place, not added to, and carries "*" as its remark.
    EXPECT_EQ(history("7"), (Cells{"2026-03-02", "08:00:00", "", "", "",        //
                                   "2026-03-02", "08:00:00", "2026-03-02", "16:30:00", "*"}));
    // The open record follows the shift it closed: the kiosk shows it and the next punch signs in.
    EXPECT_EQ(openRecord("7"), (Cells{"2026-03-02", "08:00:00", "2026-03-02", "16:30:00"}));

    // Empty bounds mean no limit on either side.
    db.getCorrections("", "");
    ASSERT_EQ(db.results.size(), size_t(SQLiteDB::correctionColumns));
    // Cell 0, the time of the change, is skipped here because it differs on each run. After it
    // come the id, the four old stamp cells, the four new ones and the reason, eleven cells in
    // all.
    EXPECT_EQ(Cells(db.results.begin() + 1, db.results.end()),
              (Cells{"7", "2026-03-02", "08:00:00", "2026-03-03", "08:00:00", "2026-03-02", "08:00:00", "2026-03-02",
                     "16:30:00", "forgot to sign out"}));
    EXPECT_TRUE(shifts::parseStamp(db.results[0])) << db.results[0];
    // The change log's range is of the day the change was made: today, not the shift's days.
    db.getCorrections(db.results[0].substr(0, 10), db.results[0].substr(0, 10));
    EXPECT_EQ(db.results.size(), size_t(SQLiteDB::correctionColumns));
    db.getCorrections("2026-03-02", "2026-03-03");
    EXPECT_TRUE(db.results.empty());
}

TEST_P(CorrectionTest, ASignOutClosesTheOpenRecordAndTheNextPunchSignsIn)
{
    addEmployee("7", "Ann", "Shop");
    signedIn("7", "2026-03-02", "08:00:00");

    SQLiteDB db(currentStore());
    ASSERT_EQ(db.signOut("7", at("2026-03-02 17:00:00"), "forgot"), Problem::none);
    EXPECT_EQ(openRecord("7"), (Cells{"2026-03-02", "08:00:00", "2026-03-02", "17:00:00"}));
    EXPECT_EQ(history("7"), (Cells{"2026-03-02", "08:00:00", "", "", "",        //
                                   "2026-03-02", "08:00:00", "2026-03-02", "17:00:00", "*"}));
    EXPECT_EQ(hoursPaid("2026-03-02", "2026-03-02"), "9.00");
    // The first sign-out closed the record, so a second one has nothing to close and must be
    // refused, not applied over the first.
    EXPECT_EQ(db.signOut("7", at("2026-03-02 18:00:00"), "again"), Problem::notOpen);

    // Plays the kiosk. Had signOut written the history but left the open record as it was, this
    // punch would sign the employee out today and make a shift of many days.
    db.lookUpAndPunch("7");
    EXPECT_EQ(db.punchStatus, punchSignedIn);
    EXPECT_EQ(openRecord("7")[2], "");
    // Fifteen cells are three rows of five: the two of the corrected shift and the new sign-in.
    EXPECT_EQ(history("7").size(), 15u) << "a sign-in row of today after the corrected shift";
}

// Each way the kiosk's state can stand after a change, and what its next punch must be.
TEST_P(CorrectionTest, TheKiosksNextPunchAfterEachChangeDoesTheRightThing)
{
    struct Case
    {
        const char* what;
        // Runs against a finished shift on 2 March and an open one since 3 March 08:00, set up
        // afresh for each case.
        std::function<Problem(SQLiteDB&)> change;
        bool openAfter;     // the employee is still signed in after the change
        int nextPunch;      // what the kiosk's next punch is
    };
    // The first three cases touch the open shift, so the open record has to follow them. The last
    // two change only the past and must leave it alone: if the record took on the stamps of the
    // earlier shift, the next punch would sign in a person who is already in.
    const Case cases[] = {
        {"the sign-in of the open shift moved",
         [](SQLiteDB& db) { return db.correctShift("7", at("2026-03-03 08:00:00"), at("2026-03-03 07:45:00"), {}, "early"); },
         true, punchSignedOut},
        {"the open shift closed by a correction",
         [](SQLiteDB& db) { return db.correctShift("7", at("2026-03-03 08:00:00"), {}, at("2026-03-03 12:00:00"), "x"); },
         false, punchSignedIn},
        {"the open shift removed",
         [](SQLiteDB& db) { return db.removeShift("7", at("2026-03-03 08:00:00"), "signed in by mistake"); }, false,
         punchSignedIn},
        {"an earlier shift corrected while signed in",
         [](SQLiteDB& db) { return db.correctShift("7", at("2026-03-02 08:00:00"), {}, at("2026-03-02 15:00:00"), "x"); },
         true, punchSignedOut},
        {"a missed shift added while signed in",
         [](SQLiteDB& db) { return db.addShift("7", at("2026-03-01 08:00:00"), at("2026-03-01 12:00:00"), "x"); }, true,
         punchSignedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearing all three tables, the punch that ended one case would still stand in
        // the next, and the employee would be added twice. The change log is left to grow, as
        // nothing here reads it.
        sql("delete from logs_time_io");
        sql("delete from staff");
        sql("delete from time_io");
        addEmployee("7", "Ann", "Shop");
        punchedShift("7", "2026-03-02", "08:00:00", "2026-03-02", "16:00:00");
        signedIn("7", "2026-03-03", "08:00:00");

        SQLiteDB db(currentStore());
        // A failed assertion leaves the whole test, so the cases after it do not run.
        ASSERT_EQ(c.change(db), Problem::none);
        const Cells record = openRecord("7");
        // The date in has to be checked too: a removed shift can leave the record wholly empty,
        // and an empty date out alone would then look like a person signed in.
        EXPECT_EQ(!record[0].empty() && record[2].empty(), c.openAfter);
        db.lookUpAndPunch("7");
        EXPECT_EQ(db.punchStatus, c.nextPunch);
    }
}

TEST_P(CorrectionTest, ChangesThatBreakTheHistoryAreRefusedAndChangeNothing)
{
    addEmployee("7", "Ann", "Shop");
    // Bob has no shifts, so a refusal for him can only come from the rule his case is about and
    // not from an overlap.
    addEmployee("8", "Bob", "Shop");
    punchedShift("7", "2026-03-02", "08:00:00", "2026-03-02", "16:00:00");
    punchedShift("7", "2026-03-03", "08:00:00", "2026-03-03", "16:00:00");
    signedIn("7", "2026-03-04", "08:00:00");
    const Stamp monday = at("2026-03-02 08:00:00");
    const Stamp tuesday = at("2026-03-03 08:00:00");

    struct Case
    {
        const char* what;
        std::function<Problem(SQLiteDB&)> change;
        Problem expected;
    };
    // Each row breaks one rule. A shift must end after it starts, so equal stamps are already
    // reversed. An open shift has no end yet and so covers all later time: with a sign-in on 4
    // March at 08:00, an added shift from 10:00 to 11:00 that day overlaps it. Shifts are found by
    // their exact sign-in, so one second off is not found, and a reason of blanks and tabs counts
    // as none.
    const Case cases[] = {
        {"sign-out before sign-in",
         [&](SQLiteDB& db) { return db.correctShift("7", monday, {}, at("2026-03-02 07:00:00"), "x"); }, Problem::reversed},
        {"sign-out at the sign-in",
         [&](SQLiteDB& db) { return db.correctShift("7", monday, {}, monday, "x"); }, Problem::reversed},
        {"into the next shift",
         [&](SQLiteDB& db) { return db.correctShift("7", monday, {}, at("2026-03-03 09:00:00"), "x"); }, Problem::overlap},
        {"sign-in moved into the shift before",
         [&](SQLiteDB& db) { return db.correctShift("7", tuesday, at("2026-03-02 15:00:00"), {}, "x"); }, Problem::overlap},
        {"into the open shift",
         [&](SQLiteDB& db) { return db.correctShift("7", tuesday, {}, at("2026-03-04 09:00:00"), "x"); }, Problem::overlap},
        {"an added shift over another",
         [&](SQLiteDB& db) { return db.addShift("7", at("2026-03-02 12:00:00"), at("2026-03-02 20:00:00"), "x"); },
         Problem::overlap},
        {"an added shift after the open sign-in",
         [&](SQLiteDB& db) { return db.addShift("7", at("2026-03-04 10:00:00"), at("2026-03-04 11:00:00"), "x"); },
         Problem::overlap},
        {"a blank reason", [&](SQLiteDB& db) { return db.correctShift("7", monday, {}, at("2026-03-02 15:00:00"), " \t"); },
         Problem::noReason},
        {"no such shift", [&](SQLiteDB& db) { return db.correctShift("7", at("2026-03-02 08:00:01"), {}, tuesday, "x"); },
         Problem::notFound},
        {"another employee's shift",
         [&](SQLiteDB& db) { return db.removeShift("8", monday, "x"); }, Problem::notFound},
        {"an unknown employee",
         [&](SQLiteDB& db) { return db.addShift("9", at("2026-03-01 08:00:00"), at("2026-03-01 09:00:00"), "x"); },
         Problem::notFound},
        {"no sign-out to give", [&](SQLiteDB& db) { return db.signOut("8", at("2026-03-01 09:00:00"), "x"); },
         Problem::notOpen},
        {"the same stamps", [&](SQLiteDB& db) { return db.correctShift("7", monday, monday, {}, "x"); }, Problem::unchanged},
        {"no real date",
         [&](SQLiteDB& db) { return db.correctShift("7", monday, {}, Stamp{"2026-02-30", "10:00:00"}, "x"); },
         Problem::badStamp},
        {"in the future",
         [&](SQLiteDB& db) { return db.addShift("8", at("2099-01-01 08:00:00"), at("2099-01-01 09:00:00"), "x"); },
         Problem::future},
    };
    // Taken once for all cases: since no case may change anything, the same snapshot must still
    // hold after the last one.
    const Cells before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that no result or state left by one refusal can affect
        // the next.
        SQLiteDB db(currentStore());
        EXPECT_EQ(c.change(db), c.expected);
        EXPECT_EQ(everything(), before);
    }
    SQLiteDB db(currentStore());
    db.getCorrections("", "");
    // The code is checked along with the empty list, because a failed read would also give no
    // rows.
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());
}

TEST_P(CorrectionTest, AnAddedAndARemovedShiftReachThePayrollAndTheLog)
{
    addEmployee("7", "Ann", "Shop");
    punchedShift("7", "2026-03-02", "08:00:00", "2026-03-02", "16:00:00");

    SQLiteDB db(currentStore());
    ASSERT_EQ(db.addShift("7", at("2026-03-03 08:00:00"), at("2026-03-03 12:00:00"), "badge left at home"),
              Problem::none);
    // Eight hours punched on 2 March plus the four added on 3 March. Once the first shift is
    // removed below, only the four are left.
    EXPECT_EQ(hoursPaid("2026-03-01", "2026-03-08"), "12.00");
    ASSERT_EQ(db.removeShift("7", at("2026-03-02 08:00:00"), "was on leave"), Problem::none);
    EXPECT_EQ(hoursPaid("2026-03-01", "2026-03-08"), "4.00");
    // Both rows of an added shift carry the "*", since neither came from a punch; a corrected
    // sign-out marks just the complete row. Both rows of the removed shift are gone.
    EXPECT_EQ(history("7"), (Cells{"2026-03-03", "08:00:00", "", "", "*",        //
                                   "2026-03-03", "08:00:00", "2026-03-03", "12:00:00", "*"}));
    // The last shift the kiosk saw is gone, so the open record is left empty: the next punch signs in.
    EXPECT_EQ(openRecord("7"), (Cells{"", "", "", ""}));

    db.getCorrections("", "");
    ASSERT_EQ(db.results.size(), 2u * SQLiteDB::correctionColumns);
    // Entries are eleven cells long, oldest first. The first covers cells 0 to 10 and the second
    // 11 to 21; each slice leaves out its leading cell, the time of the change.
    const Cells added(db.results.begin() + 1, db.results.begin() + 11);
    const Cells removed(db.results.begin() + 12, db.results.end());
    // An added shift has no old stamps and a removed one no new stamps, so those four cells are
    // blank. That is how the log tells the two apart from a correction.
    EXPECT_EQ(added, (Cells{"7", "", "", "", "", "2026-03-03", "08:00:00", "2026-03-03", "12:00:00",
                            "badge left at home"}));
    EXPECT_EQ(removed, (Cells{"7", "2026-03-02", "08:00:00", "2026-03-02", "16:00:00", "", "", "", "", "was on leave"}));
}

// A store made before the change log has none: it reads as empty, and the first correction makes it.
TEST_P(CorrectionTest, AStoreWithoutTheChangeLogGetsItWithItsFirstCorrection)
{
    // Puts the store in the state of one that never had the table. Reading must then report
    // success with no rows, and must not be what the first correction relies on.
    sql("drop table corrections");
    addEmployee("7", "Ann", "Shop");
    signedIn("7", "2026-03-02", "08:00:00");
    SQLiteDB db(currentStore());
    db.getCorrections("", "");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());

    ASSERT_EQ(db.signOut("7", at("2026-03-02 12:00:00"), "forgot"), Problem::none);
    db.getCorrections("", "");
    EXPECT_EQ(db.results.size(), size_t(SQLiteDB::correctionColumns));
}

TEST_P(CorrectionTest, TheExceptionsListOpenOverlongAndReversedShiftsOfTheRange)
{
    addEmployee("7", "Ann", "Shop");
    addEmployee("8", "Bob", "Shop");
    addEmployee("9", "Cy", "Stores");
    punchedShift("7", "2026-03-02", "08:00:00", "2026-03-03", "08:00:00"); // 24 h
    punchedShift("7", "2026-03-04", "08:00:00", "2026-03-04", "16:00:00"); // 8 h: fine
    punchedShift("8", "2026-03-05", "09:00:00", "2026-03-05", "08:30:00"); // the clock set back
    signedIn("9", "2026-03-06", "07:00:00");                              // long ago: forgotten
    // Taken from the present time, because a fixed stamp would pass the twelve-hour limit as soon
    // as the day was over. It is signed in after Bob's reversed shift so that his open record
    // shows this one.
    const auto recent = localStampIn(-3600);
    signedIn("8", recent[0], recent[1]);                                  // an hour ago: fine

    SQLiteDB db(currentStore());
    ASSERT_TRUE(db.getExceptions("", "", 12 * 3600));
    // Seven cells a row: id, name, the four stamp cells and the reason. The eight-hour shift and
    // the sign-in of an hour ago are under the limit and stay out.
    ASSERT_EQ(db.results.size(), 3u * SQLiteDB::exceptionColumns);
    EXPECT_EQ(Cells(db.results.begin(), db.results.begin() + 7),
              (Cells{"7", "Ann", "2026-03-02", "08:00:00", "2026-03-03", "08:00:00", "shift of 24.0 h"}));
    EXPECT_EQ(Cells(db.results.begin() + 7, db.results.begin() + 14),
              (Cells{"8", "Bob", "2026-03-05", "09:00:00", "2026-03-05", "08:30:00", "signs out before it signs in"}));
    // Stops after the sign-in; the reason in cell 20 is checked by its opening words only, because
    // the hours it names grow with each day the test is run.
    EXPECT_EQ(Cells(db.results.begin() + 14, db.results.begin() + 18), (Cells{"9", "Cy", "2026-03-06", "07:00:00"}));
    EXPECT_EQ(db.results[20].rfind("signed in for ", 0), 0u) << db.results[20];

    // The range goes by the day of the sign-in. Ann's 24-hour shift ended on 3 March but began on
    // the 2nd, so it is left out, and Bob's reversed shift of the 5th is the one row.
    ASSERT_TRUE(db.getExceptions("2026-03-03", "2026-03-05", 12 * 3600));
    EXPECT_EQ(db.results.size(), size_t(SQLiteDB::exceptionColumns));
    // With the limit at 30 hours the 24-hour shift is no longer too long. A reversed shift is
    // listed whatever the limit, as its length means nothing.
    ASSERT_TRUE(db.getExceptions("", "", 30 * 3600));
    EXPECT_EQ(db.results.size(), 2u * SQLiteDB::exceptionColumns) << "the reversed and the open shift";

    db.getWhoIsIn();
    // Ann is absent because her last shift is closed. Five cells a person, and the order is not by
    // id: 9, in since March, comes before 8.
    EXPECT_EQ(db.results, (Cells{"9", "Cy", "Stores", "2026-03-06", "07:00:00", "8", "Bob", "Shop", recent[0], recent[1]}));
}

// Runs each test above once for each engine, so a rule that holds on one engine alone shows up as
// a failure under the other's name.
INSTANTIATE_TEST_SUITE_P(Engines, CorrectionTest, bothEngines(), engineName);

// Needs no store: these are the plain rules on text and numbers, so one run is enough and the test
// is not repeated for each engine.
TEST(ShiftRules, StampsThresholdsAndOverlaps)
{
    EXPECT_TRUE(shifts::parseStamp("2026-03-02 08:00:00"));
    for (const char* bad : {"2026-03-02 08:00", "2026-02-29 08:00:00", "2026-03-02T08:00:00", "2026-03-02 24:00:00", ""})
        EXPECT_FALSE(shifts::parseStamp(bad)) << bad;
    // The text is in hours and the answer in seconds: "0.5" gives 1800.
    EXPECT_EQ(shifts::thresholdSeconds("12"), 12 * 3600);
    EXPECT_EQ(shifts::thresholdSeconds("0.5"), 1800);
    // Zero and negative limits are refused, and the text must be a plain decimal number to its
    // last character: no exponent, blank or unit.
    for (const char* bad : {"0", "", "-1", "1e3", " 12", "12h", "1.2.3"})
        EXPECT_FALSE(shifts::thresholdSeconds(bad)) << bad;
    // The end does not belong to the shift. {0, 10} and {10, 20} merely touch, while {0, 11}
    // shares the second from 10 to 11.
    EXPECT_FALSE(shifts::overlaps({0, 10}, {10, 20})) << "a shift may start when the last ended";
    EXPECT_TRUE(shifts::overlaps({0, 11}, {10, 20}));
    // openEnd stands in as the end of a shift not yet signed out, so any shift that ends after its
    // start at 0 collides with it.
    EXPECT_TRUE(shifts::overlaps({5, 6}, {0, shifts::openEnd}));
}

}
