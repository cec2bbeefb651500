#pragma once

#include "ui/htmlprint.h"

#include <wx/frame.h>
#include <wx/string.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace payroll {
class TimeZone;
}

class ChmHelpController;
class KioskWorker;
namespace kiosktext {
struct PunchReport;
}
class KioskFront;
class wxBookCtrlEvent;
class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxGrid;
class wxNotebook;
class wxPanel;
class wxRadioBox;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxTimer;
class wxTimerEvent;

/// The kiosk's main window: the punch page, the Logs page and the System page.
/// It closes only when the administrator password is given.
class OstrelFrm : public wxFrame
{
public:
    OstrelFrm(wxWindow* parent, wxWindowID id = 1, const wxString& title = "Ostrel",
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX
                           | wxRESIZE_BORDER);
    virtual ~OstrelFrm();

    /// Replaces html with the table document of the grid's labels and cells.
    bool BuildHTML(wxString& html, wxGrid* grid);

    /// Showing the window puts the keys in the ID field at once.
    bool Show(bool show = true) override;

    /// How long the kiosk waits without a key or click before it goes back to punching; tests shorten it.
    void setIdleReturnDelay(int milliseconds);
    /// The clock the idle wait is measured by; tests move their own.
    void setIdleClock(std::function<std::chrono::steady_clock::time_point()> clock);

    /// How long a punch's result stays on the punch page before it is emptied for the next person.
    void setResultClearDelay(int milliseconds);

    /// True while a scan has been sent to the store and its result has not come back.
    bool punchWaiting() const { return punchesWaiting > 0; }
    /// True while anything asked of the store (a scan, a Logs search, the departments) has not come back.
    bool storeWaiting() const { return punchesWaiting > 0 || readsWaiting > 0; }

    /// The thread that does the store's work, in the order it was asked for.
    KioskWorker& storeWorker() { return *worker; }
    /// At the levels that hide the taskbar the window holds the front: above everything, never minimised, a
    /// plain backdrop behind it, the keys taken back from other programs.
    void holdFront(bool held);
    KioskFront& front() { return *front_; }

    void OstrelFrmClose(wxCloseEvent& event);
    void mainNotebookPageChanged(wxBookCtrlEvent& event);
    void clockTimerTimer(wxTimerEvent& event);
    void idleTimerTimer(wxTimerEvent& event);
    void resultTimerTimer(wxTimerEvent& event);
    void idFieldEnter(wxCommandEvent& event);
    void clearButtonClick(wxCommandEvent& event);
    void logsSearchByChoiceSelected(wxCommandEvent& event);
    void logsViewButtonClick(wxCommandEvent& event);
    void logsPrintButtonClick(wxCommandEvent& event);
    void logsClearButtonClick(wxCommandEvent& event);
    void sysShutdownButtonClick(wxCommandEvent& event);
    void sysPolicyButtonClick(wxCommandEvent& event);
    void sysHelpButtonClick(wxCommandEvent& event);
    void sysAboutButtonClick(wxCommandEvent& event);

    wxNotebook* mainNotebook = nullptr;

    // Punch page.
    wxPanel* punchPage = nullptr;
    wxPanel* punchPanel = nullptr;
    wxStaticBox* punchBox = nullptr;
    wxStaticBox* detailsBox = nullptr;
    wxTextCtrl* idField = nullptr;
    wxStaticText* idLabel = nullptr;
    wxTextCtrl* nameField = nullptr;
    wxTextCtrl* deptField = nullptr;
    wxStaticText* deptLabel = nullptr;
    wxStaticBox* dateTimeBox = nullptr;
    wxTextCtrl* dateInField = nullptr;
    wxTextCtrl* timeInField = nullptr;
    wxStaticText* dateInLabel = nullptr;
    wxStaticText* timeInLabel = nullptr;
    wxStaticText* dateOutLabel = nullptr;
    wxTextCtrl* dateOutField = nullptr;
    wxStaticText* timeOutLabel = nullptr;
    wxTextCtrl* timeOutField = nullptr;
    wxStaticText* nameLabel = nullptr;
    wxStaticBox* statusBox = nullptr;
    wxStaticText* statusText = nullptr;
    wxStaticText* noteText = nullptr; // a short line under the status: a repeat, the ID read, a kept scan
    wxButton* clearButton = nullptr;
    wxStaticBox* clockBox = nullptr;
    wxStaticText* clockLabel = nullptr;

    // Logs page.
    wxPanel* logsPage = nullptr;
    wxPanel* logsPanel = nullptr;
    wxStaticBox* logsFrameBox = nullptr;
    wxStaticBox* logsSearchBox = nullptr;
    wxTextCtrl* logsIDField = nullptr;
    wxStaticText* logsIDLabel = nullptr;
    wxDatePickerCtrl* logsFromDate = nullptr;
    wxDatePickerCtrl* logsToDate = nullptr;
    wxStaticBox* logsResultsBox = nullptr;
    wxGrid* logsGrid = nullptr;
    wxButton* logsPrintButton = nullptr;
    wxButton* logsViewButton = nullptr;
    wxButton* logsClearButton = nullptr;
    wxRadioBox* logsDateRadioBox = nullptr;
    wxStaticText* logsFromStaticText = nullptr;
    wxStaticText* logsToStaticText = nullptr;
    wxChoice* logsSearchByChoice = nullptr;
    wxStaticText* logsSearchByLabel = nullptr;

    // System page.
    wxPanel* sysPage = nullptr;
    wxPanel* sysPanel = nullptr;
    wxStaticBox* sysCommandsBox = nullptr;
    wxButton* sysShutdownButton = nullptr;
    wxButton* sysHelpButton = nullptr;
    wxButton* sysAboutButton = nullptr;
    wxButton* sysPolicyButton = nullptr;

    std::unique_ptr<wxTimer> clockTimer;
    std::unique_ptr<wxTimer> idleTimer;
    std::unique_ptr<wxTimer> resultTimer;
    int logsRowCount = 0;
    std::unique_ptr<HtmlPrinter> logsPrinter;
    wxString logsListed; // the search whose rows the list shows, printed above them; empty when none
    std::unique_ptr<ChmHelpController> help;
    wxString helpPath;
    wxWindow* helpFrame = nullptr; // the viewer whose closing hands the keys back; compared, never used

    enum
    {
        ID_CLOCKTIMER = 1002,
        ID_MAINNOTEBOOK = 1003,

        ID_PUNCHPAGE = 1004,
        ID_PUNCHPANEL = 1005,
        ID_PUNCHBOX = 1006,
        ID_DETAILSBOX = 1007,
        ID_IDFIELD = 1008,
        ID_IDLABEL = 1009,
        ID_NAMEFIELD = 1010,
        ID_DEPTFIELD = 1011,
        ID_DEPTLABEL = 1012,
        ID_DATETIMEBOX = 1013,
        ID_DATEINFIELD = 1014,
        ID_TIMEINFIELD = 1015,
        ID_DATEINLABEL = 1016,
        ID_TIMEINLABEL = 1017,
        ID_DATEOUTLABEL = 1018,
        ID_DATEOUTFIELD = 1019,
        ID_TIMEOUTLABEL = 1020,
        ID_TIMEOUTFIELD = 1021,
        ID_NAMELABEL = 1022,
        ID_STATUSBOX = 1023,
        ID_STATUSTEXT = 1024,
        ID_CLEARBUTTON = 1025,
        ID_CLOCKBOX = 1026,
        ID_CLOCKLABEL = 1027,
        ID_IDLETIMER = 1028,
        ID_NOTETEXT = 1029,
        ID_RESULTTIMER = 1030,

        ID_LOGSPAGE = 1072,
        ID_LOGSPANEL = 1096,
        ID_LOGSFRAMEBOX = 1100,
        ID_LOGSSEARCHBOX = 1117,
        ID_LOGSIDFIELD = 1118,
        ID_LOGSIDLABEL = 1119,
        ID_LOGSFROMDATE = 1121,
        ID_LOGSTODATE = 1122,
        ID_LOGSRESULTSBOX = 1123,
        ID_LOGSGRID = 1124,
        ID_LOGSPRINTBUTTON = 1125,
        ID_LOGSVIEWBUTTON = 1126,
        ID_LOGSCLEARBUTTON = 1127,
        ID_LOGSDATERADIOBOX = 1130,
        ID_LOGSFROMSTATICTEXT = 1131,
        ID_LOGSTOSTATICTEXT = 1132,
        ID_SYSPAGE = 1133,
        ID_SYSPANEL = 1139,
        ID_SYSCOMMANDSBOX = 1140,
        ID_SYSSHUTDOWNBUTTON = 1141,
        ID_SYSHELPBUTTON = 1142,
        ID_SYSABOUTBUTTON = 1143,
        ID_SYSPOLICYBUTTON = 1196,
        ID_LOGSSEARCHBYCHOICE = 1200,
        ID_LOGSSEARCHBYLABEL = 1201,
    };

private:
    class ActivityWatch;

    /// The store's time zone, which the clock shows, as it was when the window opened; null when unknown.
    std::shared_ptr<const payroll::TimeZone> storeZone;

    void CreateGUIControls();
    void SetTabOrder();
    /// The Logs page as it is before any search: labelled empty grid, today's dates, the departments.
    void initLogsPage();
    /// Reads the departments of the Logs page's list again, keeping the entry chosen when it is still there;
    /// a store that cannot be read keeps the list as it was.
    void refreshLogsDepartments();
    /// Empties every cell and shrinks the grid back to one row.
    void resetLogsGrid();
    /// Shows the punch page with the keys going to the ID field, where a badge reader types.
    void focusIdField();
    /// Empties the Logs page's list and ID field, as its Clear does.
    void clearLogsPage();
    /// The search the Logs page's controls describe now, as the printed list names it.
    wxString logsSearchText() const;
    /// A key or click anywhere in the kiosk, or a dialog closed: the idle wait starts again.
    void noteActivity();
    /// Called on the store's thread: hands an answer to the window thread, which runs it soon.
    void deliver(std::function<void()> answer);
    /// Runs the answers the store's thread has handed over, in order.
    void takeAnswers();
    /// Shows what came of a scan, and empties the page again after a while.
    void showPunch(const kiosktext::PunchReport& report);
    /// Shows the rows a Logs search found, for the search described by listed.
    void showLogs(const std::vector<std::vector<std::string>>& rows, const wxString& listed);
    /// Empties the punch page's details, status and note.
    void clearPunchPage();
    /// Asks for the administrator password and checks it on the store's thread, the page showing it is
    /// working meanwhile; then runs accepted with the stored policy level (read only when readLevel), or says
    /// "Incorrect Password". The window answers keys and clicks all the while.
    void checkAdminPassword(const wxString& message, const wxString& caption, bool readLevel,
                            std::function<void(int level)> accepted);
    /// Opens the policy dialog on the stored level and stores the chosen one on the store's thread.
    void choosePolicyLevel(int stored);

    int idleReturnMs;
    std::function<std::chrono::steady_clock::time_point()> idleClock;
    std::chrono::steady_clock::time_point lastActivity;
    int resultClearMs;
    int punchesWaiting = 0;
    int readsWaiting = 0;
    bool passwordWaiting = false; // a typed password is being checked: no second prompt meanwhile
    std::mutex inboxMutex;
    std::deque<std::function<void()>> inbox; // answers from the store's thread, not yet shown
    std::unique_ptr<KioskWorker> worker;     // after the inbox: it ends before the inbox goes
    std::unique_ptr<ActivityWatch> activityWatch;
    std::unique_ptr<KioskFront> front_;
    wxSize logsListSize; // the list's fixed size after a View, set where the controls are made

    wxDECLARE_EVENT_TABLE();
};
