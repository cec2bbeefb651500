/*
 * Runs the administration console's main window: pages for searching and editing staff, adding
 * staff, payroll and corrections, and menus for list files, resets and settings. The constructor
 * builds the controls, asks for the password and then prepares the lists, even for a refused
 * window, which is only queued for deletion. Most handlers open an SQLiteDB for their own
 * duration, turn the controls' text into store strings, run one command and show an error when
 * resultCode is not 0. The payroll page gathers its settings, has the store compute the rows and
 * hands them to PrintViewDlg.
 */
#include "admin/OstrelAdminFrm.h"

#include "admin/CorrectionsPage.h"
#include "admin/HolidayViewDlg.h"
#include "admin/PrintViewDlg.h"
#include "admin/adminabout.h"
#include "admin/admintext.h"
#include "admin/setAdminPWDlg.h"
#include "dialogs/aboutDlg.h"
#include "dialogs/adminpass.h"
#include "help/chmhelp.h"
#include "dialogs/filequestion.h"
#include "ui/fitlabels.h"
#include "ui/framepieces.h"
#include "ui/gridrows.h"
#include "ui/messages.h"
#include "domain/cleantext.h"
#include "domain/printheading.h"
#include "ui/storetext.h"
#include "dialogs/sysPolicyDlg.h"
#include "domain/CSV.h"
#include "store/db.h"
#include "store/store_conf.h"
#include "store/store_zone.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/filedlg.h>
#include <wx/font.h>
#include <wx/grid.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/numformatter.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include <iostream>

#include "pictures/OstrelAdminFrm.xpm"

// WxopenClick is the staff import and WxopenClick1 the mass delete, which their names do not tell.
// The EVT_TEXT_ENTER entries work only for fields created with wxTE_PROCESS_ENTER; the department
// field of the search page lacks that style, so Enter there does not search.
wxBEGIN_EVENT_TABLE(OstrelAdminFrm, wxFrame)
    EVT_CLOSE(OstrelAdminFrm::OstrelAdminFrmClose)
    EVT_MENU(ID_MNU_IMPORTLIST, OstrelAdminFrm::WxopenClick)
    EVT_MENU(ID_MNU_IMPORTHOLIDAYSLIST, OstrelAdminFrm::importHoliMenu)
    EVT_MENU(ID_MNU_EXPORTLIST, OstrelAdminFrm::exportList)
    EVT_MENU(ID_MNU_DELETEALLHOLIDAYS, OstrelAdminFrm::delAllHoliMenu)
    EVT_MENU(ID_MNU_MASSDELETE, OstrelAdminFrm::WxopenClick1)
    EVT_MENU(ID_MNU_EXIT, OstrelAdminFrm::menu_exit)
    EVT_MENU(ID_MNU_CLEARLOGS, OstrelAdminFrm::clearLogs)
    EVT_MENU(ID_MNU_RESETALLTIMINGS, OstrelAdminFrm::resetTiming)
    EVT_MENU(ID_MNU_RESETSTAFFTIMINGS, OstrelAdminFrm::resetStaffTimeIO)
    EVT_MENU(ID_MNU_SETADMINPASSWORD, OstrelAdminFrm::setAdminPWClick)
    EVT_MENU(ID_MNU_SETSYSTEMPOLICY, OstrelAdminFrm::setSysPolicyClick)
    EVT_MENU(ID_MNU_HELP, OstrelAdminFrm::ostrelaHelp)
    EVT_MENU(ID_MNU_ABOUT, OstrelAdminFrm::aboutMenu)
    EVT_BUTTON(ID_ADDSTAFFBUTTON, OstrelAdminFrm::addStaffButtonClick)
    // Enter in any field of the new employee adds, as the button does.
    EVT_TEXT_ENTER(ID_ADDIDFIELD, OstrelAdminFrm::addStaffButtonClick)
    EVT_TEXT_ENTER(ID_ADDDEPTFIELD, OstrelAdminFrm::addStaffButtonClick)
    EVT_TEXT_ENTER(ID_ADDNAMEFIELD, OstrelAdminFrm::addStaffButtonClick)
    EVT_BUTTON(ID_ADDCLEARBUTTON, OstrelAdminFrm::addClearButtonClick)
    EVT_BUTTON(ID_SEARCHBUTTON, OstrelAdminFrm::searchButtonClick)
    EVT_TEXT_ENTER(ID_SEARCHIDFIELD, OstrelAdminFrm::searchButtonClick)
    EVT_BUTTON(ID_SEARCHUPDATEBUTTON, OstrelAdminFrm::searchUpdateButtonClick)
    EVT_BUTTON(ID_SEARCHDELETEBUTTON, OstrelAdminFrm::searchDeleteButtonClick)
    EVT_BUTTON(ID_SEARCHCLEARBUTTON, OstrelAdminFrm::searchClearButtonClick)
    EVT_RADIOBOX(ID_SEARCHDATEIORADIOBOX, OstrelAdminFrm::searchdateIORadioBoxClick)
    EVT_CHOICE(ID_PAYTYPECHOICE, OstrelAdminFrm::payTypeChoiceSelected)
    EVT_BUTTON(ID_PAYVIEWHOLIDAYSBUTTON, OstrelAdminFrm::payViewHolidaysButtonClick)
    EVT_BUTTON(ID_PAYEMPVERIFYBUTTON, OstrelAdminFrm::payEmpVerifyButtonClick)
    EVT_BUTTON(ID_PAYSINREPORTBUTTON, OstrelAdminFrm::paySinReportButtonClick)
    EVT_BUTTON(ID_PAYEXPLAINBUTTON, OstrelAdminFrm::payExplainButtonClick)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_MAINNOTEBOOK, OstrelAdminFrm::mainNotebookPageChanged)
wxEND_EVENT_TABLE()

OstrelAdminFrm::OstrelAdminFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                               const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style, "frame")
{
    // The password question uses this window as its parent and the code after it fills the
    // controls, so they must all exist first.
    CreateGUIControls();
    searchRowCount = 0;
    SQLiteDB db(store::programStore());
    passwordGate();
    // Settling the zone can write to the store, so it is left out when the password was refused.
    // Both tests are needed: Destroy on a top-level window normally only queues it, and the
    // application object knows about that queue.
    if (!IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(this))
        showZoneNotice();

    // The rest runs whatever the gate decided: a refused window is only queued for deletion.
    prepareResultsGrid();
    // The departments go in after the two fixed entries, which keeps "All Employees" at position 0
    // and "Specify Employee" at 1. refreshPayDepartments counts on that when it deletes from
    // position 2 on.
    db.getDeptList();
    for (const std::string& dept : db.results)
        payTypeChoice->Append(fromStore(dept));

    const wxDateTime now = wxDateTime::Now();
    payToDate->SetValue(now);
    payFromDate->SetValue(now);
    searchToDate->SetValue(now);
    searchFromDate->SetValue(now);

    // payTypeChoice starts on "All Employees", and setting a selection from code raises no event.
    // The button is therefore disabled by hand, as payTypeChoiceSelected would do it; the three
    // employee fields were disabled when they were made.
    payEmpVerifyButton->Disable();
    payOTHoliChoice->SetSelection(0);
    // Position 1 is the entry "2", so reports start with two decimal places.
    payDecPlaceChoice->SetSelection(1);
    payTypeChoice->SetSelection(0);
    SetTabOrder();
}

OstrelAdminFrm::~OstrelAdminFrm() = default;

void OstrelAdminFrm::CreateGUIControls()
{
    wxGridSizer* frameSizer = new wxGridSizer(1, 1, 0, 0);
    SetSizer(frameSizer);
    SetAutoLayout(true);

    mainNotebook = new wxNotebook(this, ID_MAINNOTEBOOK, wxPoint(0, 0), wxSize(800, 480),
                                  wxNB_DEFAULT | wxTAB_TRAVERSAL, "mainNotebook");
    // The fixed label widths were laid out for an 8-point face; the pages inherit it.
    mainNotebook->SetFont(swissFont(8, wxFONTWEIGHT_NORMAL, "Microsoft Sans Serif"));
    frameSizer->Add(mainNotebook, 0, wxEXPAND | wxALL, 5);

    const wxRect pageArea(4, 24, 792, 452);
    // Each page is made just before its controls: this call sets searchPage and searchPanel, and
    // createSearchControls then uses searchPanel as the parent. The other pages follow the same
    // order.
    addCentredPage(*mainNotebook, "Search", "search", ID_SEARCHPAGE, pageArea, wxNO_BORDER | wxTAB_TRAVERSAL,
                   ID_SEARCHPANEL, wxRect(5, 5, 785, 425), searchPage, searchPanel);
    createSearchControls();
    addCentredPage(*mainNotebook, "Add Staff", "add", ID_ADDPAGE, pageArea, wxTAB_TRAVERSAL, ID_ADDPANEL,
                   wxRect(5, 5, 785, 425), addPage, addPanel);
    createAddStaffControls();
    addCentredPage(*mainNotebook, "Payroll", "pay", ID_PAYPAGE, pageArea, wxTAB_TRAVERSAL, ID_PAYPANEL,
                   wxRect(5, 5, 640, 425), payPage, payPanel);
    createPayrollControls();
    correctionsPage = new CorrectionsPage(*mainNotebook);
    // Unlike SetSelection, ChangeSelection sends no page-changed event, so this step does not set
    // off mainNotebookPageChanged during construction.
    mainNotebook->ChangeSelection(0);


    mainMenuBar = createMenuBar();
    SetMenuBar(mainMenuBar);

    frameSizer->Layout();
    // Fit gives the frame the size its contents need, and SetSizeHints then makes that the
    // smallest size the user can drag it to.
    frameSizer->Fit(this);
    frameSizer->SetSizeHints(this);
    SetTitle("OstrelAdmin");
    Center();
    SetIcon(wxIcon(OstrelAdminFrm_XPM));
    // Comes last, when the controls of all pages exist below this window.
    fitLabels(this);
}

void OstrelAdminFrm::createSearchControls()
{
    wxPanel* p = searchPanel;
    searchOuterBox = new wxStaticBox(p, ID_SEARCHOUTERBOX, "", wxPoint(0, 1), wxSize(640, 409));
    searchFieldsBox = new wxStaticBox(p, ID_SEARCHFIELDSBOX, "Search Fields", wxPoint(7, 19), wxSize(601, 113));
    searchResultsBox = new wxStaticBox(p, ID_SEARCHRESULTSBOX, "Results", wxPoint(7, 147), wxSize(601, 209),
                                       wxTAB_TRAVERSAL);
    searchIDField = new wxTextCtrl(p, ID_SEARCHIDFIELD, "", wxPoint(79, 43), wxSize(121, 21), wxTE_PROCESS_ENTER,
                                   wxDefaultValidator, "searchIDField");
    searchDeptField = new wxTextCtrl(p, ID_SEARCHDEPTFIELD, "", wxPoint(287, 43), wxSize(121, 21), 0,
                                     wxDefaultValidator, "searchDeptField");
    searchIDLabel = new wxStaticText(p, ID_SEARCHIDLABEL, "ID:", wxPoint(55, 43), wxSize(18, 17), wxALIGN_RIGHT,
                                     "searchIDLabel");
    searchDeptLabel = new wxStaticText(p, ID_SEARCHDEPTLABEL, "Department:", wxPoint(215, 43), wxSize(62, 17),
                                       wxALIGN_RIGHT, "searchDeptLabel");
    searchFromDate = new wxDatePickerCtrl(p, ID_SEARCHFROMDATE, wxDateTime::Today(), wxPoint(79, 99),
                                          wxSize(145, 21), wxDP_DROPDOWN, wxDefaultValidator, "searchFromDate");
    searchFromLabel = new wxStaticText(p, ID_SEARCHFROMLABEL, "From Date:", wxPoint(15, 99), wxSize(56, 17),
                                       wxALIGN_RIGHT, "searchFromLabel");
    searchToLabel = new wxStaticText(p, ID_SEARCHTOLABEL, "To Date:", wxPoint(231, 99), wxSize(46, 17),
                                     wxALIGN_RIGHT, "searchToLabel");
    searchToDate = new wxDatePickerCtrl(p, ID_SEARCHTODATE, wxDateTime::Today(), wxPoint(287, 99), wxSize(145, 21),
                                        wxDP_DROPDOWN, wxDefaultValidator, "searchToDate");

    // These texts are more than labels: searchButtonClick passes the selected one to chooseSearch,
    // and searchdateIORadioBoxClick compares it with "None". Changing a text or the order here
    // means changing those places too, as well as the position 2 that Clear selects.
    const wxString dateChoices[] = {"Date In", "Date Out", "None"};
    searchdateIORadioBox = new wxRadioBox(p, ID_SEARCHDATEIORADIOBOX, "Date In/Out", wxPoint(439, 35),
                                          wxSize(153, 89), 3, dateChoices, 1, wxRA_SPECIFY_COLS, wxDefaultValidator,
                                          "searchdateIORadioBox");
    searchdateIORadioBox->SetSelection(0);

    searchResultsGrid = newHistoryGrid(p, ID_SEARCHRESULTSGRID, wxRect(15, 163, 576, 184), wxTAB_TRAVERSAL,
                                       "searchResultsGrid", {50, 25, 50, 25});
    // The table's cell sizes once labelled, and its fixed size after a search.
    resultsCellSizes = {60, 25, 25, 25};
    // Used by searchButtonClick. Clear goes back to the grid's own best size instead, so the table
    // can change size between the two.
    resultsListSize = wxSize(576, 185);

    searchUpdateButton = new wxButton(p, ID_SEARCHUPDATEBUTTON, "&Update", wxPoint(7, 379), wxSize(75, 25), 0,
                                      wxDefaultValidator, "searchUpdateButton");
    searchDeleteButton = new wxButton(p, ID_SEARCHDELETEBUTTON, "&Delete", wxPoint(87, 379), wxSize(75, 25), 0,
                                      wxDefaultValidator, "searchDeleteButton");
    searchButton = new wxButton(p, ID_SEARCHBUTTON, "&Search", wxPoint(447, 379), wxSize(75, 25), 0,
                                wxDefaultValidator, "searchButton");
    searchClearButton = new wxButton(p, ID_SEARCHCLEARBUTTON, "&Clear", wxPoint(535, 379), wxSize(75, 25), 0,
                                     wxDefaultValidator, "searchClearButton");
}

void OstrelAdminFrm::createAddStaffControls()
{
    wxPanel* p = addPanel;
    addOuterBox = new wxStaticBox(p, ID_ADDOUTERBOX, "", wxPoint(39, 51), wxSize(529, 321));
    addDetailsBox = new wxStaticBox(p, ID_ADDDETAILSBOX, "Details", wxPoint(55, 75), wxSize(497, 185));
    // All three entry fields take wxTE_PROCESS_ENTER, without which Enter would never reach
    // addStaffButtonClick.
    addNameField = new wxTextCtrl(p, ID_ADDNAMEFIELD, "", wxPoint(150, 211), wxSize(233, 21), wxTE_PROCESS_ENTER,
                                  wxDefaultValidator, "addNameField");
    addNameLabel = new wxStaticText(p, ID_ADDNAMELABEL, "Name:", wxPoint(103, 211), wxSize(35, 17), wxALIGN_LEFT,
                                    "addNameLabel");
    addIDField = new wxTextCtrl(p, ID_ADDIDFIELD, "", wxPoint(150, 115), wxSize(121, 21), wxTE_PROCESS_ENTER,
                                wxDefaultValidator, "addIDField");
    addDeptField = new wxTextCtrl(p, ID_ADDDEPTFIELD, "", wxPoint(150, 163), wxSize(137, 21), wxTE_PROCESS_ENTER,
                                  wxDefaultValidator, "addDeptField");
    addIDLabel = new wxStaticText(p, ID_ADDIDLABEL, "ID:", wxPoint(111, 115), wxSize(18, 17), wxALIGN_RIGHT,
                                  "addIDLabel");
    addDeptLabel = new wxStaticText(p, ID_ADDDEPTLABEL, "Department:", wxPoint(71, 163), wxSize(62, 17),
                                    wxALIGN_RIGHT, "addDeptLabel");
    addStaffButton = new wxButton(p, ID_ADDSTAFFBUTTON, "&Add Staff", wxPoint(399, 331), wxSize(75, 25), 0,
                                  wxDefaultValidator, "addStaffButton");
    addClearButton = new wxButton(p, ID_ADDCLEARBUTTON, "&Clear", wxPoint(479, 331), wxSize(75, 25), 0,
                                  wxDefaultValidator, "addClearButton");
}

void OstrelAdminFrm::createPayrollControls()
{
    wxPanel* p = payPanel;
    // The three helpers only shorten the calls below. They capture p by reference and are used
    // within this method alone, so nothing outlives the local variable.
    auto label = [&](wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size, long align,
                     const wxString& name) { return new wxStaticText(p, id, text, pos, size, align, name); };
    auto field = [&](wxWindowID id, const wxPoint& pos, const wxSize& size, long style, const wxString& name) {
        return new wxTextCtrl(p, id, "", pos, size, style, wxDefaultValidator, name);
    };
    auto button = [&](wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                      const wxString& name) {
        return new wxButton(p, id, text, pos, size, 0, wxDefaultValidator, name);
    };

    payOuterBox = new wxStaticBox(p, ID_PAYOUTERBOX, "", wxPoint(23, 7), wxSize(600, 405));
    payEmployeeBox = new wxStaticBox(p, ID_PAYEMPLOYEEBOX, "Specify Employee", wxPoint(46, 108), wxSize(537, 105));
    payIDLabel = label(ID_PAYIDLABEL, "Employee ID:", wxPoint(59, 132), wxSize(67, 17), wxALIGN_RIGHT, "payIDLabel");
    payDateBox = new wxStaticBox(p, ID_PAYDATEBOX, "Date Range", wxPoint(-786, 47), wxSize(537, 56));
    payIDField = field(ID_PAYIDFIELD, wxPoint(134, 132), wxSize(121, 21), 0, "payIDField");
    // The ID, name and department fields start disabled because the page opens on "All Employees";
    // payTypeChoiceSelected enables them for a single employee.
    payIDField->Disable();
    payFromDate = new wxDatePickerCtrl(p, ID_PAYFROMDATE, wxDateTime::Today(), wxPoint(119, 65), wxSize(145, 21),
                                       wxDP_DROPDOWN | wxTAB_TRAVERSAL, wxDefaultValidator, "payFromDate");
    payToDate = new wxDatePickerCtrl(p, ID_PAYTODATE, wxDateTime::Today(), wxPoint(343, 65), wxSize(145, 21),
                                     wxDP_DROPDOWN | wxTAB_TRAVERSAL, wxDefaultValidator, "payToDate");
    payFromLabel = label(ID_PAYFROMLABEL, "From Date:", wxPoint(55, 65), wxSize(56, 17), wxALIGN_LEFT,
                         "payFromLabel");
    payToLabel = label(ID_PAYTOLABEL, "To Date:", wxPoint(295, 65), wxSize(46, 17), wxALIGN_LEFT, "payToLabel");
    payNameLabel = label(ID_PAYNAMELABEL, "Name:", wxPoint(91, 172), wxSize(35, 17), wxALIGN_RIGHT, "payNameLabel");
    payNameField = field(ID_PAYNAMEFIELD, wxPoint(134, 172), wxSize(265, 21), wxTE_READONLY, "payNameField");
    payNameField->Disable();
    payDeptLabel = label(ID_PAYDEPTLABEL, "Department:", wxPoint(327, 132), wxSize(62, 17), wxALIGN_RIGHT,
                         "payDeptLabel");
    payDeptField = field(ID_PAYDEPTFIELD, wxPoint(398, 132), wxSize(169, 21), wxTE_READONLY, "payDeptField");
    payDeptField->Disable();
    payRatesBox = new wxStaticBox(p, ID_PAYRATESBOX, "Pay Rates", wxPoint(46, 278), wxSize(537, 97));
    payRoundLabel = label(ID_PAYROUNDLABEL, "No of Decimal Place (Round Up):", wxPoint(234, 295), wxSize(162, 17),
                          wxALIGN_LEFT, "payRoundLabel");
    paySinReportButton = button(ID_PAYSINREPORTBUTTON, "Generate &Report", wxPoint(47, 379), wxSize(107, 25),
                                "paySinReportButton");
    payEmpVerifyButton = button(ID_PAYEMPVERIFYBUTTON, "&Verify", wxPoint(263, 132), wxSize(51, 21),
                                "payEmpVerifyButton");
    payRegHourLabel = label(ID_PAYREGHOURLABEL, "Regular Pay / Hour:", wxPoint(56, 295), wxSize(99, 17),
                            wxALIGN_RIGHT, "payRegHourLabel");
    payRegHourField = field(ID_PAYREGHOURFIELD, wxPoint(157, 296), wxSize(60, 21), 0, "payRegHourField");
    payOTHourLabel = label(ID_PAYOTHOURLABEL, "OT Pay / Hour:", wxPoint(78, 325), wxSize(77, 17), wxALIGN_RIGHT,
                           "payOTHourLabel");
    payOTHourField = field(ID_PAYOTHOURFIELD, wxPoint(157, 325), wxSize(60, 21), 0, "payOTHourField");
    payHoursBox = new wxStaticBox(p, ID_PAYHOURSBOX, "Working Hours", wxPoint(46, 218), wxSize(538, 56));
    payRegWorkHourLabel = label(ID_PAYREGWORKHOURLABEL, "Regular Working Hours:", wxPoint(56, 235), wxSize(118, 17),
                                wxALIGN_LEFT, "payRegWorkHourLabel");
    payRegWorkHourField = field(ID_PAYREGWORKHOURFIELD, wxPoint(175, 235), wxSize(54, 21), 0, "payRegWorkHourField");
    payViewHolidaysButton = button(ID_PAYVIEWHOLIDAYSBUTTON, "View &Holidays", wxPoint(236, 235), wxSize(75, 21),
                                   "payViewHolidaysButton");
    payOTPayHoliLabel = label(ID_PAYOTPAYHOLILABEL, "OT pay for holidays:", wxPoint(291, 325), wxSize(98, 17),
                              wxALIGN_LEFT, "payOTPayHoliLabel");

    // The report asks only whether position 0 is selected, so "Yes" must stay first.
    const wxString yesNo[] = {"Yes", "No"};
    payOTHoliChoice = new wxChoice(p, ID_PAYOTHOLICHOICE, wxPoint(405, 325), wxSize(50, 21), 2, yesNo, 0,
                                   wxDefaultValidator, "payOTHoliChoice");
    // The report passes the chosen text itself to setCalPayRounding, not its position; a new entry
    // must be a number of places written as text.
    const wxString places[] = {"0", "2", "3"};
    payDecPlaceChoice = new wxChoice(p, ID_PAYDECPLACECHOICE, wxPoint(403, 293), wxSize(51, 21), 3, places, 0,
                                     wxDefaultValidator, "payDecPlaceChoice");
    // payTypeChoiceSelected and paySinReportButtonClick compare the selection with the literal
    // "Specify Employee", so a changed wording here must be changed there as well. Department
    // names are appended to these two entries later.
    const wxString payTypes[] = {"All Employees", "Specify Employee"};
    payTypeChoice = new wxChoice(p, ID_PAYTYPECHOICE, wxPoint(150, 20), wxSize(145, 21), 2, payTypes, 0,
                                 wxDefaultValidator, "payTypeChoice");
    // The trailing space is part of the label's fixed text; keep it.
    payTypeLabel1 = label(ID_PAYTYPELABEL1, "Create Payroll For: ", wxPoint(48, 20), wxSize(93, 17), wxALIGN_LEFT,
                          "payTypeLabel1");
    // Owners read the overtime rate as the whole rate of an overtime hour and Days as days worked.
    payExplainButton = button(ID_PAYEXPLAINBUTTON, "What the &Figures Mean", wxPoint(463, 379), wxSize(137, 25),
                              "payExplainButton");
    const wxString explained = fromStore(admintext::payFiguresExplained());
    // The same explanation that the button shows in a box hangs on the rate and hour controls as a
    // tooltip.
    for (wxWindow* control : std::initializer_list<wxWindow*>{payRegHourLabel, payRegHourField, payOTHourLabel,
                                                              payOTHourField, payRegWorkHourLabel, payRegWorkHourField})
        control->SetToolTip(explained);
}

// The caller hands the bar to the frame with SetMenuBar. The menus belong to the bar once
// appended, so nothing here is deleted by hand.
wxMenuBar* OstrelAdminFrm::createMenuBar()
{
    wxMenuBar* bar = new wxMenuBar();

    wxMenu* fileMenu = new wxMenu();
    fileMenu->Append(ID_MNU_IMPORTLIST, "Import List", "", wxITEM_NORMAL);
    fileMenu->Append(ID_MNU_IMPORTHOLIDAYSLIST, "Import Holidays List", "", wxITEM_NORMAL);
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_MNU_EXPORTLIST, "Export List", "", wxITEM_NORMAL);
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_MNU_DELETEALLHOLIDAYS, "Delete All Holidays", "", wxITEM_NORMAL);
    fileMenu->Append(ID_MNU_MASSDELETE, "Mass Delete", "", wxITEM_NORMAL);
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_MNU_EXIT, "Exit", "", wxITEM_NORMAL);
    bar->Append(fileMenu, "&File");

    wxMenu* maintenanceMenu = new wxMenu();
    maintenanceMenu->Append(ID_MNU_CLEARLOGS, "Clear logs", "", wxITEM_NORMAL);
    // "Timimgs" is the item's fixed text, typo included; keep it as it is.
    maintenanceMenu->Append(ID_MNU_RESETALLTIMINGS, "Reset All Timimgs", "", wxITEM_NORMAL);
    maintenanceMenu->Append(ID_MNU_RESETSTAFFTIMINGS, "Reset Staff Timings", "", wxITEM_NORMAL);
    maintenanceMenu->AppendSeparator();
    maintenanceMenu->Append(ID_MNU_SETADMINPASSWORD, "Set Admin Password", "", wxITEM_NORMAL);
    maintenanceMenu->Append(ID_MNU_SETSYSTEMPOLICY, "Set System Policy", "", wxITEM_NORMAL);
    bar->Append(maintenanceMenu, "&Maintenance");

    wxMenu* helpMenu = new wxMenu();
    helpMenu->Append(ID_MNU_HELP, "Help", "", wxITEM_NORMAL);
    helpMenu->Append(ID_MNU_ABOUT, "About Ostrel Admin", "", wxITEM_NORMAL);
    bar->Append(helpMenu, "&Help");
    return bar;
}

// Without this, Tab would follow the order in which the controls were created, which on these
// pages is not the order in which they are read.
void OstrelAdminFrm::SetTabOrder()
{
    // Each control is moved directly behind the one before it, and the first stays where it is:
    // for a, b, c it puts b after a and then c after b. wxWidgets allows this only among children
    // of the same parent, hence one call for each page's panel.
    auto chain = [](std::initializer_list<wxWindow*> order) {
        wxWindow* previous = nullptr;
        for (wxWindow* w : order) {
            if (previous)
                w->MoveAfterInTabOrder(previous);
            previous = w;
        }
    };
    chain({searchIDField, searchDeptField, searchdateIORadioBox, searchFromDate, searchToDate, searchUpdateButton,
           searchDeleteButton, searchButton, searchClearButton, searchResultsGrid});
    chain({payTypeChoice, payFromDate, payToDate, payIDField, payEmpVerifyButton, payRegWorkHourField,
           payViewHolidaysButton, payRegHourField, payOTHourField, payDecPlaceChoice, payOTHoliChoice,
           paySinReportButton, payExplainButton});
    chain({addIDField, addDeptField, addNameField, addStaffButton, addClearButton});
}

// Only an accepted password returns early; every other answer falls out of the switch to Destroy.
// That call merely queues the window, so control comes back to the constructor, which has to check
// for it. The question is put once for each start.
void OstrelAdminFrm::passwordGate()
{
    switch (askAdminPassword(this, "Enter admin password.", "Ostrel Admin")) {
    case AdminPassword::accepted:
        return;
    case AdminPassword::wrong:
        wxMessageBox("Incorrect Password", "Error", wxOK | wxICON_ERROR, this);
        break;
    case AdminPassword::storeUnreadable:
        // A wrong-password answer here would send the administrator to reset a password that is fine.
        wxMessageBox(fromStore(admintext::unreadableStoreMessage(toStore(wxGetCwd()))), "Error",
                     wxOK | wxICON_ERROR, this);
        break;
    case AdminPassword::cancelled:
        break;
    }
    Destroy();
}

void OstrelAdminFrm::showZoneNotice()
{
    // The console writes to the store: one without a zone takes this machine's here, and says so.
    const std::string notice = store::zoneNotice(store::settleZone(store::programStore()));
    if (notice.empty())
        return;
    // The bar is made only when there is something to say. It takes height away from the pages, so
    // the size hints are worked out again afterwards.
    CreateStatusBar(1);
    SetStatusText(fromStore(notice));
    GetSizer()->SetSizeHints(this);
}

void OstrelAdminFrm::prepareResultsGrid()
{
    // Sizes and labels must be in place before the best size is taken, because GetBestSize is
    // computed from them. FitInside then brings the scrolling area up to date.
    setCellSizes(*searchResultsGrid, resultsCellSizes);
    labelHistoryColumns(*searchResultsGrid);
    fixSize(*searchResultsGrid, searchResultsGrid->GetBestSize());
    searchResultsGrid->FitInside();
}

// Handling the close event replaces the default handling, so the window has to be destroyed here.
// It closes without a question; only the Exit item asks.
void OstrelAdminFrm::OstrelAdminFrmClose(wxCloseEvent&)
{
    Destroy();
}

void OstrelAdminFrm::menu_exit(wxCommandEvent&)
{
    wxMessageDialog question(this, "Do You Want to Quit", "Message box", wxYES_NO | wxICON_QUESTION);
    if (question.ShowModal() == wxID_YES)
        Destroy();
}

void OstrelAdminFrm::ostrelaHelp(wxCommandEvent&)
{
    // A viewer of its own each time: the console keeps no help file open between presses.
    std::unique_ptr<ChmHelpController> help;
    wxString helpPath;
    showHelpContents(this, "ostrel_admin.chm", help, helpPath);
}

void OstrelAdminFrm::aboutMenu(wxCommandEvent&)
{
    // The dialog lives on the stack and is gone when ShowModal returns, so it needs no Destroy.
    aboutDlg about(nullptr, adminAbout(), 1, "About", wxDefaultPosition, wxDefaultSize, ownDialogStyle);
    about.ShowModal();
}

bool OstrelAdminFrm::confirmWarning(const wxString& text)
{
    // Every such question deletes or resets: a stray Enter must answer No.
    return askNoByDefault(this, text);
}

// The common path of the menu commands that wipe or reset data. The store is opened only after a
// Yes, and the command gets that same object so that its result code can be read afterwards.
// notDone is the start of the error sentence; a success is not announced.
void OstrelAdminFrm::runConfirmed(const wxString& question, const std::function<void(SQLiteDB&)>& command,
                                  const std::string& notDone)
{
    if (!confirmWarning(question))
        return;
    SQLiteDB db(store::programStore());
    command(db);
    if (db.resultCode != 0)
        showError(this, fromStore(admintext::notDoneMessage(notDone, db.resultCode)));
}

// ---- Search and Add Staff pages ----

void OstrelAdminFrm::addStaffButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    const std::string name = toStore(addNameField->GetValue());
    const std::string dept = toStore(addDeptField->GetValue());
    const std::string id = toStore(addIDField->GetValue());
    // The message is empty when all three fields are acceptable, and it is checked before the
    // store is changed. The ID goes through cleantext::shown because it may itself be one of the
    // fields being refused.
    const std::string unclean = admintext::uncleanFieldsMessage("Staff ID " + cleantext::shown(id) + " was not added",
                                                                {{"ID", id}, {"name", name}, {"department", dept}});
    if (!unclean.empty()) {
        showError(this, fromStore(unclean));
        return;
    }
    // The fields keep their text after a success, so a second employee of the same department can
    // be added by changing ID and name; the Clear button empties them.
    db.addStaff(id, dept, name);
    if (db.resultCode != 0)
        showError(this, fromStore(admintext::addStaffRefusal(id, db.resultCode)));
}

void OstrelAdminFrm::addClearButtonClick(wxCommandEvent&)
{
    addIDField->SetValue("");
    addDeptField->SetValue("");
    addNameField->SetValue("");
}

// The count has to be reset here, since fillResultsGrid leaves it alone when there are no rows.
void OstrelAdminFrm::emptyResultsGrid()
{
    emptyGrid(*searchResultsGrid);
    searchRowCount = 0;
}

void OstrelAdminFrm::fillResultsGrid(const std::vector<std::string>& cells, std::size_t cellsPerRow)
{
    // The flat cells are cut into rows of cellsPerRow, which must therefore be above 0. With 8 to
    // a row, 16 cells give 2 rows, and row 1, column 2 is cell 1 * 8 + 2 = 10.
    const int rows = static_cast<int>(cells.size() / cellsPerRow);
    if (rows > 0)
        searchRowCount = rows;
    fillGrid(*searchResultsGrid, rows, static_cast<int>(cellsPerRow), [&](int row, int column) {
        return fromStore(cells[static_cast<std::size_t>(row) * cellsPerRow + static_cast<std::size_t>(column)]);
    });
    // Rows of 8 are staff with their punch times. Columns 0 to 2 stay open to typing, because
    // Update reads the ID, name and department from them; columns 3 to 7 are locked, as no edit
    // there would be saved.
    if (cellsPerRow == 8)
        for (int r = 0; r < rows; ++r)
            for (int c = 3; c < 8; ++c)
                searchResultsGrid->SetReadOnly(r, c);
}

void OstrelAdminFrm::searchButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    // The table is emptied before the query, so that after a failure the rows of the last search
    // are not left standing as the answer.
    emptyResultsGrid();

    const std::string id = toStore(searchIDField->GetValue());
    const std::string dept = toStore(searchDeptField->GetValue());
    // chooseSearch picks the query from which fields are filled and which date choice is set. The
    // same case later gives the width of a row through cellsPerRow, so query and layout cannot
    // drift apart.
    const admintext::SearchCase searchCase
        = admintext::chooseSearch(id, dept, toStore(searchdateIORadioBox->GetStringSelection()));
    const std::string fromDate = toStore(searchFromDate->GetValue().Format("%Y-%m-%d"));
    const std::string toDate = toStore(searchToDate->GetValue().Format("%Y-%m-%d"));

    switch (searchCase) {
    case admintext::SearchCase::byId:
        db.getStaffInfo(id);
        break;
    case admintext::SearchCase::deptStaff:
        db.getDeptStaff(dept);
        break;
    case admintext::SearchCase::deptDateIn:
        // The last argument says which date the range applies to: 0 here for the sign-in, 1 in the
        // next case for the sign-out.
        db.getDeptOpenRecords(dept, fromDate, toDate, 0);
        break;
    case admintext::SearchCase::deptDateOut:
        db.getDeptOpenRecords(dept, fromDate, toDate, 1);
        break;
    case admintext::SearchCase::none:
        // Nothing is asked of the store in this case, so the results are emptied explicitly and
        // the table shows no rows.
        db.results.clear();
        break;
    }
    fillResultsGrid(db.results, admintext::cellsPerRow(searchCase));

    // The outer size is fixed before the columns are widened to their text; a wide result then
    // scrolls inside the table instead of pushing the page apart.
    fixSize(*searchResultsGrid, resultsListSize);
    searchResultsGrid->AutoSizeColumns(true);
    searchResultsGrid->FitInside();
    // An empty table would say the employee is gone.
    if (db.resultCode != 0)
        showError(this, fromStore(admintext::searchFailedMessage(db.resultCode)));
}

void OstrelAdminFrm::searchUpdateButtonClick(wxCommandEvent&)
{
    // A cell still being edited counts as typed.
    if (searchResultsGrid->IsCellEditControlEnabled())
        searchResultsGrid->DisableCellEditControl();

    SQLiteDB db(store::programStore());
    // The key is the ID in the search field, while the new values come from the first row of the
    // table. With 17 searched and the cell changed to 18, employee 17 is updated and gets the ID
    // 18. Later rows are not read, so edits there are not saved.
    const std::string key = toStore(searchIDField->GetValue());
    const std::string newId = toStore(searchResultsGrid->GetCellValue(0, 0));
    const std::string name = toStore(searchResultsGrid->GetCellValue(0, 1));
    const std::string dept = toStore(searchResultsGrid->GetCellValue(0, 2));
    // With no ID in the search field there is no employee to name, so the message begins
    // differently.
    const std::string unclean = admintext::uncleanFieldsMessage(
        key.empty() ? "Nothing was updated" : "Staff ID " + cleantext::shown(key) + " was not updated",
        {{"ID", newId}, {"name", name}, {"department", dept}});
    if (!unclean.empty()) {
        showError(this, fromStore(unclean));
        return;
    }
    db.updateStaff(newId, name, dept, key);
    // This is asked even when resultCode is 0, because it also looks at the two IDs; an empty
    // answer means there is nothing to report.
    const std::string refusal = admintext::updateStaffRefusal(key, newId, db.resultCode);
    if (!refusal.empty())
        showError(this, fromStore(refusal));
}

void OstrelAdminFrm::searchDeleteButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    // The ID comes from the search field, not from the table, so what counts is what stands in the
    // field at the moment of the press.
    const std::string id = toStore(searchIDField->GetValue());
    db.deleteStaff(id, false);
    if (db.resultCode != 0)
        showError(this, fromStore(admintext::notDoneMessage("Staff ID " + id + " was not deleted", db.resultCode)));
}

void OstrelAdminFrm::searchClearButtonClick(wxCommandEvent&)
{
    emptyResultsGrid();
    searchIDField->SetValue("");
    searchDeptField->SetValue("");
    searchdateIORadioBox->SetSelection(2);

    // Returns the table to the size prepareResultsGrid gave it, in place of the list size set by a
    // search.
    fixSize(*searchResultsGrid, searchResultsGrid->GetBestSize());
    searchResultsGrid->FitInside();
}

void OstrelAdminFrm::searchdateIORadioBoxClick(wxCommandEvent&)
{
    // The date pickers are greyed out for "None", where the date range plays no part in the
    // search.
    const bool datesApply = searchdateIORadioBox->GetStringSelection() != "None";
    searchToDate->Enable(datesApply);
    searchFromDate->Enable(datesApply);
}

// ---- File menu ----

wxString OstrelAdminFrm::chooseCsvFile(bool traced)
{
    // Returns an empty path when the question was cancelled, and runListFile takes that as the
    // sign to stop. The trace is written before the answer is looked at, so a cancelled choice
    // prints a line as well.
    const FileAnswer chosen = askForFile(this, csvOpenDialog, "*.csv", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (traced)
        std::cout << toStore(chosen.path) << std::endl;
    return chosen.answer == wxID_OK ? chosen.path : wxString();
}

std::optional<int> OstrelAdminFrm::runListFile(bool traced, int layout, admintext::MassCommand command,
                                               const ListCommand& run)
{
    // The shared course of the staff import, mass delete and holiday import: choose a file, check
    // its layout, sort its rows, run the command, report. No value comes back only when no file
    // was chosen; otherwise the caller gets the layout found, even a wrong one, and can trace it.
    const wxString path = chooseCsvFile(traced);
    if (path.empty())
        return std::nullopt;
    // Held in an optional so that the hourglass can be taken away early: reset() comes before each
    // message box, and a plain local would last until the method returns.
    std::optional<wxBusyCursor> busy(std::in_place);
    CSV csv(toStore(path));
    // Blank lines and a spoilt last line do not decide what kind of list the file is.
    const int fileLayout = admintext::listLayout(csv.records);
    // A file of another layout stops here before the store is opened, so a list of IDs meant for
    // deletion cannot be imported as staff, or the other way round.
    if (fileLayout != layout) {
        busy.reset();
        showError(this, "Wrong File Type");
        return fileLayout;
    }
    const admintext::ListRows rows = admintext::sortRows(command, csv.records);
    SQLiteDB db(store::programStore());
    // With no usable row the command is skipped, but the report below still appears and names the
    // bad rows.
    if (rows.items > 0)
        run(db, rows.cells);
    // Counts the rows that went in. Of 10 items with 3 refused, 7 are done. The min keeps the
    // unsigned subtraction from wrapping round to a huge number should there ever be more refusals
    // than items.
    const std::size_t done = rows.items - std::min(rows.items, db.refused.size());
    // The total given here includes the bad rows, which never reached the store: 10 items and 2
    // bad rows count as 12.
    const std::string refusal
        = admintext::massRefusalMessage(command, db.refused, rows.items + rows.bad.size(), db.resultCode, rows.bad);
    const std::string summary = admintext::massSummary(command, done, rows.headerLine, refusal);
    busy.reset();
    // Every run ends with what it did, so a silent import is never taken for one that went in.
    if (refusal.empty())
        wxMessageBox(fromStore(summary), "Info", wxOK | wxICON_INFORMATION, this);
    else
        showError(this, fromStore(summary));
    return fileLayout;
}

void OstrelAdminFrm::WxopenClick(wxCommandEvent&)
{
    // The command runs inside runListFile, after the file has passed its checks; the lambda only
    // names the store call. The layout comes back just for the trace line and is missing when the
    // choice was cancelled.
    const auto layout = runListFile(true, CSV::staffLayout, admintext::MassCommand::importStaff,
                                    [](SQLiteDB& db, const std::vector<std::string>& cells) { db.massAddStaff(cells); });
    // "csv1:" is the import's fixed trace text; keep it as it is.
    if (layout)
        std::cout << "csv1:" << *layout << std::flush;
}

void OstrelAdminFrm::WxopenClick1(wxCommandEvent&)
{
    const auto layout = runListFile(
        true, CSV::idLayout, admintext::MassCommand::deleteStaff,
        [](SQLiteDB& db, const std::vector<std::string>& cells) { db.massDeleteStaff(cells, false); });
    // "csv:" is the mass delete's fixed trace text; keep it as it is.
    if (layout)
        std::cout << "csv:" << *layout << std::flush;
}

void OstrelAdminFrm::importHoliMenu(wxCommandEvent&)
{
    // Passes false for the trace and ignores the layout returned, so this import prints nothing to
    // the console.
    runListFile(false, CSV::holidayLayout, admintext::MassCommand::importHolidays,
                [](SQLiteDB& db, const std::vector<std::string>& cells) { db.massAddHoliDates(cells); });
}

void OstrelAdminFrm::exportList(wxCommandEvent&)
{
    // exportHeader is handed over by address so that the question can set it, and the loop below
    // passes it on for every table.
    const FileAnswer chosen = askForFile(this, exportSaveDialog, "*.*", wxFD_SAVE, &exportHeader);
    const wxString& prefix = chosen.path;
    if (chosen.answer != wxID_OK || prefix.empty())
        return;

    std::optional<wxBusyCursor> busy(std::in_place);
    SQLiteDB db(store::programStore());
    std::vector<std::string> problems;
    // The chosen path serves as a prefix from which exportFiles makes one file for each table. A
    // failure does not end the loop: the other tables are still written, and all problems are
    // shown together at the end.
    for (const admintext::ExportFile& file : admintext::exportFiles(toStore(prefix))) {
        // An empty file in place of a table the store would not give would look like an empty table.
        if (db.exportTable(file.table, file.path, exportHeader))
            continue;
        // exportTable tells only that it failed. A result code other than 0 means the table could
        // not be read; with code 0 the reading went well and the file could not be written.
        if (db.resultCode != 0)
            problems.push_back(admintext::exportNotRead(file, db.resultCode));
        else
            problems.push_back(admintext::exportNotWritten(file.path));
    }
    busy.reset();
    if (!problems.empty())
        showError(this, fromStore(admintext::exportFailureMessage(problems)));
}

void OstrelAdminFrm::delAllHoliMenu(wxCommandEvent&)
{
    runConfirmed("DELETING ALL HOLIDAY DATES", [](SQLiteDB& db) { db.deleteAllHoliDates(); },
                 "The holidays were not deleted");
}

// ---- Maintenance menu ----

void OstrelAdminFrm::clearLogs(wxCommandEvent&)
{
    // The last argument is the beginning of the sentence shown if the store refuses; runConfirmed
    // adds the reason.
    runConfirmed("CLEARING ALL LOGS", [](SQLiteDB& db) { db.deleteLogs(); }, "The punch history was not cleared");
}

void OstrelAdminFrm::resetTiming(wxCommandEvent&)
{
    runConfirmed("Reset All Timings", [](SQLiteDB& db) { db.resetTimeIO(); }, "The timings were not reset");
}

void OstrelAdminFrm::resetStaffTimeIO(wxCommandEvent&)
{
    wxTextEntryDialog prompt(this, "Enter Staff ID", "Reset Staff Timing", "", wxOK | wxCANCEL);
    // Cancel and an empty entry both end the command without a message. The empty one must not go
    // further, as it names nobody.
    if (prompt.ShowModal() != wxID_OK || prompt.GetValue().empty())
        return;

    const std::string id = toStore(prompt.GetValue());
    SQLiteDB db(store::programStore());
    // Checked first, so that a mistyped ID is reported as such and not answered with the message
    // that its timings were reset.
    if (!db.isIDValid(id)) {
        showError(this, fromStore(admintext::staffNotValidMessage(id)));
        return;
    }
    // Given an ID, this resets one employee; resetTiming calls it without one to reset everybody.
    // Dropping the argument would still compile.
    db.resetTimeIO(id);
    if (db.resultCode != 0)
        showError(this, fromStore(
            admintext::notDoneMessage("The timings of staff ID " + id + " were not reset", db.resultCode)));
    else
        wxMessageBox(fromStore(admintext::staffTimeResetMessage(id)), "Info", wxOK | wxICON_INFORMATION, this);
}

void OstrelAdminFrm::setAdminPWClick(wxCommandEvent&)
{
    // Over the console, where the administrator is looking, not in a corner of the screen.
    setAdminPWDlg dialog(this, 1, "Set Admin Password", wxDefaultPosition, wxDefaultSize, ownDialogStyle);
    dialog.CentreOnParent();
    dialog.ShowModal();
}

void OstrelAdminFrm::setSysPolicyClick(wxCommandEvent&)
{
    sysPolicyDlg policy(nullptr, 1, "System Policy Settings", wxDefaultPosition, wxDefaultSize, ownDialogStyle);
    policy.ShowModal();
}

// ---- Payroll page ----

void OstrelAdminFrm::payTypeChoiceSelected(wxCommandEvent&)
{
    // Reads the choice and not the event, which lets refreshPayDepartments call it with an event
    // made by hand. Leaving the single employee also clears the three fields, so that no old name
    // stands beside a report for everyone or for a department.
    const bool oneEmployee = payTypeChoice->GetStringSelection() == "Specify Employee";
    for (wxWindow* control : std::initializer_list<wxWindow*>{payIDField, payDeptField, payNameField,
                                                              payEmpVerifyButton})
        control->Enable(oneEmployee);
    if (!oneEmployee) {
        payIDField->Clear();
        payDeptField->Clear();
        payNameField->Clear();
    }
}

void OstrelAdminFrm::payExplainButtonClick(wxCommandEvent&)
{
    wxMessageBox(fromStore(admintext::payFiguresExplained()), "What the Figures Mean", wxOK | wxICON_INFORMATION,
                 this);
}

void OstrelAdminFrm::mainNotebookPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    // An import or an Add since the console started may have brought new departments.
    if (event.GetSelection() == mainNotebook->FindPage(payPage))
        refreshPayDepartments();
}

void OstrelAdminFrm::refreshPayDepartments()
{
    SQLiteDB db(store::programStore());
    db.getDeptList();
    // On a failure the method stops before the list is touched, so the departments read earlier
    // stay available.
    if (db.resultCode != 0) {
        showError(this, fromStore(admintext::notDoneMessage("The department list was not read again", db.resultCode)));
        return;
    }
    // The selection is kept as text, because a department's position can shift when others come or
    // go.
    const wxString chosen = payTypeChoice->GetStringSelection();
    // "All Employees" and "Specify Employee" stay; the departments after them are read anew.
    while (payTypeChoice->GetCount() > 2)
        payTypeChoice->Delete(2);
    for (const std::string& dept : db.results)
        payTypeChoice->Append(fromStore(dept));
    const int again = payTypeChoice->FindString(chosen, true);
    payTypeChoice->SetSelection(again == wxNOT_FOUND ? 0 : again);
    // If the chosen department no longer exists, the choice falls back to "All Employees".
    // SetSelection raises no event, so the handler is called directly to bring the employee fields
    // into line.
    if (again == wxNOT_FOUND) {
        wxCommandEvent changed(wxEVT_CHOICE, ID_PAYTYPECHOICE);
        payTypeChoiceSelected(changed);
    }
}

void OstrelAdminFrm::payViewHolidaysButtonClick(wxCommandEvent&)
{
    HolidayViewDlg holidays(nullptr, 1, "", wxDefaultPosition, wxDefaultSize, ownDialogStyle);
    holidays.ShowModal();
}

void OstrelAdminFrm::payEmpVerifyButtonClick(wxCommandEvent&)
{
    const wxString id = payIDField->GetValue();
    SQLiteDB db(store::programStore());
    db.getStaffInfo(toStore(id));
    // A found employee gives at least three cells, with the name in cell 1 and the department in
    // cell 2. Both are only shown for checking: the report reads the ID field itself and does not
    // need Verify to have been pressed.
    if (db.results.size() >= 3) {
        payDeptField->SetValue(fromStore(db.results[2]));
        payNameField->SetValue(fromStore(db.results[1]));
        return;
    }
    // A store that cannot be read is not an unknown ID.
    if (db.resultCode != 0)
        showError(this, fromStore(admintext::notDoneMessage("Staff ID " + toStore(id) + " was not looked up", db.resultCode)));
    else
        wxMessageBox("Staff ID:" + id + "\nNot Found", "Info", wxOK | wxICON_INFORMATION, this);
    // Reached when nobody was found or the store failed; clearing keeps the last employee's name
    // from standing next to another ID.
    payDeptField->Clear();
    payNameField->Clear();
}

void OstrelAdminFrm::paySinReportButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    std::optional<wxBusyCursor> busy(std::in_place);
    const wxString who = payTypeChoice->GetStringSelection();
    // Department, rounding and the holiday setting are stored in db and are not arguments of
    // calculatePay, so they must be set on this object before the calculation.
    db.setCalPayDept(toStore(who));
    db.setCalPayRounding(toStore(payDecPlaceChoice->GetStringSelection()));
    db.setCalPayOTHoli(payOTHoliChoice->GetSelection() == 0);

    const std::string from = toStore(payFromDate->GetValue().FormatISODate());
    const std::string to = toStore(payToDate->GetValue().FormatISODate());
    // Tells payNumber whether the machine's locale writes decimals with a comma, so that a typed
    // number can be read accordingly.
    const bool localeComma = wxNumberFormatter::GetDecimalSeparator() == ',';
    std::string numbers[3];
    const std::pair<wxTextCtrl*, const char*> fields[3] = {{payRegHourField, "Regular Pay / Hour"},
                                                           {payOTHourField, "OT Pay / Hour"},
                                                           {payRegWorkHourField, "Regular Working Hours"}};
    // The fields are checked in the order listed and the first bad one stops the report: it is
    // named in the box and gets the focus. Nothing is calculated until all three are good. The
    // results go into numbers in the same order, which the three references below rely on.
    for (int i = 0; i < 3; ++i) {
        const std::string typed = toStore(fields[i].first->GetValue());
        const std::optional<std::string> number = admintext::payNumber(typed, localeComma);
        if (!number) {
            busy.reset();
            // An empty report would pass for a period without work.
            showError(this, fromStore(admintext::notANumberMessage(fields[i].second, typed)));
            fields[i].first->SetFocus();
            return;
        }
        numbers[i] = *number;
    }
    const std::string& regRate = numbers[0];
    const std::string& otRate = numbers[1];
    const std::string& regHours = numbers[2];
    // The form with an ID computes one employee. The other has no such argument and works from
    // what setCalPayDept was given, be it "All Employees" or a department's name.
    if (who == "Specify Employee")
        db.calculatePay(toStore(payIDField->GetValue()), from, to, regRate, otRate, regHours);
    else
        db.calculatePay(from, to, regRate, otRate, regHours);
    busy.reset();
    // An empty report would pass for a period without work.
    if (db.resultCode != 0) {
        showError(this, fromStore(admintext::payrollNotComputedMessage(db.resultCode)));
        return;
    }

    PrintViewDlg report(nullptr, 1, "Print/Export", wxDefaultPosition, wxDefaultSize, ownDialogStyle);
    // The rows must be in place before refreshPrintList, which builds the list from them; the
    // remaining values are set before ShowModal puts the dialog on the screen.
    report.payRows = db.results;
    report.refreshPrintList();
    // The report gets the rates as they were typed, while the calculation used the converted
    // numbers.
    report.regRate = payRegHourField->GetValue();
    report.otRate = payOTHourField->GetValue();
    report.otHoli = payOTHoliChoice->GetStringSelection();
    // Made from the same two dates as the calculation, so the heading cannot name another period
    // than the figures cover.
    report.period = fromStore(printheading::dateRange(from, to));
    report.ShowModal();
}
