// The console's Corrections page on a real window and a real store file: a forgotten sign-out corrected,
// refused changes, who is in printed as a roll call, and the change log exported.
#include "tests/support/admin_fixture.h"
#include "tests/support/command_output.h"

#include "admin/CorrectionsPage.h"
#include "domain/shiftcheck.h"
#include "ui/htmlprint.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/notebook.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Cells = std::vector<std::string>;

// An absolute path, so the dialog, the printer and the outside commands all mean the same file.
std::string path(const std::string& name)
{
    return (std::filesystem::current_path() / name).string();
}

std::string readAll(const std::string& name)
{
    // Binary mode keeps the line ends as they are on disk, which the check for \r\n in the export
    // relies on. A file that is missing reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Ann forgot to sign out on Monday; her punch on Tuesday morning signed her out after 24 hours.
/// Bob is signed in now.
class Corrections : public AdminTest
{
protected:
    void seed() override
    {
        // The employees come first: the time_io statements below are updates and would change
        // nothing without an open record for each ID.
        addEmployee("1001", "Ann Lee", "Sales");
        addEmployee("1002", "Bob Cruz", "Stores");
        // The history holds a sign-in as a row with an empty sign-out, and the finished shift as a
        // second row. Queries that mean Ann's shift therefore ask for date_out <> ''.
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '', '', '')");
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '2026-03-03', '08:00:00', '')");
        sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00', date_out = '2026-03-03',"
            " time_out = '08:00:00' where id = '1001'");
        sql("insert into logs_time_io values ('1002', '2026-03-03', '07:30:00', '', '', '')");
        sql("update time_io set date_in = '2026-03-03', time_in = '07:30:00' where id = '1002'");
    }

    void SetUp() override
    {
        AdminTest::SetUp();
        page = frame->correctionsPage;
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test goes on with
        // a null page.
        ASSERT_NE(page, nullptr);
        frame->mainNotebook->SetSelection(3);
        // The range covers the seeded punches of 2 and 3 March; a test about the change log has to
        // set its own.
        page->corrFromDate->SetValue(wxDateTime(1, wxDateTime::Mar, 2026));
        page->corrToDate->SetValue(wxDateTime(31, wxDateTime::Mar, 2026));
        pumpEvents();
    }

    void chooseList(CorrectionsPage::List list)
    {
        // SetSelection sends no event in wxWidgets, so the choice event is sent by hand
        // afterwards. The enum's values must follow the order of the entries in the control.
        page->corrListChoice->SetSelection(static_cast<int>(list));
        sendCommand(page->corrListChoice, wxEVT_CHOICE);
    }

    /// Picks a row of the list as a click on it does.
    void pickRow(int row)
    {
        page->corrGrid->SetGridCursor(row, 0);
        pumpEvents();
    }

    Cells gridRow(int row)
    {
        Cells cells;
        for (int c = 0; c < page->corrGrid->GetNumberCols(); ++c)
            cells.push_back(text(page->corrGrid->GetCellValue(row, c)));
        return cells;
    }

    std::string paidHours()
    {
        // Asks the payroll directly, not the page, so a correction counts only once it has reached
        // the store. A result that is too short gives "no report", which shows up readably in a
        // failed comparison.
        SQLiteDB db(storeFileName);
        db.setCalPayDept("All Employees");
        db.setCalPayRounding("2");
        db.calculatePay("1001", "2026-03-01", "2026-03-31", "10", "15", "8");
        return db.results.size() >= 11 ? db.results[4] : "no report";
    }

    CorrectionsPage* page = nullptr;
};

TEST_F(Corrections, AForgottenSignOutIsListedCorrectedAndPaidAsWorked)
{
    EXPECT_EQ(text(frame->mainNotebook->GetPageText(3)), "Corrections");
    EXPECT_EQ(text(page->corrHoursField->GetValue()), "12");
    click(page->corrShowButton);
    // With the hours field at 12, Ann's shift of 24 hours is listed, and so is Bob's record that
    // is still open.
    ASSERT_EQ(page->corrGrid->GetNumberRows(), 2);
    EXPECT_EQ(gridRow(0), (Cells{"1001", "Ann Lee", "2026-03-02", "08:00:00", "2026-03-03", "08:00:00", "shift of 24.0 h"}));
    EXPECT_EQ(gridRow(1)[0], "1002") << "signed in since March";
    EXPECT_EQ(paidHours(), "24.00");

    pickRow(0);
    EXPECT_EQ(text(page->corrIDField->GetValue()), "1001");
    EXPECT_EQ(text(page->corrInField->GetValue()), "2026-03-02 08:00:00");
    EXPECT_EQ(text(page->corrOutField->GetValue()), "2026-03-03 08:00:00");
    page->corrOutField->SetValue("2026-03-02 16:30:00");
    page->corrReasonField->SetValue("forgot to sign out");
    click(page->corrCorrectButton);

    // From 08:00:00 to 16:30:00 is 8 hours and 30 minutes, paid as 8.50 instead of the 24.00
    // above.
    EXPECT_EQ(paidHours(), "8.50");
    EXPECT_EQ(sql("select date_out, time_out, remarks from logs_time_io where id = '1001' and date_out <> ''"),
              (Cells{"2026-03-02", "16:30:00", "*"}));
    ASSERT_EQ(page->corrGrid->GetNumberRows(), 1) << "the list shown again without the corrected shift";
    EXPECT_EQ(gridRow(0)[0], "1002");
    EXPECT_EQ(text(page->corrReasonField->GetValue()), "");

    chooseList(CorrectionsPage::List::changeLog);
    // The change log goes by the day a correction was made, not by the day of the shift, so the
    // March range would miss this one.
    page->corrFromDate->SetValue(wxDateTime::Today());
    page->corrToDate->SetValue(wxDateTime::Today());
    click(page->corrShowButton);
    ASSERT_EQ(page->corrGrid->GetNumberRows(), 1);
    const Cells logged = gridRow(0);
    // The first cell is left out of the comparison. The others are the ID, the old sign-in and
    // sign-out, the new sign-in and sign-out, and the reason.
    EXPECT_EQ(Cells(logged.begin() + 1, logged.end()),
              (Cells{"1001", "2026-03-02", "08:00:00", "2026-03-03", "08:00:00", "2026-03-02", "08:00:00", "2026-03-02",
                     "16:30:00", "forgot to sign out"}));
    EXPECT_TRUE(page->corrExportButton->IsEnabled());
    // wxTEST_DIALOG answers the file dialog in place of a user; without it the click would wait in
    // the modal dialog.
    wxTEST_DIALOG(click(page->corrExportButton), ExpectFile(page->exportDialog, path("log.csv")));
    const std::string csv = readAll(path("log.csv"));
    // Every value is expected in quotes and the row closed by \r\n. The search starts at the ID,
    // so the column before it does not matter.
    EXPECT_NE(csv.find("\"1001\",\"2026-03-02\",\"08:00:00\",\"2026-03-03\",\"08:00:00\",\"2026-03-02\",\"08:00:00\","
                       "\"2026-03-02\",\"16:30:00\",\"forgot to sign out\"\r\n"),
              std::string::npos)
        << csv;
}

// Removing a shift asks first, with No as the default, so a stray Enter removes nothing.
TEST_F(Corrections, AShiftIsRemovedOnlyWhenTheQuestionIsAnsweredYes)
{
    const std::string shifts = "select count(*) from logs_time_io where id = '1001' and date_out <> ''";
    click(page->corrShowButton);
    pickRow(0);
    page->corrReasonField->SetValue("a test punch");
    wxTEST_DIALOG(click(page->corrRemoveButton),
                  expectWarning(frame, "Remove this shift from the history and the payroll?", false));
    EXPECT_EQ(sql(shifts), Cells{"1"}) << "No keeps the shift";
    // No row is picked and no reason typed again, so answering No must also have left the fields
    // filled in.
    wxTEST_DIALOG(click(page->corrRemoveButton),
                  expectWarning(frame, "Remove this shift from the history and the payroll?", true));
    EXPECT_EQ(sql(shifts), Cells{"0"});
}

TEST_F(Corrections, ReversedOverlappingAndUnexplainedChangesAreRefusedWithAMessage)
{
    click(page->corrShowButton);
    pickRow(0);
    const Cells before = sql("select * from logs_time_io order by rowid");
    struct Case
    {
        const char* out;
        const char* reason;
        shifts::Problem problem;
    };
    // Each case breaks one rule against a sign-in at 08:00:00 on 2 March: a sign-out an hour
    // before it, one half an hour into the shift that starts at 08:30:00 on 3 March, a reason of
    // blanks only, and a time without seconds.
    const Case cases[] = {
        {"2026-03-02 07:00:00", "typo", shifts::Problem::reversed},
        {"2026-03-03 09:00:00", "typo", shifts::Problem::overlap},
        {"2026-03-02 16:00:00", "  ", shifts::Problem::noReason},
        {"2026-03-02 16:00", "typo", shifts::Problem::badStamp},
    };
    // Ann's later shift, so a sign-out into it overlaps.
    sql("insert into logs_time_io values ('1001', '2026-03-03', '08:30:00', '2026-03-03', '17:00:00', '')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // All four fields are filled again for each case, so none depends on what the refusal
        // before it left on the page.
        page->corrIDField->SetValue("1001");
        page->corrInField->SetValue("2026-03-02 08:00:00");
        page->corrOutField->SetValue(c.out);
        page->corrReasonField->SetValue(c.reason);
        wxTEST_DIALOG(click(page->corrCorrectButton),
                      expectError(frame, wxString::FromUTF8(shifts::problemText(c.problem))));
    }
    // The original sign-out must still be there exactly once; the added shift ends at 17:00:00 and
    // is not counted.
    EXPECT_EQ(sql("select count(*) from logs_time_io where date_out = '2026-03-03' and time_out = '08:00:00'"),
              Cells{"1"});
    // A refused change must not leave an entry in the log either.
    EXPECT_EQ(sql("select count(*) from corrections"), Cells{"0"});
}

TEST_F(Corrections, WhoIsInPrintsAsARollCall)
{
    chooseList(CorrectionsPage::List::whoIsIn);
    // Choosing this list fills the grid without a click on Show. Ann is missing because her
    // time_io record has a sign-out.
    ASSERT_EQ(page->corrGrid->GetNumberRows(), 1);
    EXPECT_EQ(gridRow(0), (Cells{"1002", "Bob Cruz", "Stores", "2026-03-03", "07:30:00"}));

    page->printer = std::make_unique<HtmlPrinter>("Ostrel Printing", nullptr);
    // A print dialog would wait for a user, so prompting is turned off and the output goes to a
    // file that can be read back.
    page->printer->SetPromptMode(HtmlPrinter::Prompt_Never);
    page->printer->GetPrintData()->SetPrintMode(wxPRINT_MODE_FILE);
    page->printer->GetPrintData()->SetFilename(wxString::FromUTF8(path("rollcall.pdf")));
    click(page->corrPrintButton);
    // The final "-" makes pdftotext write to standard output, where commandOutput picks it up; the
    // tool has to be installed for this test.
    const std::string printed = commandOutput("pdftotext -layout " + path("rollcall.pdf") + " -");
    // The words are looked for one by one, so the spacing between the columns does not matter.
    for (const char* word : {"Who Is In, as of ", "Bob Cruz", "Stores", "2026-03-03", "07:30:00", "Department"})
        EXPECT_NE(printed.find(word), std::string::npos) << word << " in:\n" << printed;
    EXPECT_EQ(printed.find("Ann Lee"), std::string::npos) << "Ann signed out";
    // For a look at the page: the roll call as a picture where the run asks for one.
    if (const char* keep = std::getenv("OSTREL_KEEP_PRINTS"))
        std::system(("pdftoppm -png -r 60 -singlefile " + path("rollcall.pdf") + " " + keep + "/rollcall").c_str());

    // A sign-out from the list closes Bob's open record: the roll call no longer names him.
    pickRow(0);
    EXPECT_EQ(text(page->corrOutField->GetValue()), "");
    page->corrOutField->SetValue("2026-03-03 16:00:00");
    page->corrReasonField->SetValue("left by the back door");
    click(page->corrCorrectButton);
    EXPECT_EQ(page->corrGrid->GetNumberRows(), 0);
    // The correction must also reach the open record in time_io, not just the history.
    EXPECT_EQ(sql("select date_out, time_out from time_io where id = '1002'"), (Cells{"2026-03-03", "16:00:00"}));
}

}
