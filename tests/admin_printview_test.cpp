// The payroll report dialog: its table, the table document and pay statements built from it,
// Print, Single Save and Multi Save into real files in a temporary folder.
#include "tests/support/admin_fixture.h"

#include "admin/PrintViewDlg.h"
#include "admin/printdata.h"
#include "ui/htmlprint.h"
#include "domain/paystatement.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/printdlg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

// Two employees; every cell of the first differs, so a figure in the wrong place shows.
const Rows twoEmployees = {
    {"7", "Ann & \"Bo\" <Lee>", "R&D", "3", "26.50", "2.50", "8.00", "46.88", "300.00", "150.00", "496.88"},
    {"9", "Bob Cruz", "Sales", "1", "8.00", "0.00", "0.00", "0.00", "100.00", "0.00", "100.00"},
};

// Joins the rows into the form payRows has: one list without row marks, in which every eleven
// texts make an employee.
std::vector<std::string> flat(const Rows& rows)
{
    std::vector<std::string> cells;
    for (const auto& row : rows)
        cells.insert(cells.end(), row.begin(), row.end());
    return cells;
}

// Binary mode keeps the carriage returns of the CSV files visible to the comparison. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a difference in
// content.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& content)
{
    // The unnamed stream is closed at the end of this statement, so the content is in the file
    // before the test goes on. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

/// Files in a folder, by name.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // Goes into subfolders and lists the folders themselves too, so a statement written to an
    // unexpected place inside the folder is noticed.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    // A directory is read in no fixed order, so the names are sorted before they can be compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

/// The save dialog answered with a path and a filter, after checking the filters offered.
class ExpectSave : public wxExpectModalBase<wxFileDialog, ExpectSave>
{
public:
    // The file dialog does not exist yet when this hook is made, since the click creates it. The
    // hook therefore takes a reference to the dialog's pointer member, keeps its address, and
    // reads it when the question is asked.
    ExpectSave(wxFileDialog* const& which, const std::string& wildcard, const std::string& path, int filter = 0,
               int answer = wxID_OK)
        : which_(&which), wildcard_(wildcard), path_(path), filter_(filter), answer_(answer)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        EXPECT_EQ(dlg, *which_) << "the dialog made for this question";
        EXPECT_EQ(text(dlg->GetWildcard()), wildcard_);
        EXPECT_EQ(text(dlg->GetMessage()), "Choose a file");
        EXPECT_TRUE(dlg->GetWindowStyle() & wxFD_SAVE);
        EXPECT_TRUE(dlg->GetWindowStyle() & wxFD_OVERWRITE_PROMPT);
        // A cancelled question ends here, so the path and filter given for it are not used.
        if (answer_ != wxID_OK)
            return answer_;
        dlg->SetFilterIndex(filter_);
        dlg->SetPath(wxString::FromUTF8(path_));
        // The dialog may take over the path and the filter only after more events have run.
        // Answering earlier could hand the caller the old path, so both are awaited.
        EXPECT_TRUE(waitUntil([&] { return text(dlg->GetPath()) == path_ && dlg->GetFilterIndex() == filter_; }))
            << text(dlg->GetPath()) << " filter " << dlg->GetFilterIndex();
        return answer_;
    }

private:
    // Address of the member saveFileDialog, so the PrintViewDlg has to live as long as the hook is
    // in use.
    wxFileDialog* const* which_;
    std::string wildcard_;
    std::string path_;
    int filter_;
    int answer_;
};

/// The platform's print dialog, answered with Cancel.
class ExpectPrintDialogCancelled : public wxExpectModalBase<wxPrintDialogBase, ExpectPrintDialogCancelled>
{
protected:
    // Cancel is the answer that needs no printer on the machine running the tests.
    int OnInvoked(wxPrintDialogBase*) const override { return wxID_CANCEL; }
};

// The order of the filters matters: index 0 means CSV and index 1 means HTML, and the tests pass
// these numbers to ExpectSave.
const char* const singleWildcard = "CSV files(*.csv)|*.csv|HTML files(*.html)|*.html";
const char* const multiWildcard = "HTML files(*.html)|*.html";

// Tests the report dialog by itself, without a main window or a store. The dialog is shown without
// being modal, so the test keeps control and can click its buttons. fill() plays the part of the
// Payroll page.
class PrintView : public ::testing::Test
{
protected:
    PrintView()
    {
        // Made on the heap because a wxWidgets window of this kind is ended with Destroy() and not
        // with delete.
        dlg = new PrintViewDlg(nullptr, 1, "Print/Export");
        dlg->Show();
        pumpEvents();
    }

    ~PrintView() override
    {
        dlg->Destroy();
        // Destroy() only marks a top-level window for deletion, and the deletion happens when
        // events are processed. Without this step the dialog would linger into the next test.
        pumpEvents();
    }

    /// A new dialog in place of the old, for a report of other rows.
    void reopen()
    {
        dlg->Destroy();
        dlg = new PrintViewDlg(nullptr, 1, "Print/Export");
        dlg->Show();
        // Handles the deletion of the old dialog as well as the showing of the new one.
        pumpEvents();
    }

    /// Gives the dialog its rows and texts as the Payroll page does.
    void fill(const Rows& rows, const wxString& otHoli = "Yes")
    {
        dlg->payRows = flat(rows);
        // The table is built from payRows, so the rows have to be set before this call. The rates
        // are not part of the table and may follow it.
        dlg->refreshPrintList();
        dlg->regRate = "12.5";
        dlg->otRate = "18.75";
        dlg->otHoli = otHoli;
    }

    // Reads the table back as text in the same shape as the rows given to fill(), so the two can
    // be compared directly.
    Rows gridRows() const
    {
        Rows rows;
        for (int r = 0; r < dlg->printViewGrid->GetNumberRows(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < dlg->printViewGrid->GetNumberCols(); ++c)
                rows.back().push_back(text(dlg->printViewGrid->GetCellValue(r, c)));
        }
        return rows;
    }

    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    /// Multi Save answered with a chosen path.
    void multiSave(const std::string& chosen)
    {
        // The click opens the file dialog and then saves, all before it returns. A message box
        // that the hook does not expect makes the test fail.
        wxTEST_DIALOG(click(dlg->printViewSaveMultiButton), ExpectSave(dlg->saveFileDialog, multiWildcard, chosen));
    }

    /// Multi Save answered with a chosen path, then one message box.
    void multiSave(const std::string& chosen, const ExpectMessage& then)
    {
        // The hooks are used in the order given: the file question first, then the box.
        wxTEST_DIALOG(click(dlg->printViewSaveMultiButton), ExpectSave(dlg->saveFileDialog, multiWildcard, chosen),
                      then);
    }

    // Members go after the body of the destructor, so the dialog is destroyed before the folder
    // its files were saved in.
    TempDir dir_;
    PrintViewDlg* dlg = nullptr;
};

TEST_F(PrintView, DialogHasItsControlsAndATableOfElevenLabelledColumns)
{
    EXPECT_EQ(text(dlg->GetTitle()), "Print/Export");
    EXPECT_EQ(dlg->GetSize(), wxSize(480, 330));
    EXPECT_EQ(dlg->GetId(), 1);
    const PageControl controls[] = {
        {dlg->printViewSaveMultiButton, 1005, "Multi Save", {103, 265}, {75, 25}},
        {dlg->printViewCloseButton, 1004, "Close", {385, 265}, {75, 25}},
        {dlg->printViewSaveSingleButton, 1003, "Single Save ", {14, 265}, {75, 25}},
        {dlg->printViewButton, 1002, "Print", {193, 265}, {75, 25}},
        {dlg->printViewGrid, 1001, nullptr, {12, 22}, {447, 229}},
    };
    // Runs parallel to the controls above: entry i is the window name of control i, so both lists
    // must keep the same order.
    const char* names[] = {"printViewSaveMultiButton", "printViewCloseButton", "printViewSaveSingleButton",
                           "printViewButton", "printViewGrid"};
    for (size_t i = 0; i < std::size(controls); ++i) {
        const PageControl& c = controls[i];
        SCOPED_TRACE(c.id);
        // Looks the control up by its ID and expects the same window as the member, which ties the
        // member and the number together.
        EXPECT_EQ(dlg->FindWindow(c.id), c.window);
        EXPECT_EQ(c.window->GetParent(), dlg);
        // The grid has no label to compare and is entered with a null pointer.
        if (c.label) {
            EXPECT_EQ(text(c.window->GetLabel()), c.label);
        }
        EXPECT_EQ(c.window->GetPosition(), c.position);
        EXPECT_EQ(c.window->GetSize(), c.size);
        EXPECT_EQ(text(c.window->GetName()), names[i]);
    }

    wxGrid* grid = dlg->printViewGrid;
    const char* labels[] = {"ID",     "Name",        "Dept",        "Days",        "Hours",    "OT Hrs",
                            "Holiday Hrs", "OT Pay", "Regular Pay", "Holiday Pay", "Total Pay"};
    ASSERT_EQ(grid->GetNumberCols(), 11);
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(text(grid->GetColLabelValue(c)), labels[c]);
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectCells);
    EXPECT_EQ(grid->GetRowLabelSize(), 50);
    EXPECT_EQ(grid->GetColLabelSize(), 25);
    EXPECT_TRUE(grid->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(dlg->saveFileDialog, nullptr) << "a file dialog exists only while it asks";
}

TEST_F(PrintView, ResizingGrowsTheTableAndKeepsTheButtonsBelowIt)
{
    EXPECT_TRUE(dlg->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dlg->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_EQ(dlg->GetMinSize(), wxSize(480, 330)) << "never smaller than it starts";
    // Taken before fill(), because filling the table may enlarge the window, and the positions
    // below are those of the size it starts with.
    const wxSize start = dlg->GetClientSize();
    fill(twoEmployees);
    struct Case
    {
        const char* what;
        wxSize size;
    };
    const Case cases[] = {{"larger", {900, 640}}, {"back to the start", {480, 330}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->SetSize(c.size);
        // The window manager may apply a new size later than SetSize() returns, and the layout can
        // be measured only after that.
        ASSERT_TRUE(waitUntil([&] { return dlg->GetSize() == c.size; }));
        pumpEvents();
        // Growth of the inner area, so borders and title do not matter. Going from 480 x 330 to
        // 900 x 640 with the same borders adds 420 and 310: the table becomes 867 x 539 and Close
        // moves from (385, 265) to (805, 575).
        const wxSize grow = dlg->GetClientSize() - start;
        EXPECT_EQ(dlg->printViewGrid->GetRect(), wxRect(12, 22, 447 + grow.x, 229 + grow.y));
        EXPECT_EQ(dlg->printViewSaveSingleButton->GetPosition(), wxPoint(14, 265 + grow.y));
        EXPECT_EQ(dlg->printViewSaveMultiButton->GetPosition(), wxPoint(103, 265 + grow.y));
        EXPECT_EQ(dlg->printViewButton->GetPosition(), wxPoint(193, 265 + grow.y));
        // Close moves right with the edge of the window, while the other three buttons keep their
        // distance from the left.
        EXPECT_EQ(dlg->printViewCloseButton->GetPosition(), wxPoint(385 + grow.x, 265 + grow.y));
    }
    EXPECT_EQ(gridRows(), twoEmployees);
}

TEST_F(PrintView, TheWindowOpensLargeEnoughForEveryColumnOrAsLargeAsTheScreen)
{
    // The size the grid needs to show the whole table without scrolling: the row labels plus all
    // columns, by the column labels plus the given number of rows.
    const auto shown = [&](int rows) {
        wxGrid* grid = dlg->printViewGrid;
        int width = grid->GetRowLabelSize(), height = grid->GetColLabelSize();
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            width += grid->GetColSize(c);
        for (int r = 0; r < rows; ++r)
            height += grid->GetRowSize(r);
        return wxSize(width, height);
    };
    // The client area leaves out panels and task bars, so it is the room a window can really use.
    const wxRect screen = wxDisplay(dlg).GetClientArea();
    struct Case
    {
        const char* what;
        size_t employees;
    };
    for (const Case& c : {Case{"two employees", 2}, Case{"more than the screen holds", 80}}) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so that the second does not begin with the size the first
        // one grew to.
        reopen();
        Rows rows;
        // The two sample rows take turns, so the columns need the same width for 80 employees as
        // for two.
        for (size_t i = 0; i < c.employees; ++i)
            rows.push_back(twoEmployees[i % 2]);
        fill(rows);
        pumpEvents();
        const wxSize table = dlg->printViewGrid->GetSize();
        const wxSize needed = shown(static_cast<int>(c.employees));
        EXPECT_GE(table.x, needed.x) << "every column shows, none cut";
        EXPECT_LE(dlg->GetSize().x, screen.width);
        EXPECT_LE(dlg->GetSize().y, screen.height);
        // Which branch applies depends on the screen: a table that fits must show in full, and one
        // that does not must make the window as high as the screen allows.
        if (needed.y + 60 < screen.height) {
            EXPECT_GE(table.y, needed.y) << "every row shows";
        } else {
            EXPECT_EQ(dlg->GetSize().y, screen.height) << "the largest the screen holds";
        }
        const wxPoint centre = dlg->GetRect().GetPosition() + dlg->GetSize() / 2;
        // Halving odd sizes loses a pixel here and there, so the middle may be off by up to 2.
        EXPECT_LE(std::abs(centre.x - (screen.x + screen.width / 2)), 2) << "centred on the screen";
    }
}

TEST_F(PrintView, RefreshFillsOneRowPerEmployeeAndKeepsOneEmptyRowWithoutAny)
{
    fill({});
    // Without employees the table is not empty but has one row of eleven blank cells.
    EXPECT_EQ(gridRows(), Rows{std::vector<std::string>(11)});

    fill(twoEmployees);
    EXPECT_EQ(gridRows(), twoEmployees);
    // Each column is wide enough for its longest text.
    wxGrid* grid = dlg->printViewGrid;
    // Measures with the font of the cells on the grid's own window, since a width taken with
    // another font would say nothing about the column.
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetDefaultCellFont());
    // The name of the first employee is the longest text in column 1. The column may be wider than
    // the text, as cells can have a margin, but not narrower.
    EXPECT_GE(grid->GetColSize(1), dc.GetTextExtent(twoEmployees[0][1]).x);
}

TEST_F(PrintView, PayStatementOfARowIsTheWholeDocumentWithTextsEscaped)
{
    fill(twoEmployees);
    // PrintData takes its cells from the grid, so the table has to be filled first. The rates and
    // the holiday setting are not in the grid and are given separately.
    PrintData data("", dlg->printViewGrid);
    data.regRate = "12.5";
    // A rate is free text from the Payroll page, so it has to be escaped like the cells. The angle
    // brackets make that visible.
    data.otRate = "<18.75>";
    data.otHoli = "No";
    // The argument picks the grid row, here Ann's. The call without an argument builds the
    // document of the whole table instead.
    EXPECT_TRUE(data.buildHTML(0));
    // Overtime and holiday overtime appear twice, once in hours and once in money. Ann's figures
    // all differ (2.50 and 46.88, 8.00 and 150.00), so a swapped column cannot go unseen. Her days
    // are not part of a statement.
    const std::string expected =
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "</head>\n"
        "<body>\n"
        "<table border=\"0\" width=\"100%\">\n"
        "<TR>\n"
        "<TD WIDTH=156 HEIGHT=20 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Employee ID:</FONT></B></TD>"
        "<TD>7</TD>\n"
        "<TD WIDTH=132 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Employee Name:</FONT></B></TD>"
        "<TD>Ann &amp; &quot;Bo&quot; &lt;Lee&gt;</TD>\n"
        "<TD WIDTH=86 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Dept:</FONT></B></TD>"
        "<TD>R&amp;D</TD></TR></TABLE><HR><TABLE>\n"
        "<TR><TD HEIGHT=17 ALIGN=LEFT><B>Pay Rates ( Hourly )</B></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Regular:</TD><TD>12.5</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime:</TD><TD>&lt;18.75&gt;</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime( Holiday )Y/N:</TD><TD>No</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT><BR></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=LEFT><B>No. of Hours Worked</B></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime:</TD><TD>2.50</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime( Holiday ):</TD><TD>8.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Total (Hours):</TD><TD>26.50</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT><BR></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=LEFT><B>Salary</B></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Regular:</TD><TD>300.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime:</TD><TD>46.88</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime( Holiday ):</TD><TD>150.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Total:</TD><TD>496.88</TD></TR>"
        "</TR></TABLE>\n"
        "<HR></body>\n"
        "</html>\n";
    EXPECT_EQ(text(data.html), expected);
}

TEST_F(PrintView, TableDocumentHasTheLabelsAndEveryRowShadedAndEscaped)
{
    // The first row has markup in the name and an empty department, the second an ampersand. One
    // small table thus covers escaping, the empty cell and the change of shading.
    fill({{"7", "A<b>", "", "1", "8", "0", "0", "0", "80", "0", "80"},
          {"9", "B&C", "Sales", "2", "16", "1", "0", "15", "160", "0", "175"}});
    PrintData data("", dlg->printViewGrid);
    EXPECT_TRUE(data.buildHTML());
    std::string expected = "<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<center>\n<table border=\"0\" width=\"100%\">\n<tr bgcolor=\"#C0C0C0\">\n";
    for (const char* label : {"ID", "Name", "Dept", "Days", "Hours", "OT Hrs", "Holiday Hrs", "OT Pay", "Regular Pay",
                              "Holiday Pay", "Total Pay"})
        expected += std::string("<th align=\"center\" valign=\"bottom\">") + label + "</th>\n";
    // The first employee's row gets a lighter grey than the labels, and the second row has no
    // colour.
    expected += "</tr>\n<tr bgcolor=\"#D2D2D2\">\n";
    // The empty department is written as &nbsp, so the cell is not left without content.
    for (const char* cell : {"7", "A&lt;b&gt;", "&nbsp", "1", "8", "0", "0", "0", "80", "0", "80"})
        expected += std::string("<td align=\"center\" valign=\"center\">") + cell + "</td>\n";
    expected += "</tr>\n<tr>\n";
    for (const char* cell : {"9", "B&amp;C", "Sales", "2", "16", "1", "0", "15", "160", "0", "175"})
        expected += std::string("<td align=\"center\" valign=\"center\">") + cell + "</td>\n";
    expected += "</tr>\n</table>\n</center>\n</body>\n</html>\n";
    EXPECT_EQ(text(data.html), expected);
}

TEST_F(PrintView, MultiSaveWritesOneStatementPerEmployeeBesideTheChosenName)
{
    fill(twoEmployees);
    struct Case
    {
        const char* chosen;
        const char* first;
        const char* second;
    };
    // The chosen name is a pattern: its .html ending is taken off in capitals or small letters,
    // then "_", the ID and ".html" are added. "may.HTML" gives may_7.html for employee 7, and
    // "april" needs no ending at all.
    const Case cases[] = {
        {"march.html", "march_7.html", "march_9.html"},
        {"april", "april_7.html", "april_9.html"},
        {"may.HTML", "may_7.html", "may_9.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        multiSave(path(c.chosen));
        ASSERT_TRUE(dlg->printData);
        EXPECT_EQ(text(dlg->printData->otHoli), "Yes");
        for (int r = 0; r < 2; ++r) {
            const fs::path file = dir_.path() / (r == 0 ? c.first : c.second);
            // The expected text comes from the same builder, whose exact output is checked in the
            // statement test above. What this test adds is that each file holds the right row,
            // rates and name.
            PrintData expected("", dlg->printViewGrid);
            expected.regRate = "12.5";
            expected.otRate = "18.75";
            expected.otHoli = "Yes";
            expected.buildHTML(r);
            EXPECT_EQ(readFile(file), text(expected.html)) << file;
        }
    }
    // Two files for each of the three names. The chosen name itself, such as march.html, must not
    // appear as a file.
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"april_7.html", "april_9.html", "march_7.html",
                                                              "march_9.html", "may_7.html", "may_9.html"}));
}

TEST_F(PrintView, MultiSaveAsksOncePerExistingStatementAndCancelWritesNothing)
{
    fill(twoEmployees);
    // Cancelled while the folder is still empty, so any file written in spite of it would be seen.
    wxTEST_DIALOG(click(dlg->printViewSaveMultiButton),
                  ExpectSave(dlg->saveFileDialog, multiWildcard, "", 0, wxID_CANCEL));
    EXPECT_TRUE(filesIn(dir_.path()).empty());

    writeFile(dir_.path() / "pay_7.html", "kept");
    writeFile(dir_.path() / "pay_9.html", "replaced");
    const std::string first = path("pay_7.html");
    const std::string second = path("pay_9.html");
    // The questions come in the order of the rows. The first is answered with No and the second
    // with Yes, which shows that a refusal concerns one file and does not end the run.
    wxTEST_DIALOG(click(dlg->printViewSaveMultiButton),
                  ExpectSave(dlg->saveFileDialog, multiWildcard, path("pay.html")),
                  expectWarning(dlg, wxString::FromUTF8(first) + " already exists.\nDo you want to replace it?", false),
                  expectWarning(dlg, wxString::FromUTF8(second) + " already exists.\nDo you want to replace it?", true));
    EXPECT_EQ(readFile(first), "kept");
    EXPECT_NE(readFile(second).find("Bob Cruz"), std::string::npos);
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"pay_7.html", "pay_9.html"}));
}

TEST_F(PrintView, MultiSaveKeepsStatementsOfOddIdsInTheChosenFolder)
{
    // Each ID would lead out of the folder or into a subfolder if it were used as it is.
    fill({{"../up", "A", "X", "1", "8", "0", "0", "0", "80", "0", "80"},
          {"a/b", "B", "X", "1", "8", "0", "0", "0", "80", "0", "80"},
          {"..", "C", "X", "1", "8", "0", "0", "0", "80", "0", "80"}});
    fs::create_directory(dir_.path() / "pay");
    multiSave(path("pay/run.html"));
    // A slash becomes an underscore, so "../up" gives run_.._up.html and "a/b" gives run_a_b.html.
    // The ID ".." becomes two underscores, which after "run_" makes run___.html. All three stay
    // directly in pay.
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"pay", "pay/run_.._up.html", "pay/run___.html",
                                                              "pay/run_a_b.html"}));
}

/// A report row of an employee with this ID.
std::vector<std::string> rowOf(const std::string& id)
{
    return {id, "A", "X", "1", "8", "0", "0", "0", "80", "0", "80"};
}

/// The longest ID whose statement "pay_ID.html" the test's folder takes.
size_t longestId(const fs::path& folder)
{
    // "pay_" and ".html" take 9 bytes. In a folder that takes names of 255 bytes this leaves 246
    // for the ID.
    return paystatement::fileNameLimit(folder.string()) - std::string("pay_.html").size();
}

// Every name is checked before the first file is written, so a run never stops half way.
TEST_F(PrintView, MultiSaveRefusesIdsTooLongForAFileNameAndWritesNothing)
{
    const size_t longest = longestId(dir_.path());
    const std::string huge(300, 'z');
    // Exactly one byte more than fits, so the limit is tested at its edge and not just with the
    // far too long ID.
    const std::string oneOver(longest + 1, 'x');
    const wxString limit = wxString::Format("%zu", paystatement::fileNameLimit(dir_.path().string()));
    struct Case
    {
        const char* what;
        Rows rows;
        wxString message;
    };
    // The message cuts a long ID to its first 40 characters and adds "...". One ID is named within
    // the sentence, while two are counted and listed on lines of their own.
    const Case cases[] = {
        {"one ID of 300 characters among others", {rowOf("7"), rowOf(huge), rowOf("9")},
         "The pay statement of Staff ID " + std::string(40, 'z') + "... would need a file name longer than the "
             + limit + " bytes this folder takes.\nNo pay statement was written."},
        {"two IDs, one a byte too long", {rowOf("7"), rowOf(huge), rowOf(oneOver)},
         "The pay statements of 2 Staff IDs would need file names longer than the " + limit
             + " bytes this folder takes:\n" + std::string(40, 'z') + "...\n" + std::string(40, 'x')
             + "...\nNo pay statement was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        fill(c.rows);
        multiSave(path("pay.html"), expectError(dlg, c.message));
        // Not even the statement of employee 7, whose name fits and who comes first in the rows,
        // may have been written.
        EXPECT_TRUE(filesIn(dir_.path()).empty());
    }
}

TEST_F(PrintView, MultiSaveWritesTheLongestNameTheFolderTakes)
{
    // The counterpart to the refusal above: an ID that fills the limit to the last byte is still
    // accepted.
    const std::string id(longestId(dir_.path()), 'f');
    fill({rowOf("7"), rowOf(id)});
    multiSave(path("pay.html"));
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"pay_7.html", "pay_" + id + ".html"}));
}

TEST_F(PrintView, MultiSaveWithoutRowsWritesOneEmptyStatement)
{
    fill({});
    multiSave(path("none.html"));
    // The blank row that the table keeps without employees counts as a row here. Its ID is empty,
    // so nothing stands between the underscore and the ending.
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"none_.html"});
}

TEST_F(PrintView, SingleSaveWritesTheCsvOrTheTableDocument)
{
    fill(twoEmployees);
    // Every cell is quoted, numbers too, and a quote within a cell is doubled: "Bo" with its
    // quotes becomes ""Bo"". Lines end with a carriage return and a line feed, the last one
    // included.
    const std::string csv =
        "\"7\",\"Ann & \"\"Bo\"\" <Lee>\",\"R&D\",\"3\",\"26.50\",\"2.50\",\"8.00\",\"46.88\",\"300.00\",\"150.00\","
        "\"496.88\"\r\n"
        "\"9\",\"Bob Cruz\",\"Sales\",\"1\",\"8.00\",\"0.00\",\"0.00\",\"0.00\",\"100.00\",\"0.00\",\"100.00\"\r\n";
    // Built without a row number, so this is the document of the whole table that the HTML filter
    // saves.
    PrintData table("", dlg->printViewGrid);
    table.buildHTML();
    struct Case
    {
        const char* chosen;
        int filter;
        const char* written;
        std::string content;
    };
    // The filter decides the content and the typed name keeps its ending. So report.txt under the
    // first filter holds CSV, and an ending is added just to names without one.
    const Case cases[] = {
        {"report.csv", 0, "report.csv", csv},
        {"report.html", 1, "report.html", text(table.html)},
        // The name as typed gets the extension of the chosen filter.
        {"plain", 0, "plain.csv", csv},
        {"page", 1, "page.html", text(table.html)},
        // Another extension typed is kept.
        {"report.txt", 0, "report.txt", csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        wxTEST_DIALOG(click(dlg->printViewSaveSingleButton),
                      ExpectSave(dlg->saveFileDialog, singleWildcard, path(c.chosen), c.filter));
        EXPECT_EQ(readFile(dir_.path() / c.written), c.content);
    }
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"page.html", "plain.csv", "report.csv", "report.html",
                                                              "report.txt"}));

    wxTEST_DIALOG(click(dlg->printViewSaveSingleButton),
                  ExpectSave(dlg->saveFileDialog, singleWildcard, "", 0, wxID_CANCEL));
    // The five files of the cases above are still all there is after a cancelled save.
    EXPECT_EQ(filesIn(dir_.path()).size(), 5u);

    // With the header row chosen beside the save question, the CSV begins with the table's labels.
    dlg->csvHeader = true;
    wxTEST_DIALOG(click(dlg->printViewSaveSingleButton),
                  ExpectSave(dlg->saveFileDialog, singleWildcard, path("headed.csv"), 0));
    EXPECT_TRUE(dlg->csvHeader) << "the choice stays for the next save";
    // The labels are quoted and ended like a row of figures, and the rows after them are the same
    // as without the header.
    EXPECT_EQ(readFile(dir_.path() / "headed.csv"),
              "\"ID\",\"Name\",\"Dept\",\"Days\",\"Hours\",\"OT Hrs\",\"Holiday Hrs\",\"OT Pay\",\"Regular Pay\","
              "\"Holiday Pay\",\"Total Pay\"\r\n" + csv);
}

TEST_F(PrintView, SingleSaveAsksBeforeReplacingTheFileWithTheAddedExtension)
{
    fill(twoEmployees);
    const std::string target = path("plain.csv");
    writeFile(target, "old");
    const wxString question = wxString::FromUTF8(target) + " already exists.\nDo you want to replace it?";
    // The file dialog knows the name "plain", which does not exist, so its own overwrite question
    // cannot protect plain.csv. The report dialog asks once the ending has been added.
    wxTEST_DIALOG(click(dlg->printViewSaveSingleButton),
                  ExpectSave(dlg->saveFileDialog, singleWildcard, path("plain"), 0), expectWarning(dlg, question, false));
    EXPECT_EQ(readFile(target), "old");
    wxTEST_DIALOG(click(dlg->printViewSaveSingleButton),
                  ExpectSave(dlg->saveFileDialog, singleWildcard, path("plain"), 0), expectWarning(dlg, question, true));
    // The first five characters are the quoted ID 7 and the comma after it, enough to show that
    // the old text is gone.
    EXPECT_EQ(readFile(target).substr(0, 5), "\"7\",\"");
}

TEST_F(PrintView, SavesIntoAFolderThatCannotBeWrittenSayWhichFile)
{
    fill(twoEmployees);
    // Nobody, not even root, can create files in /proc.
    for (int filter : {0, 1}) {
        // The ending matches the filter, so both ways of writing, CSV and HTML, meet the same
        // failure.
        const std::string chosen = filter == 0 ? "/proc/report.csv" : "/proc/report.html";
        wxTEST_DIALOG(click(dlg->printViewSaveSingleButton),
                      ExpectSave(dlg->saveFileDialog, singleWildcard, chosen, filter),
                      expectError(dlg, "The file \"" + chosen + "\" could not be written."));
    }
    // The run goes on after the first failure and names both files in one message, instead of
    // showing a box for each.
    multiSave("/proc/pay.html",
              expectError(dlg, "2 pay statements could not be written:\n/proc/pay_7.html\n/proc/pay_9.html"));

    // A statement whose name is taken by a folder is not an existing file to replace: it is not written.
    fs::create_directory(dir_.path() / "pay_9.html");
    // No question about replacing is expected here, just the error at the end. A folder must not
    // be offered for replacement, because a file cannot take its place.
    multiSave(path("pay.html"),
              expectError(dlg, "This pay statement could not be written:\n" + wxString::FromUTF8(path("pay_9.html"))));
    // The other statement is written all the same: a failure concerns its own file.
    EXPECT_TRUE(fs::is_regular_file(dir_.path() / "pay_7.html"));
}

TEST_F(PrintView, PrintShowsThePrintDialogAndCancelPrintsNothing)
{
    fill(twoEmployees);
    dlg->period = "2026-12-01 to 2026-12-31";
    // Collects log messages from here on, so the test can tell whether cancelling was reported as
    // an error.
    LogCapture log;
    wxTEST_DIALOG(click(dlg->printViewButton), ExpectPrintDialogCancelled());
    ASSERT_TRUE(dlg->printData);
    // The print data stays with the dialog after a cancelled print, which is how the test can see
    // what would have been printed.
    EXPECT_EQ(dlg->printData->period, dlg->period);
    ASSERT_TRUE(dlg->printData->printer);
    EXPECT_EQ(text(dlg->printData->printer->GetName()), "Ostrel Printing");
    EXPECT_EQ(dlg->printData->printer->GetParentWindow(), nullptr);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
    EXPECT_EQ(gridRows(), twoEmployees);
}

TEST_F(PrintView, PrintedReportShowsEveryLabelAndFigureUnderItsTitleAndPeriod)
{
    fill(twoEmployees);
    PrintData data("", dlg->printViewGrid);
    data.period = "2026-12-01 to 2026-12-31";
    // printMe() prints through this printer, so it has to be made and set up before the call. The
    // Print button is not used, as it would open the print dialog.
    data.printer = std::make_unique<HtmlPrinter>("Ostrel Printing", nullptr);
    data.printer->SetPromptMode(HtmlPrinter::Prompt_Never);
    // Sends the pages to a file instead of a printer, so the result can be read back.
    data.printer->GetPrintData()->SetPrintMode(wxPRINT_MODE_FILE);
    data.printer->GetPrintData()->SetFilename(wxString::FromUTF8(path("report.pdf")));
    ASSERT_TRUE(data.printMe());
    // The dash makes pdftotext write the text to its standard output, which the pipe reads. If the
    // tool is not installed, popen() still succeeds, but no text arrives and the searches below
    // fail.
    FILE* pipe = popen(("pdftotext " + path("report.pdf") + " -").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    // fread() returns 0 at the end of the output, which ends the loop. The exact count is
    // appended, because the buffer is not closed by a null character.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        printed.append(buffer, n);
    pclose(pipe);
    const std::string footer = "Printed " + text(wxDateTime::Today().FormatISODate()) + ", page 1 of 1";
    // Names and labels are searched word by word, since a narrow column may break them over
    // several lines. The list holds plain character pointers, so the footer is passed with c_str()
    // and has to stay alive during the loop.
    for (const std::string word : {"Holiday", "Total", "Ann", "<Lee>", "Bob", "Cruz", "R&D", "496.88", "100.00",
                                   "Payroll report, 2026-12-01 to 2026-12-31", footer.c_str()})
        EXPECT_NE(printed.find(word), std::string::npos) << word << " in:\n" << printed;
}

TEST_F(PrintView, CloseButtonAndCloseBoxBothCloseTheDialog)
{
    click(dlg->printViewCloseButton);
    EXPECT_FALSE(dlg->IsShown());
    // Closing hides the dialog without destroying it, so the same one can be shown again for the
    // second way of closing.
    dlg->Show();
    pumpEvents();
    EXPECT_TRUE(dlg->IsShown());
    // The close box belongs to the window manager and cannot be clicked from here. The test sends
    // the dialog the event that such a click would cause.
    wxCloseEvent box(wxEVT_CLOSE_WINDOW, dlg->GetId());
    box.SetEventObject(dlg);
    dlg->ProcessWindowEvent(box);
    EXPECT_FALSE(dlg->IsShown());
}

}
