#pragma once

#include "admin/admintext.h"
#include "ui/framepieces.h"

#include <wx/frame.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CorrectionsPage;
class SQLiteDB;

class wxBookCtrlEvent;
class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxFileDialog;
class wxGrid;
class wxMenuBar;
class wxNotebook;
class wxPanel;
class wxRadioBox;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

/// The administration console's main window: the Search, Add Staff and Payroll pages and the menus.
/// It opens only after the administrator password; otherwise it destroys itself at once.
class OstrelAdminFrm : public wxFrame
{
public:
    OstrelAdminFrm(wxWindow* parent, wxWindowID id = 1, const wxString& title = "OstrelAdmin",
                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX
                                | wxRESIZE_BORDER);
    virtual ~OstrelAdminFrm();

    void OstrelAdminFrmClose(wxCloseEvent& event);
    void menu_exit(wxCommandEvent& event);
    void ostrelaHelp(wxCommandEvent& event);
    void aboutMenu(wxCommandEvent& event);

    // File menu.
    void WxopenClick(wxCommandEvent& event);
    void importHoliMenu(wxCommandEvent& event);
    void exportList(wxCommandEvent& event);
    void delAllHoliMenu(wxCommandEvent& event);
    void WxopenClick1(wxCommandEvent& event);

    // Maintenance menu.
    void clearLogs(wxCommandEvent& event);
    void resetTiming(wxCommandEvent& event);
    void resetStaffTimeIO(wxCommandEvent& event);
    void setAdminPWClick(wxCommandEvent& event);
    void setSysPolicyClick(wxCommandEvent& event);

    // Search and Add Staff pages.
    void addStaffButtonClick(wxCommandEvent& event);
    void addClearButtonClick(wxCommandEvent& event);
    void searchButtonClick(wxCommandEvent& event);
    void searchUpdateButtonClick(wxCommandEvent& event);
    void searchDeleteButtonClick(wxCommandEvent& event);
    void searchClearButtonClick(wxCommandEvent& event);
    void searchdateIORadioBoxClick(wxCommandEvent& event);

    // Payroll page.
    void payTypeChoiceSelected(wxCommandEvent& event);
    void payViewHolidaysButtonClick(wxCommandEvent& event);
    void payEmpVerifyButtonClick(wxCommandEvent& event);
    void paySinReportButtonClick(wxCommandEvent& event);
    void payExplainButtonClick(wxCommandEvent& event);
    void mainNotebookPageChanged(wxBookCtrlEvent& event);

    wxNotebook* mainNotebook = nullptr;
    wxMenuBar* mainMenuBar = nullptr;
    wxFileDialog* csvOpenDialog = nullptr;    // only while it asks
    wxFileDialog* exportSaveDialog = nullptr; // only while it asks
    int searchRowCount = 0;
    /// The fourth page: forgotten sign-outs, who is in, and corrections of punches with their log.
    CorrectionsPage* correctionsPage = nullptr;

    // Search page.
    wxPanel* searchPage = nullptr;
    wxPanel* searchPanel = nullptr;
    wxStaticBox* searchOuterBox = nullptr;
    wxStaticBox* searchFieldsBox = nullptr;
    wxStaticBox* searchResultsBox = nullptr;
    wxTextCtrl* searchIDField = nullptr;
    wxTextCtrl* searchDeptField = nullptr;
    wxStaticText* searchIDLabel = nullptr;
    wxStaticText* searchDeptLabel = nullptr;
    wxDatePickerCtrl* searchFromDate = nullptr;
    wxStaticText* searchFromLabel = nullptr;
    wxStaticText* searchToLabel = nullptr;
    wxDatePickerCtrl* searchToDate = nullptr;
    wxRadioBox* searchdateIORadioBox = nullptr;
    wxGrid* searchResultsGrid = nullptr;
    wxButton* searchUpdateButton = nullptr;
    wxButton* searchDeleteButton = nullptr;
    wxButton* searchButton = nullptr;
    wxButton* searchClearButton = nullptr;

    // Add Staff page.
    wxPanel* addPage = nullptr;
    wxPanel* addPanel = nullptr;
    wxStaticBox* addOuterBox = nullptr;
    wxStaticBox* addDetailsBox = nullptr;
    wxTextCtrl* addNameField = nullptr;
    wxStaticText* addNameLabel = nullptr;
    wxTextCtrl* addIDField = nullptr;
    wxTextCtrl* addDeptField = nullptr;
    wxStaticText* addIDLabel = nullptr;
    wxStaticText* addDeptLabel = nullptr;
    wxButton* addStaffButton = nullptr;
    wxButton* addClearButton = nullptr;

    // Payroll page.
    wxPanel* payPage = nullptr;
    wxPanel* payPanel = nullptr;
    wxStaticBox* payOuterBox = nullptr;
    wxStaticBox* payEmployeeBox = nullptr;
    wxStaticText* payIDLabel = nullptr;
    wxStaticBox* payDateBox = nullptr;
    wxTextCtrl* payIDField = nullptr;
    wxDatePickerCtrl* payFromDate = nullptr;
    wxDatePickerCtrl* payToDate = nullptr;
    wxStaticText* payFromLabel = nullptr;
    wxStaticText* payToLabel = nullptr;
    wxStaticText* payNameLabel = nullptr;
    wxTextCtrl* payNameField = nullptr;
    wxStaticText* payDeptLabel = nullptr;
    wxTextCtrl* payDeptField = nullptr;
    wxStaticBox* payRatesBox = nullptr;
    wxStaticText* payRoundLabel = nullptr;
    wxButton* paySinReportButton = nullptr;
    wxButton* payEmpVerifyButton = nullptr;
    wxStaticText* payRegHourLabel = nullptr;
    wxTextCtrl* payRegHourField = nullptr;
    wxStaticText* payOTHourLabel = nullptr;
    wxTextCtrl* payOTHourField = nullptr;
    wxStaticBox* payHoursBox = nullptr;
    wxStaticText* payRegWorkHourLabel = nullptr;
    wxTextCtrl* payRegWorkHourField = nullptr;
    wxButton* payViewHolidaysButton = nullptr;
    wxStaticText* payOTPayHoliLabel = nullptr;
    wxChoice* payOTHoliChoice = nullptr;
    wxChoice* payDecPlaceChoice = nullptr;
    wxChoice* payTypeChoice = nullptr;
    wxStaticText* payTypeLabel1 = nullptr;
    wxButton* payExplainButton = nullptr;
    /// Whether Export List writes a header row first; the check box beside its save question keeps it.
    bool exportHeader = false;

    enum
    {
        ID_OSTRELADMINFRM = 1,

        ID_MNU_IMPORTLIST = 1002,
        ID_MNU_MASSDELETE = 1077,
        ID_MNU_CLEARLOGS = 1078,
        ID_MNU_RESETALLTIMINGS = 1079,
        ID_MNU_EXIT = 1080,
        ID_MNU_RESETSTAFFTIMINGS = 1081,
        ID_MNU_EXPORTLIST = 1083,
        ID_MNU_ABOUT = 1145,
        ID_MNU_SETSYSTEMPOLICY = 1146,
        ID_MNU_SETADMINPASSWORD = 1147,
        ID_MNU_HELP = 1148,
        ID_MNU_IMPORTHOLIDAYSLIST = 1149,
        ID_MNU_DELETEALLHOLIDAYS = 1150,

        ID_MAINNOTEBOOK = 1038,
        ID_SEARCHPAGE = 1039,
        ID_SEARCHPANEL = 1042,
        ID_SEARCHOUTERBOX = 1043,
        ID_ADDPAGE = 1047,
        ID_ADDPANEL = 1049,
        ID_ADDOUTERBOX = 1050,
        ID_ADDDETAILSBOX = 1051,
        ID_ADDNAMEFIELD = 1052,
        ID_ADDNAMELABEL = 1053,
        ID_ADDIDFIELD = 1054,
        ID_ADDDEPTFIELD = 1055,
        ID_ADDIDLABEL = 1056,
        ID_ADDDEPTLABEL = 1057,
        ID_ADDSTAFFBUTTON = 1058,
        ID_ADDCLEARBUTTON = 1059,
        ID_SEARCHFIELDSBOX = 1060,
        ID_SEARCHRESULTSBOX = 1061,
        ID_SEARCHIDFIELD = 1062,
        ID_SEARCHDEPTFIELD = 1063,
        ID_SEARCHIDLABEL = 1064,
        ID_SEARCHDEPTLABEL = 1065,
        ID_SEARCHFROMDATE = 1066,
        ID_SEARCHFROMLABEL = 1067,
        ID_SEARCHTOLABEL = 1068,
        ID_SEARCHTODATE = 1069,
        ID_SEARCHDATEIORADIOBOX = 1070,
        ID_SEARCHRESULTSGRID = 1071,
        ID_SEARCHUPDATEBUTTON = 1072,
        ID_SEARCHDELETEBUTTON = 1073,
        ID_SEARCHBUTTON = 1074,
        ID_SEARCHCLEARBUTTON = 1075,

        ID_PAYPAGE = 1084,
        ID_PAYPANEL = 1086,
        ID_PAYOUTERBOX = 1087,
        ID_PAYEMPLOYEEBOX = 1090,
        ID_PAYIDLABEL = 1093,
        ID_PAYDATEBOX = 1094,
        ID_PAYIDFIELD = 1095,
        ID_PAYFROMDATE = 1096,
        ID_PAYTODATE = 1097,
        ID_PAYFROMLABEL = 1098,
        ID_PAYTOLABEL = 1099,
        ID_PAYNAMELABEL = 1101,
        ID_PAYNAMEFIELD = 1102,
        ID_PAYDEPTLABEL = 1103,
        ID_PAYDEPTFIELD = 1104,
        ID_PAYRATESBOX = 1106,
        ID_PAYROUNDLABEL = 1107,
        ID_PAYSINREPORTBUTTON = 1113,
        ID_PAYEMPVERIFYBUTTON = 1115,
        ID_PAYREGHOURLABEL = 1116,
        ID_PAYREGHOURFIELD = 1117,
        ID_PAYOTHOURLABEL = 1118,
        ID_PAYOTHOURFIELD = 1119,
        ID_PAYHOURSBOX = 1128,
        ID_PAYREGWORKHOURLABEL = 1134,
        ID_PAYREGWORKHOURFIELD = 1135,
        ID_PAYVIEWHOLIDAYSBUTTON = 1137,
        ID_PAYOTPAYHOLILABEL = 1139,
        ID_PAYOTHOLICHOICE = 1140,
        ID_PAYDECPLACECHOICE = 1141,
        ID_PAYTYPECHOICE = 1142,
        ID_PAYTYPELABEL1 = 1143,
        ID_PAYEXPLAINBUTTON = 1160,
    };

private:
    void CreateGUIControls();
    void createSearchControls();
    void createAddStaffControls();
    void createPayrollControls();
    wxMenuBar* createMenuBar();
    void SetTabOrder();
    /// Asks once for the administrator password; a refusal or Cancel destroys the window.
    void passwordGate();
    /// Says in the status text when this machine's time zone is not the store's, or the store took it.
    void showZoneNotice();
    /// Labels and sizes of the results table as the Search page starts.
    void prepareResultsGrid();
    /// Empties the results table down to its one remaining row.
    void emptyResultsGrid();
    /// Fills the results table from the store's result grid, cellsPerRow cells a row.
    void fillResultsGrid(const std::vector<std::string>& cells, std::size_t cellsPerRow);
    /// Shows an error box, caption "Error", over this window.
    /// Asks a Yes/No question, caption "WARNING"; true for Yes.
    bool confirmWarning(const wxString& text);
    /// After a "WARNING" question answered Yes, runs one store command; a failure is said as what was
    /// not done, with the store's reason.
    void runConfirmed(const wxString& question, const std::function<void(SQLiteDB&)>& command,
                      const std::string& notDone);
    /// Reads the departments into the Payroll page's choice again, keeping the entry chosen when it is still there.
    void refreshPayDepartments();
    /// Shows the CSV open dialog; the chosen path, or empty when cancelled.
    wxString chooseCsvFile(bool traced);
    using ListCommand = std::function<void(SQLiteDB&, const std::vector<std::string>&)>;
    /// A list command of the File menu: the chosen CSV file, read under a busy cursor, goes to run when
    /// its layout code is layout, or is refused as "Wrong File Type"; its sound rows go to the store, and
    /// the rows refused, by the file or by the store, are said after the walk. The file's layout code, or
    /// nothing when no file was chosen.
    std::optional<int> runListFile(bool traced, int layout, admintext::MassCommand command, const ListCommand& run);

    GridCellSizes resultsCellSizes{};
    wxSize resultsListSize; // the table's fixed size after a search

    wxDECLARE_EVENT_TABLE();
};
