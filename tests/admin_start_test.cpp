// The console's start-up: the password gate, the window as it opens, its menus, Exit, About and Help.
#include "tests/support/admin_fixture.h"
#include "tests/support/own_dialog.h"
#include "tests/support/local_zone.h"

#include "admin/CorrectionsPage.h"
#include "admin/HolidayViewDlg.h"
#include "admin/PrintViewDlg.h"
#include "admin/setAdminPWDlg.h"

#include "dialogs/aboutDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/html/helpfrm.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

std::set<wxWindow*> topWindows()
{
    return std::set<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
}

}

/// The gate on its own: each case builds the window on a store whose password is known.
class Gate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeStore();
        setPassword(adminPassword);
    }

    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        EXPECT_TRUE(gone());
    }

    /// Sets the password; an empty one is refused by the store, which keeps the one it had.
    static void setPassword(const char* password)
    {
        SQLiteDB db(storeFileName);
        db.setAdminPW(password);
        ASSERT_EQ(db.resultCode, *password ? SQLITE_OK : SQLITE_MISUSE);
    }

    bool gone()
    {
        const bool done = waitUntil([&] {
            wxTheApp->ProcessIdle();
            return !frame;
        });
        settleFileDialogs();
        return done;
    }

    TempDir dir_;
    wxWeakRef<OstrelAdminFrm> frame;
};

TEST_F(Gate, OnlyTheAdministratorPasswordOpensTheConsoleAtTheOneAttempt)
{
    struct Case
    {
        const char* what;
        const char* stored;
        const char* typed;
        int answer;
        bool refused; // "Incorrect Password" is shown
        bool opens;
    };
    const Case cases[] = {
        {"right password", adminPassword, adminPassword, wxID_OK, false, true},
        {"wrong password", adminPassword, "open sesame!", wxID_OK, true, false},
        {"other letter case", adminPassword, "Open Sesame", wxID_OK, true, false},
        {"cancelled", adminPassword, adminPassword, wxID_CANCEL, false, false},
        {"empty text checked like any other", adminPassword, "", wxID_OK, true, false},
        {"empty text after an empty password was refused", "", "", wxID_OK, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPassword(c.stored);
        LogCapture log;
        // The harness fails any second prompt or box: there is one attempt and one message at most.
        if (c.refused) {
            wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), ExpectGatePrompt(c.typed, c.answer),
                          expectError(nullptr, "Incorrect Password"));
        } else {
            wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), ExpectGatePrompt(c.typed, c.answer));
        }
        ASSERT_TRUE(frame);

        if (c.opens) {
            EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
            frame->Show();
            pumpEvents();
            EXPECT_TRUE(frame->IsShown());
            frame->Destroy();
        } else {
            // Queued for deletion before anybody could use it; the program ends with it.
            EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
            EXPECT_FALSE(frame->IsShown());
        }
        EXPECT_TRUE(gone());
        EXPECT_TRUE(log.entries().empty());
    }
}

TEST_F(Gate, AStoreThatCannotBeReadIsNamedNotCalledAWrongPassword)
{
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no store in the folder", [] { fs::remove(storeFileName); }},
        {"a store without its settings", [] { sql("drop table config"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeStore();
        makeStore();
        setPassword(adminPassword);
        c.spoil();
        std::string shown;
        wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), ExpectGatePrompt(adminPassword, wxID_OK),
                      expectErrorWith(nullptr, "The database \"staff.db\" cannot be opened.", &shown));
        EXPECT_NE(shown.find(dir_.path().string()), std::string::npos) << "names the folder: " << shown;
        ASSERT_TRUE(frame);
        EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
        EXPECT_TRUE(gone());
    }
}

class StartUp : public AdminTest
{
protected:
    void seed() override
    {
        addEmployee("1001", "Ann", "Sales");
        addEmployee("1002", "Bob", "Admin");
        addEmployee("1003", "Cy", "sales");
        addEmployee("1004", "Di", "Sales");
    }
};

TEST_F(StartUp, TheWindowOpensFittedCentredOnTheSearchPage)
{
    EXPECT_EQ(frame->GetId(), 1);
    EXPECT_EQ(text(frame->GetName()), "frame");
    EXPECT_EQ(text(frame->GetTitle()), "OstrelAdmin");
    EXPECT_TRUE(frame->GetIcon().IsOk());
    const long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER;
    EXPECT_EQ(frame->GetWindowStyleFlag() & style, style);

    // The notebook and a 5-pixel border all round fill the client area; no smaller size is allowed.
    EXPECT_EQ(frame->mainNotebook->GetId(), 1038);
    EXPECT_EQ(frame->mainNotebook->GetSize(), wxSize(800, 480));
    EXPECT_EQ(frame->mainNotebook->GetPosition(), wxPoint(5, 5));
    EXPECT_EQ(frame->GetClientSize(), wxSize(810, 490));
    // Centred, before anything resizes it: on the screen.
    const wxRect screen = wxGetClientDisplayRect();
    const wxRect window = frame->GetRect();
    EXPECT_NEAR(window.x + window.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(window.y + window.height / 2, screen.y + screen.height / 2, 30);
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    frame->SetSize(wxSize(300, 200));
    EXPECT_EQ(frame->GetSize(), frame->GetMinSize());
    frame->SetSize(frame->GetMinSize() + wxSize(100, 50));
    EXPECT_EQ(frame->GetSize(), frame->GetMinSize() + wxSize(100, 50)) << "it can grow";

    struct Page
    {
        wxPanel* page;
        wxPanel* panel;
        int pageId, panelId;
        const char* label;
        wxSize panelSize;
    };
    const Page pages[] = {
        {frame->searchPage, frame->searchPanel, 1039, 1042, "Search", {785, 425}},
        {frame->addPage, frame->addPanel, 1047, 1049, "Add Staff", {785, 425}},
        {frame->payPage, frame->payPanel, 1084, 1086, "Payroll", {640, 425}},
        {static_cast<wxPanel*>(frame->correctionsPage->GetParent()), frame->correctionsPage, 1200, 1201, "Corrections",
         {785, 425}},
    };
    ASSERT_EQ(frame->mainNotebook->GetPageCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Page& p = pages[i];
        SCOPED_TRACE(p.label);
        EXPECT_EQ(frame->mainNotebook->GetPage(i), p.page);
        EXPECT_EQ(text(frame->mainNotebook->GetPageText(i)), p.label);
        EXPECT_EQ(p.page->GetId(), p.pageId);
        EXPECT_EQ(p.panel->GetId(), p.panelId);
        EXPECT_EQ(p.panel->GetParent(), p.page);
        EXPECT_EQ(p.panel->GetSize(), p.panelSize);
    }
    EXPECT_EQ(frame->mainNotebook->GetSelection(), 0);

}

// The fixed boxes were drawn for a narrower face than the installed ones: no label may be cut off.
TEST_F(StartUp, EveryLabelOfTheWindowAndItsDialogsReadsWhole)
{
    EXPECT_EQ(cutLabels(frame), std::vector<std::string>{});
    // The report's columns take the width of their labels when it is filled, as it always is before it shows.
    auto* report = new PrintViewDlg(nullptr);
    report->refreshPrintList();
    std::vector<wxDialog*> dialogs = {new HolidayViewDlg(nullptr), report, new setAdminPWDlg(nullptr)};
    for (wxDialog* dialog : dialogs) {
        EXPECT_EQ(cutLabels(dialog), std::vector<std::string>{}) << text(dialog->GetTitle());
        dialog->Destroy();
    }
    pumpEvents();
}

TEST_F(StartUp, PagesStartEmptyWithTodayAndTheDepartments)
{
    const std::vector<std::string> expected = {"All Employees", "Specify Employee", "Admin", "Sales", "sales"};
    std::vector<std::string> entries;
    for (const wxString& s : frame->payTypeChoice->GetStrings())
        entries.push_back(text(s));
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(frame->payTypeChoice->GetSelection(), 0);
    EXPECT_EQ(text(frame->payDecPlaceChoice->GetStringSelection()), "2");
    EXPECT_EQ(text(frame->payOTHoliChoice->GetStringSelection()), "Yes");

    for (wxWindow* off : std::initializer_list<wxWindow*>{frame->payEmpVerifyButton, frame->payIDField,
                                                           frame->payNameField, frame->payDeptField})
        EXPECT_FALSE(off->IsEnabled()) << text(off->GetName());
    for (wxDatePickerCtrl* date : {frame->payFromDate, frame->payToDate, frame->searchFromDate, frame->searchToDate}) {
        EXPECT_TRUE(date->GetValue().IsSameDate(wxDateTime::Today())) << text(date->GetName());
        EXPECT_TRUE(date->IsEnabled());
    }
    EXPECT_EQ(text(frame->searchdateIORadioBox->GetStringSelection()), "Date In");
    EXPECT_EQ(frame->searchRowCount, 0);

    wxGrid* grid = frame->searchResultsGrid;
    EXPECT_EQ(grid->GetNumberRows(), 1);
    ASSERT_EQ(grid->GetNumberCols(), 8);
    const char* const labels[] = {"ID", "Name", "Dept", "Date In", "Time In", "Date Out", "Time Out", "Remarks"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(text(grid->GetColLabelValue(c)), labels[c]);
        EXPECT_EQ(grid->GetColSize(c), 60);
    }
    EXPECT_EQ(grid->GetRowLabelSize(), 25);
    EXPECT_EQ(grid->GetColLabelSize(), 25);
    EXPECT_EQ(grid->GetRowSize(0), 25);
    EXPECT_EQ(grid->GetMinSize(), grid->GetSize());
    EXPECT_EQ(grid->GetMaxSize(), grid->GetSize());
}

TEST(StartUpEmpty, AStoreWithoutStaffOffersOnlyTheTwoFixedEntries)
{
    TempDir dir;
    makeStore();
    {
        SQLiteDB db(storeFileName);
        db.setAdminPW(adminPassword);
    }
    wxWeakRef<OstrelAdminFrm> frame;
    wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), ExpectGatePrompt(adminPassword, wxID_OK));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->payTypeChoice->GetCount(), 2u);
    frame->Destroy();
    EXPECT_TRUE(waitUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    }));
    settleFileDialogs();
}

TEST_F(StartUp, PayrollControlsSitWhereTheyBelong)
{
    const long right = wxALIGN_RIGHT;
    expectControls(frame->payPanel,
                   {
                       {nullptr, 1087, "", {23, 7}, {600, 405}},
                       {nullptr, 1090, "Specify Employee", {46, 108}, {537, 105}},
                       {frame->payIDLabel, 1093, "Employee ID:", {59, 132}, {67, 17}, right},
                       {nullptr, 1094, "Date Range", {-786, 47}, {537, 56}},
                       {frame->payIDField, 1095, "", {134, 132}, {121, 21}},
                       {frame->payFromDate, 1096, nullptr, {119, 65}, {145, 21}},
                       {frame->payToDate, 1097, nullptr, {343, 65}, {145, 21}},
                       {frame->payFromLabel, 1098, "From Date:", {55, 65}, {56, 17}},
                       {frame->payToLabel, 1099, "To Date:", {295, 65}, {46, 17}},
                       {frame->payNameLabel, 1101, "Name:", {91, 172}, {35, 17}, right},
                       {frame->payNameField, 1102, "", {134, 172}, {265, 21}},
                       {frame->payDeptLabel, 1103, "Department:", {327, 132}, {62, 17}, right},
                       {frame->payDeptField, 1104, "", {398, 132}, {169, 21}},
                       {nullptr, 1106, "Pay Rates", {46, 278}, {537, 97}},
                       {frame->payRoundLabel, 1107, "No of Decimal Place (Round Up):", {234, 295}, {162, 17}},
                       {frame->paySinReportButton, 1113, "Generate &Report", {47, 379}, {107, 25}},
                       {frame->payEmpVerifyButton, 1115, "&Verify", {263, 132}, {51, 21}},
                       {frame->payRegHourLabel, 1116, "Regular Pay / Hour:", {56, 295}, {99, 17}, right},
                       {frame->payRegHourField, 1117, "", {157, 296}, {60, 21}},
                       {frame->payOTHourLabel, 1118, "OT Pay / Hour:", {78, 325}, {77, 17}, right},
                       {frame->payOTHourField, 1119, "", {157, 325}, {60, 21}},
                       {nullptr, 1128, "Working Hours", {46, 218}, {538, 56}},
                       {frame->payRegWorkHourLabel, 1134, "Regular Working Hours:", {56, 235}, {118, 17}},
                       {frame->payRegWorkHourField, 1135, "", {175, 235}, {54, 21}},
                       {frame->payViewHolidaysButton, 1137, "View &Holidays", {236, 235}, {75, 21}},
                       {frame->payOTPayHoliLabel, 1139, "OT pay for holidays:", {291, 325}, {98, 17}},
                       {frame->payOTHoliChoice, 1140, nullptr, {405, 325}, {50, 21}},
                       {frame->payDecPlaceChoice, 1141, nullptr, {403, 293}, {51, 21}},
                       {frame->payTypeChoice, 1142, nullptr, {150, 20}, {145, 21}},
                       {frame->payTypeLabel1, 1143, "Create Payroll For: ", {48, 20}, {93, 17}},
                       {frame->payExplainButton, 1160, "What the &Figures Mean", {463, 379}, {137, 25}},
                   });
    const std::vector<std::string> places = {"0", "2", "3"};
    std::vector<std::string> got;
    for (const wxString& s : frame->payDecPlaceChoice->GetStrings())
        got.push_back(text(s));
    EXPECT_EQ(got, places);
    EXPECT_FALSE(frame->payNameField->IsEditable());
    EXPECT_FALSE(frame->payDeptField->IsEditable());
}

/// The listed controls follow one another, in this order, among their siblings.
void expectChain(wxWindow* panel, const std::vector<wxWindow*>& chain)
{
    std::vector<wxWindow*> siblings(panel->GetChildren().begin(), panel->GetChildren().end());
    auto first = std::find(siblings.begin(), siblings.end(), chain.front());
    ASSERT_NE(first, siblings.end());
    ASSERT_LE(size_t(siblings.end() - first), siblings.size());
    ASSERT_GE(size_t(siblings.end() - first), chain.size());
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(*(first + i), chain[i]) << "place " << i << ": " << text((*(first + i))->GetName());
}

TEST_F(StartUp, TabOrderOfEachPage)
{
    expectChain(frame->searchPanel,
                {frame->searchIDField, frame->searchDeptField, frame->searchdateIORadioBox, frame->searchFromDate,
                 frame->searchToDate, frame->searchUpdateButton, frame->searchDeleteButton, frame->searchButton,
                 frame->searchClearButton, frame->searchResultsGrid});
    expectChain(frame->payPanel,
                {frame->payTypeChoice, frame->payFromDate, frame->payToDate, frame->payIDField,
                 frame->payEmpVerifyButton, frame->payRegWorkHourField, frame->payViewHolidaysButton,
                 frame->payRegHourField, frame->payOTHourField, frame->payDecPlaceChoice, frame->payOTHoliChoice,
                 frame->paySinReportButton, frame->payExplainButton});
    expectChain(frame->addPanel, {frame->addIDField, frame->addDeptField, frame->addNameField, frame->addStaffButton,
                                  frame->addClearButton});
}

TEST_F(StartUp, MenusHoldEveryItemWithItsIdentifier)
{
    struct Item
    {
        const char* label; // nullptr for a separator
        int id;
    };
    struct Menu
    {
        const char* title;
        std::vector<Item> items;
    };
    const Menu menus[] = {
        {"&File",
         {{"Import List", 1002}, {"Import Holidays List", 1149}, {nullptr, 0}, {"Export List", 1083},
          {nullptr, 0}, {"Delete All Holidays", 1150}, {"Mass Delete", 1077}, {nullptr, 0}, {"Exit", 1080}}},
        {"&Maintenance",
         {{"Clear logs", 1078}, {"Reset All Timimgs", 1079}, {"Reset Staff Timings", 1081}, {nullptr, 0},
          {"Set Admin Password", 1147}, {"Set System Policy", 1146}}},
        {"&Help", {{"Help", 1148}, {"About Ostrel Admin", 1145}}},
    };
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    for (size_t m = 0; m < std::size(menus); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(text(bar->GetMenuLabel(m)), menus[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(items.size(), menus[m].items.size());
        size_t i = 0;
        for (wxMenuItem* item : items) {
            const Item& expected = menus[m].items[i++];
            if (!expected.label) {
                EXPECT_TRUE(item->IsSeparator()) << "place " << i - 1;
                continue;
            }
            EXPECT_EQ(text(item->GetItemLabel()), expected.label);
            EXPECT_EQ(item->GetId(), expected.id);
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            EXPECT_TRUE(item->GetHelp().empty());
        }
    }
}

TEST_F(StartUp, ExitAsksFirstAndTheCloseBoxDoesNot)
{
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_EXIT),
                  ExpectMessage("Do You Want to Quit", "Message box", wxICON_QUESTION, wxID_NO, frame));
    pumpEvents();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());

    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_EXIT),
                  ExpectMessage("Do You Want to Quit", "Message box", wxICON_QUESTION, wxID_YES, frame));
    EXPECT_TRUE(windowGone());

    openWindow();
    // The harness fails any question here.
    EXPECT_TRUE(frame->Close());
    EXPECT_TRUE(windowGone());
}

TEST_F(StartUp, AboutShowsTheConsolesNameAndVersion)
{
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_ABOUT), ExpectOwnDialog<aboutDlg>("About", wxID_OK, [](aboutDlg* about) {
                      EXPECT_EQ(text(about->aboutVerLabel->GetLabel()), "Ostrel Admin Version 1.03");
                      EXPECT_EQ(about->aboutVerLabel->GetSize(), wxSize(163, 17));
                      EXPECT_TRUE(about->aboutStaticBitmap->GetBitmap().IsOk());
                      EXPECT_EQ(about->aboutStaticBitmap->GetBitmap().GetSize(), wxSize(32, 32));
                      EXPECT_FALSE(about->GetIcon().IsOk()) << "the console's About has no icon of its own";
                  }));
    ASSERT_TRUE(frame);
}

TEST_F(StartUp, HelpOpensTheConsolesHelpFileOfTheWorkingDirectory)
{
    LogCapture log;
    menu(OstrelAdminFrm::ID_MNU_HELP);
    const std::vector<std::string> errors = log.texts(wxLOG_Error);
    ASSERT_EQ(errors.size(), 1u) << "a missing help file is reported";
    const std::string expectedPath = (dir_.path() / "ostrel_admin.chm").string();
    EXPECT_NE(errors[0].find("\"" + expectedPath + "\""), std::string::npos) << errors[0];

    // Any compiled help file shows how it opens; the console's own is used when it has been built.
    fs::path built = fs::path(OSTREL_RUN_DIR) / "ostrel_admin.chm";
    if (!fs::exists(built))
        built = fs::path(OSTREL_RUN_DIR) / "ostrel.chm";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, "ostrel_admin.chm");

    const auto before = topWindows();
    log.clear();
    menu(OstrelAdminFrm::ID_MNU_HELP);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
    std::vector<wxWindow*> opened;
    for (wxWindow* w : topWindows())
        if (!before.count(w))
            opened.push_back(w);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0]->IsKindOf(wxCLASSINFO(wxHtmlHelpFrame))) << opened[0]->GetClassInfo()->GetClassName();
    EXPECT_TRUE(opened[0]->IsShown());
    opened[0]->Close(true);
    pumpEvents();
    ASSERT_TRUE(frame);
}

// The console says in its status text, once it is open, when its machine's zone is not the store's,
// and when a store of an older version took its zone; it says nothing when they agree.
class ZoneNotice : public AdminTest
{
protected:
    void seed() override {}

    std::string statusAfterOpening()
    {
        frame->Destroy();
        EXPECT_TRUE(windowGone());
        openWindow();
        wxStatusBar* bar = frame->GetStatusBar();
        return bar ? text(bar->GetStatusText()) : std::string();
    }
};

TEST_F(ZoneNotice, TheStatusTextSaysWhenTheZonesDifferOrTheStoreTookThis)
{
    LocalZone own(":America/New_York");
    sql("delete from config where key = 'timezone'");
    EXPECT_EQ(statusAfterOpening(),
              "The store had no time zone; it now keeps this program's, America/New_York, for every punch and payroll.");
    EXPECT_EQ(sql("select value from config where key = 'timezone'"), std::vector<std::string>{"America/New_York"});
    EXPECT_EQ(statusAfterOpening(), "") << "the same zone: nothing to say";

    sql("update config set value = 'Europe/Berlin' where key = 'timezone'");
    EXPECT_EQ(statusAfterOpening(),
              "This program's time zone is America/New_York; punches and payroll use the store's, Europe/Berlin.");
    EXPECT_EQ(sql("select value from config where key = 'timezone'"), std::vector<std::string>{"Europe/Berlin"});
}
