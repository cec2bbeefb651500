// The console's Payroll page: choosing who is paid, Verify, Generate Report against a small store
// with figures worked by hand, and the dialogs it opens.
#include "tests/support/admin_fixture.h"

#include "admin/HolidayViewDlg.h"
#include "admin/PrintViewDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/notebook.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

/// What the report dialog was given when it was shown.
struct Report
{
    // Cell texts of the grid, row by row, as the administrator sees them, so rounding and the
    // blank row of an empty report show up here.
    Rows table;
    // The same figures as one flat list, eleven texts per employee. Unlike the grid it is empty
    // when nobody is paid.
    std::vector<std::string> payRows;
    std::string regRate, otRate, otHoli, period;
};

/// The report dialog answered with Close, after noting what it shows and checking how it was made.
class ExpectReport : public wxExpectModalBase<PrintViewDlg, ExpectReport>
{
public:
    // The hook works through a pointer because OnInvoked() is const. The Report belongs to the
    // caller and has to outlive the modal call.
    explicit ExpectReport(Report* seen) : seen_(seen) {}

protected:
    // Runs while the dialog is modal. Everything the test compares later is copied into plain
    // strings here, so nothing has to reach into the dialog after the click has returned.
    int OnInvoked(PrintViewDlg* dlg) const override
    {
        EXPECT_EQ(text(dlg->GetTitle()), "Print/Export");
        EXPECT_EQ(dlg->GetId(), 1);
        EXPECT_EQ(dlg->GetParent(), nullptr);
        EXPECT_TRUE(dlg->HasFlag(wxCLOSE_BOX));
        for (int r = 0; r < dlg->printViewGrid->GetNumberRows(); ++r) {
            // The row is started before its cells are read, because the inner loop appends to the
            // last row of the table.
            seen_->table.emplace_back();
            for (int c = 0; c < dlg->printViewGrid->GetNumberCols(); ++c)
                seen_->table.back().push_back(text(dlg->printViewGrid->GetCellValue(r, c)));
        }
        seen_->payRows = dlg->payRows;
        seen_->regRate = text(dlg->regRate);
        seen_->otRate = text(dlg->otRate);
        seen_->otHoli = text(dlg->otHoli);
        seen_->period = text(dlg->period);
        return wxID_CANCEL;
    }

private:
    // Not owned. It points at the local Report in generate().
    Report* seen_;
};

/// The holidays dialog, checked and closed.
class ExpectHolidays : public wxExpectModalBase<HolidayViewDlg, ExpectHolidays>
{
protected:
    int OnInvoked(HolidayViewDlg* dlg) const override
    {
        EXPECT_EQ(text(dlg->GetTitle()), "View Holidays");
        EXPECT_EQ(dlg->GetParent(), nullptr);
        // The single row is the one holiday that seed() stores.
        EXPECT_EQ(dlg->rowCount, 1);
        EXPECT_EQ(text(dlg->holiHoliListGrid->GetCellValue(0, 0)), "Founders");
        return wxID_CANCEL;
    }
};

// Every range typed by these tests lies in March 2024. As 2024 is a leap year, Ann's record of 29
// February falls on the day just before the range starts.
wxDateTime march(int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2024);
}

// The fixture stores a few employees with hand-made time records. A test then calls typeRun() to
// fill the page, changes single fields if it needs to, and calls generate() to click the button
// and get back what the report dialog held.
class PayrollPage : public AdminTest
{
protected:
    // The figures are small enough to check by hand. Di has no time record at all, and no expected
    // report has a row for her: an employee without hours is left out rather than shown with
    // zeros.
    void seed() override
    {
        addEmployee("A1", "Ann Lee", "Sales");
        addEmployee("B2", "Bob Cruz", "Sales");
        addEmployee("C3", "Cy <Oh>", "Kitchen");
        addEmployee("D4", "Di Nobody", "Kitchen");
        // Each row holds the ID, then the date and time in, then the date and time out. The
        // February record must not count: with its 8 hours Ann would have 27 hours instead of 19.
        const Rows history = {
            {"A1", "2024-02-29", "08:00:00", "2024-02-29", "16:00:00", ""}, // before the range
            {"A1", "2024-03-04", "08:00:00", "2024-03-04", "18:00:00", ""}, // 10 h on the holiday
            {"A1", "2024-03-05", "08:00:00", "2024-03-05", "17:00:00", ""}, // 9 h
            {"B2", "2024-03-06", "09:00:00", "2024-03-06", "17:00:00", ""}, // 8 h
            {"B2", "2024-03-07", "09:00:00", "", "", ""},                   // still open
            {"C3", "2024-03-07", "22:00:00", "2024-03-08", "07:30:00", ""}, // 9.5 h across midnight
        };
        // The values are bound to six placeholders, so every row needs six texts. The open record
        // therefore uses empty strings for its missing end.
        for (const auto& row : history)
            sql("insert into logs_time_io values (?, ?, ?, ?, ?, ?)", row);
        // The holiday is stored as month and day without a year. It has to match 4 March 2024, the
        // day of Ann's 10 hour shift.
        sql("insert into holi (name, date1) values ('Founders', '03-04')");
    }

    void choose(wxChoice* choice, const wxString& entry)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with the old selection.
        ASSERT_TRUE(choice->SetStringSelection(entry)) << text(entry);
        // SetStringSelection() changes the selection without sending an event. The page reacts to
        // the choice event, so it is sent by hand as a click on the entry would do.
        sendCommand(choice, wxEVT_CHOICE);
    }

    /// Fills the page as the administrator would for March 2024 at 10 an hour, 15 overtime, 8 regular hours.
    void typeRun(const wxString& who, const wxString& places, const wxString& otHoli)
    {
        // Any entry but Specify Employee empties the ID field, so a test that needs an ID has to
        // set it after typeRun().
        choose(frame->payTypeChoice, who);
        frame->payFromDate->SetValue(march(1));
        frame->payToDate->SetValue(march(31));
        frame->payRegHourField->SetValue("10");
        frame->payOTHourField->SetValue("15");
        frame->payRegWorkHourField->SetValue("8");
        choose(frame->payDecPlaceChoice, places);
        choose(frame->payOTHoliChoice, otHoli);
    }

    Report generate()
    {
        Report seen;
        // The click opens the report dialog and returns once the hook has closed it. By then the
        // hook has filled seen through its pointer.
        wxTEST_DIALOG(click(frame->paySinReportButton), ExpectReport(&seen));
        EXPECT_TRUE(sql("select * from temp").empty()) << "nothing left behind in the scratch table";
        return seen;
    }

    // The controls that are switched on and off together with the Specify Employee entry.
    std::vector<wxWindow*> employeeControls() const
    {
        return {frame->payIDField, frame->payDeptField, frame->payNameField, frame->payEmpVerifyButton};
    }
};

// Ann: 10 h and 9 h, overtime 2 + 1, 10 h on the holiday; Bob: 8 h and an open record; Cy: 9.5 h.
const std::vector<std::string> ann2 = {"A1",    "Ann Lee", "Sales",  "0.79",   "19.00", "3.00",
                                       "10.00", "45.00",   "190.00", "150.00", "385.00"};
// Bob's open record of 7 March adds nothing. His 8 hours give 8 / 24 = 0.33 days and 8 x 10 =
// 80.00, with no overtime because 8 regular hours are allowed.
const std::vector<std::string> bob2 = {"B2",   "Bob Cruz", "Sales", "0.33", "8.00", "0.00",
                                       "0.00", "0.00",     "80.00", "0.00", "80.00"};
// Overtime hours stay within the regular pay and earn the premium on top: 9.5 x 10 = 95.00, plus
// 1.5 x 15 = 22.50, makes 117.50. The shift crosses midnight and still counts as one, so its
// overtime is 9.5 - 8 = 1.5.
const std::vector<std::string> cy2 = {"C3",   "Cy <Oh>", "Kitchen", "0.40", "9.50",  "1.50",
                                      "0.00", "22.50",   "95.00",   "0.00", "117.50"};

// The fields are filled through Verify before another entry is chosen. Otherwise the check that
// they become empty would pass on fields that never held anything.
TEST_F(PayrollPage, ChoosingSpecifyEmployeeEnablesTheEmployeeFieldsAndAnyOtherEntryEmptiesThem)
{
    for (wxWindow* control : employeeControls())
        EXPECT_FALSE(control->IsEnabled()) << text(control->GetName());
    // Two fixed entries and one per department. Four employees share two departments, so a
    // department must be listed once and not once per employee.
    EXPECT_EQ(frame->payTypeChoice->GetCount(), 4u) << "All Employees, Specify Employee, Kitchen, Sales";

    choose(frame->payTypeChoice, "Specify Employee");
    for (wxWindow* control : employeeControls())
        EXPECT_TRUE(control->IsEnabled()) << text(control->GetName());
    // Enabled but read-only: the name and department come from the store through Verify, and the
    // ID is the field to type in.
    EXPECT_FALSE(frame->payNameField->IsEditable());
    EXPECT_FALSE(frame->payDeptField->IsEditable());
    frame->payIDField->SetValue("A1");
    click(frame->payEmpVerifyButton);

    // A department and the entry for everybody are both tried, since each has to leave the
    // employee fields disabled and empty.
    for (const char* other : {"Kitchen", "All Employees"}) {
        SCOPED_TRACE(other);
        choose(frame->payTypeChoice, "Specify Employee");
        frame->payIDField->SetValue("A1");
        click(frame->payEmpVerifyButton);
        choose(frame->payTypeChoice, other);
        for (wxWindow* control : employeeControls())
            EXPECT_FALSE(control->IsEnabled()) << text(control->GetName());
        for (wxTextCtrl* field : {frame->payIDField, frame->payDeptField, frame->payNameField})
            EXPECT_EQ(text(field->GetValue()), "") << text(field->GetName());
    }
}

TEST_F(PayrollPage, VerifyShowsTheEmployeeOrSaysTheIdWasNotFound)
{
    choose(frame->payTypeChoice, "Specify Employee");
    frame->payIDField->SetValue("C3");
    click(frame->payEmpVerifyButton);
    EXPECT_EQ(text(frame->payNameField->GetValue()), "Cy <Oh>");
    EXPECT_EQ(text(frame->payDeptField->GetValue()), "Kitchen");

    // The match is exact. "1007" is not stored, "c3" differs from C3 in case, and " C3" has a
    // leading space. The first of them also has Cy's name and department to clear away.
    for (const char* id : {"1007", "c3", " C3"}) {
        SCOPED_TRACE(id);
        frame->payIDField->SetValue(id);
        wxTEST_DIALOG(click(frame->payEmpVerifyButton),
                      ExpectMessage(wxString("Staff ID:") + id + "\nNot Found", "Info", wxICON_INFORMATION, wxID_OK,
                                    frame));
        EXPECT_EQ(text(frame->payNameField->GetValue()), "");
        EXPECT_EQ(text(frame->payDeptField->GetValue()), "");
        // The typed ID stays, so that it can be corrected instead of typed again.
        EXPECT_EQ(text(frame->payIDField->GetValue()), id);
    }
}

TEST_F(PayrollPage, GenerateReportPaysTheChosenPopulationWithTheChosenSettings)
{
    struct Case
    {
        const char* who;
        const char* id;
        const char* places;
        const char* otHoli;
        Rows rows;
    };
    // Without holiday overtime Ann's holiday hours and holiday pay are zero and her total drops
    // from 385 to 385 - 150 = 235. The decimal places apply to days, hours and money alike: at 0
    // places her 0.79 days show as 1 and Bob's 0.33 as 0.
    const Case cases[] = {
        {"All Employees", "", "2", "Yes", {ann2, bob2, cy2}},
        {"Kitchen", "", "2", "Yes", {cy2}},
        {"Sales", "", "2", "Yes", {ann2, bob2}},
        {"Specify Employee", "A1", "2", "Yes", {ann2}},
        // The report uses the ID as typed, verified or not.
        {"Specify Employee", "B2", "2", "Yes", {bob2}},
        {"Specify Employee", "", "2", "Yes", {}},
        {"Specify Employee", "Z9", "2", "Yes", {}},
        {"All Employees", "", "3", "No",
         {{"A1", "Ann Lee", "Sales", "0.792", "19.000", "3.000", "0.000", "45.000", "190.000", "0.000", "235.000"},
          {"B2", "Bob Cruz", "Sales", "0.333", "8.000", "0.000", "0.000", "0.000", "80.000", "0.000", "80.000"},
          {"C3", "Cy <Oh>", "Kitchen", "0.396", "9.500", "1.500", "0.000", "22.500", "95.000", "0.000", "117.500"}}},
        {"Sales", "", "0", "Yes",
         {{"A1", "Ann Lee", "Sales", "1", "19", "3", "10", "45", "190", "150", "385"},
          {"B2", "Bob Cruz", "Sales", "0", "8", "0", "0", "0", "80", "0", "80"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.id + " places " + c.places + " holiday overtime " + c.otHoli);
        typeRun(c.who, c.places, c.otHoli);
        // Set after typeRun(), which may have emptied the field. For the other populations the
        // case gives an empty ID.
        frame->payIDField->SetValue(c.id);
        const Report seen = generate();
        // A report without employees still has one grid row of eleven empty cells, while payRows
        // has none. The two checks therefore expect different things for the same empty case.
        EXPECT_EQ(seen.table, c.rows.empty() ? Rows{std::vector<std::string>(11)} : c.rows);
        std::vector<std::string> flat;
        for (const auto& row : c.rows)
            flat.insert(flat.end(), row.begin(), row.end());
        EXPECT_EQ(seen.payRows, flat);
        // The rates are handed over as typed: "10" stays "10" whatever number of decimal places
        // was chosen for the figures.
        EXPECT_EQ(seen.regRate, "10");
        EXPECT_EQ(seen.otRate, "15");
        EXPECT_EQ(seen.otHoli, c.otHoli);
        EXPECT_EQ(seen.period, "2024-03-01 to 2024-03-31");
    }
}

TEST_F(PayrollPage, GenerateReportPassesTheRatesAsTypedAndRefusesAFieldThatIsNoNumber)
{
    // Cy's 9.5 hours at 10.50 give 99.75. With the unchanged 22.50 for overtime the total is
    // 122.25.
    const Rows kitchen = {{"C3", "Cy <Oh>", "Kitchen", "0.40", "9.50", "1.50", "0.00", "22.50", "99.75", "0.00", "122.25"}};
    // A decimal comma that cannot mean thousands is a decimal point; the statements keep the text as typed.
    for (const char* regular : {"10.50", "10,50"}) {
        SCOPED_TRACE(regular);
        typeRun("Kitchen", "2", "Yes");
        frame->payRegHourField->SetValue(regular);
        // "1.5e1" is 15, so the overtime pay must equal that of the plain "15" while the text is
        // passed on unchanged.
        frame->payOTHourField->SetValue("1.5e1");
        Report seen = generate();
        EXPECT_EQ(seen.regRate, regular);
        EXPECT_EQ(seen.otRate, "1.5e1");
        EXPECT_EQ(seen.table, kitchen);
    }

    struct Case
    {
        const char* what;
        wxTextCtrl* field;
        const char* label;
        const char* typed;
    };
    const Case cases[] = {
        {"a comma that may mean thousands", frame->payRegHourField, "Regular Pay / Hour", "1,500"},
        {"an empty overtime rate", frame->payOTHourField, "OT Pay / Hour", ""},
        {"letters for the regular hours", frame->payRegWorkHourField, "Regular Working Hours", "eight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills every field with good values again, which also undoes the bad text of the previous
        // case. The message can then be about this case's field alone.
        typeRun("All Employees", "2", "Yes");
        c.field->SetValue(c.typed);
        // An empty report here would pass for a period without work.
        wxTEST_DIALOG(click(frame->paySinReportButton),
                      expectError(frame, std::string("The payroll was not computed: \"") + c.label
                                             + "\" is not a number (\"" + c.typed
                                             + "\"). Type it with a decimal point, such as 15.50."));
        // The focus may move only after further events have run, so the test waits for it instead
        // of looking once.
        EXPECT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == c.field; })) << "the keys go to the field to mend";
    }

    // A reversed range is not refused: the report is empty.
    typeRun("All Employees", "2", "Yes");
    // Overwrites the dates that typeRun() has just set.
    frame->payFromDate->SetValue(march(31));
    frame->payToDate->SetValue(march(1));
    EXPECT_TRUE(generate().payRows.empty());
}

TEST_F(PayrollPage, TheWorkedExampleOfWhatTheFiguresMeanIsWhatTheReportGives)
{
    wxTEST_DIALOG(click(frame->payExplainButton),
                  ExpectMessage(text(frame->payRegHourField->GetToolTipText()), "What the Figures Mean",
                                wxICON_INFORMATION, wxID_OK, frame));
    // The message box was compared with this tool tip above, so checking the tool tip's wording
    // covers both.
    const std::string said = text(frame->payRegHourField->GetToolTipText());
    EXPECT_NE(said.find("Days is the hours worked divided by 24"), std::string::npos) << said;
    EXPECT_NE(said.find("OT Pay / Hour (Overtime on the statements) is the premium paid on top"), std::string::npos);

    // The example: 8 regular hours, 15 and 7.50 an hour, shifts of 10 and 9 hours, as Ann's in March.
    EXPECT_NE(said.find("Regular Working Hours 8, Regular Pay / Hour 15, OT Pay / Hour 7.50, shifts of 10 and 9 hours: "
                        "Hours 19, OT Hrs 3 (2 + 1), Regular Pay 285.00 (19 x 15), OT Pay 22.50 (3 x 7.50), "
                        "Total Pay 307.50, Days 0.79 (19 / 24)."),
              std::string::npos)
        << said;
    // Holiday overtime is off because Ann's 10 hour shift falls on the holiday. With "Yes" her
    // report would gain 10 x 7.50 = 75.00, which the example does not mention.
    typeRun("Specify Employee", "2", "No");
    frame->payIDField->SetValue("A1");
    frame->payRegHourField->SetValue("15");
    frame->payOTHourField->SetValue("7.50");
    EXPECT_EQ(generate().table,
              (Rows{{"A1", "Ann Lee", "Sales", "0.79", "19.00", "3.00", "0.00", "22.50", "285.00", "0.00", "307.50"}}));
}

TEST_F(PayrollPage, TheDepartmentListIsReadAgainWhenThePageIsShown)
{
    choose(frame->payTypeChoice, "Kitchen");
    addEmployee("E5", "Eve New", "Bakery"); // as an import or the Add Staff page would, after start-up
    // Moves Cy and Di to Sales, so that Kitchen, the entry now selected, has nobody left and must
    // vanish from the list.
    sql("update staff set dept = 'Sales' where dept = 'Kitchen'");
    // The page has to be left and selected again, because selecting the page already shown would
    // not show it anew.
    frame->mainNotebook->SetSelection(1);
    frame->mainNotebook->SetSelection(2);
    pumpEvents();
    std::vector<std::string> entries;
    for (const wxString& entry : frame->payTypeChoice->GetStrings())
        entries.push_back(text(entry));
    EXPECT_EQ(entries, (std::vector<std::string>{"All Employees", "Specify Employee", "Bakery", "Sales"}));
    // The selected entry no longer exists, so the choice falls back to the first one.
    EXPECT_EQ(text(frame->payTypeChoice->GetStringSelection()), "All Employees") << "Kitchen is gone";

    choose(frame->payTypeChoice, "Specify Employee");
    frame->payIDField->SetValue("E5");
    frame->mainNotebook->SetSelection(0);
    frame->mainNotebook->SetSelection(2);
    pumpEvents();
    EXPECT_EQ(text(frame->payTypeChoice->GetStringSelection()), "Specify Employee") << "a choice still there stays";
    EXPECT_TRUE(frame->payIDField->IsEnabled());
    // Reading the list again must not act like a new choice, or the ID typed before would be lost.
    EXPECT_EQ(text(frame->payIDField->GetValue()), "E5");
}

// An empty report would pass for a month nobody worked, so no report opens.
TEST_F(PayrollPage, FiguresTooLargeAreRefusedWithAnErrorInsteadOfAReport)
{
    struct Case
    {
        const char* what;
        wxTextCtrl* field;
        const char* typed;
    };
    // All three texts are numbers in form, so they must get the message about size and not the one
    // for a field that is no number.
    const Case cases[] = {
        {"a regular rate of 1e38", frame->payRegHourField, "1e38"},
        {"an overtime rate of 38 nines", frame->payOTHourField, "99999999999999999999999999999999999999"},
        {"regular hours with more digits than can be held", frame->payRegWorkHourField, "1e39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        typeRun("All Employees", "2", "Yes");
        c.field->SetValue(c.typed);
        wxTEST_DIALOG(click(frame->paySinReportButton),
                      expectError(frame, "The payroll was not computed: its figures are too large. Check the rates "
                                         "and the regular working hours."));
        // The scratch table has to be empty after a refused run too, not just after a report.
        EXPECT_TRUE(sql("select * from temp").empty());
    }
}

TEST_F(PayrollPage, AStoreThatCannotBeReadIsSaidAndNotTakenForAnUnknownIdOrAnEmptyPeriod)
{
    choose(frame->payTypeChoice, "Specify Employee");
    frame->payIDField->SetValue("A1");
    click(frame->payEmpVerifyButton);
    // The tables are dropped one at a time. With staff still there, the failure of the report
    // comes from the time records alone.
    sql("drop table logs_time_io");
    typeRun("All Employees", "2", "Yes");
    wxTEST_DIALOG(click(frame->paySinReportButton), expectErrorWith(frame, "The payroll was not computed"));

    sql("drop table staff");
    // typeRun() chose All Employees, which emptied and disabled the ID field, so the entry and the
    // ID are set again.
    choose(frame->payTypeChoice, "Specify Employee");
    frame->payIDField->SetValue("A1");
    // Puts a name there as if left from an earlier lookup. A failed lookup has to remove it, or it
    // would seem to belong to the ID typed now.
    frame->payNameField->SetValue("stale");
    wxTEST_DIALOG(click(frame->payEmpVerifyButton), expectErrorWith(frame, "Staff ID A1 was not looked up"));
    EXPECT_EQ(text(frame->payNameField->GetValue()), "");
}

TEST_F(PayrollPage, ViewHolidaysOpensTheHolidaysDialog)
{
    // What the dialog shows is checked inside ExpectHolidays, which compares it with the holiday
    // from seed().
    wxTEST_DIALOG(click(frame->payViewHolidaysButton), ExpectHolidays());
}

}
