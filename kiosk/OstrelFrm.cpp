/*
 * Runs the kiosk's main window: a punch page that takes badge scans, a page for searching and
 * printing logs, and a page of program commands guarded by the admin password. After start-up,
 * slow store work goes to the worker, whose callbacks queue closures through deliver; takeAnswers
 * runs them on the window's thread, so controls are touched only there. Counters record how many
 * punches and reads are still out, and the status line and result timer depend on the punch count.
 * Separate timers drive the clock, wipe a shown result and bring an idle kiosk back to the ID
 * field. The worker must end before the rest of the window is torn down.
 */
#include "kiosk/OstrelFrm.h"
#include "kiosk/kioskfront.h"

#include "dialogs/aboutDlg.h"
#include "dialogs/adminpass.h"
#include "help/chmhelp.h"
#include "store/db.h"
#include "store/store_conf.h"
#include "store/connection.h"
#include "store/store_zone.h"
#include "domain/timezone.h"
#include "ui/fitlabels.h"
#include "ui/framepieces.h"
#include "ui/gridhtml.h"
#include "ui/gridrows.h"
#include "kiosk/kioskabout.h"
#include "kiosk/kiosktext.h"
#include "kiosk/punchlayout.h"
#include "kiosk/kioskworker.h"
#include "kiosk/punchjournal.h"
#include "domain/printheading.h"
#include "ui/storetext.h"
#include "dialogs/sysPolicyDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/htmprint.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/OstrelFrm.xpm"

namespace {

wxFont sansFont()
{
    return swissFont(8, wxFONTWEIGHT_NORMAL, "Microsoft Sans Serif");
}

wxFont labelFont()
{
    return swissFont(10, wxFONTWEIGHT_NORMAL, "Arial Black");
}

wxFont boxFont()
{
    return swissFont(11, wxFONTWEIGHT_BOLD, "Arial Black");
}

wxColour colourOf(const kiosktext::Rgb& rgb)
{
    return wxColour(rgb.red, rgb.green, rgb.blue);
}

// The date and time fields share their colours with the statuses, so a punch in and a punch out
// look the same in both places.
const wxColour punchInColour = colourOf(kiosktext::signedInColour);
const wxColour punchOutColour = colourOf(kiosktext::signedOutColour);

// After this long without a key or click the kiosk is ready for the next badge again.
constexpr int idleReturnDefaultMs = 30000;

// How long a punch's result stays for the person who scanned; OSTREL_RESULT_SECONDS sets another.
int resultClearDefaultMs()
{
    // An unset variable or text that is not a number gives 0 and so the default. "25" gives 25000
    // ms, while "7200" is over the hour allowed and falls back to 10000 ms; it is not cut down to
    // 3600 seconds.
    const char* seconds = std::getenv("OSTREL_RESULT_SECONDS");
    const int chosen = seconds != nullptr ? std::atoi(seconds) : 0;
    return (chosen > 0 && chosen <= 3600 ? chosen : 10) * 1000;
}

/// Shows a status at its size, or, where fitted, just small enough to stay on one line.
void showStatus(wxStaticText& statusLine, const kiosktext::Status& status)
{
    const wxString text = fromStore(status.text);
    wxFont font = swissFont(status.points, wxFONTWEIGHT_BOLD, "Arial Black");
    if (status.fitted) {
        // The room is the label's own fixed size: the status label is made with
        // wxST_NO_AUTORESIZE, so it does not grow or shrink with the text being measured.
        const wxSize room = statusLine.GetClientSize();
        int width = 0, height = 0;
        statusLine.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        // Shrinks a point at a time until the text fits both ways. The loop stops at 8 points even
        // when the text is still too wide, so a very long status stays readable in size but may be
        // cut off.
        while ((width > room.x || height > room.y) && font.GetPointSize() > 8) {
            font.SetPointSize(font.GetPointSize() - 1);
            statusLine.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        }
    }
    statusLine.SetFont(font);
    statusLine.SetForegroundColour(colourOf(status.colour));
    statusLine.SetLabel(text);
}

}

/// Sees every key and click in the program and every modal dialog it opens, for the idle return.
class OstrelFrm::ActivityWatch : public wxEventFilter, public wxModalDialogHook
{
public:
    explicit ActivityWatch(OstrelFrm& frame) : frame_(frame)
    {
        // Both registrations are program-wide, not tied to this window: the filter sees events for
        // dialogs and the help viewer too. The object must therefore not outlive the frame it
        // reports to.
        wxEvtHandler::AddFilter(this);
        Register();
    }

    // Only the event filter needs removing by hand; the wxModalDialogHook base unregisters itself
    // in its own destructor.
    ~ActivityWatch() override { wxEvtHandler::RemoveFilter(this); }

    // Tells idleTimerTimer whether to put off the return. Entries whose dialog has been destroyed
    // have turned null and do not count, so a missed Exit cannot block the idle return for good.
    bool modalOpen() const
    {
        return std::any_of(open_.begin(), open_.end(),
                           [](const wxWeakRef<wxDialog>& d) { return d.get() != nullptr; });
    }

    int FilterEvent(wxEvent& event) override
    {
        // Only presses and the wheel count as activity. Mouse movement does not, so a knocked
        // mouse does not put off the return.
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN
            || type == wxEVT_MIDDLE_DOWN || type == wxEVT_AUX1_DOWN || type == wxEVT_AUX2_DOWN
            || type == wxEVT_MOUSEWHEEL)
            frame_.noteActivity();
        // Event_Skip lets the event go on to its normal handlers; any other result would end its
        // processing here and the key or click would be lost.
        return Event_Skip;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        // Weak, so a dialog that a later hook answered without showing it does not count once it is gone.
        forget([](wxDialog* d) { return d == nullptr; });
        open_.emplace_back(dialog);
        // wxID_NONE tells the toolkit to show the dialog as usual. Another value would be taken as
        // the dialog's answer and it would not appear.
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        forget([dialog](wxDialog* d) { return d == dialog; });
        // Closing a dialog counts as activity, so the person gets a full wait afterwards, however
        // long the dialog was open.
        frame_.noteActivity();
    }

private:
    // Drops the entries whose dialog pointer, null once the dialog is gone, meets the given test.
    // Enter uses it to sweep out dead entries and Exit to take out one dialog.
    template <class Which>
    void forget(Which which)
    {
        open_.erase(std::remove_if(open_.begin(), open_.end(),
                                   [&](const wxWeakRef<wxDialog>& d) { return which(d.get()); }),
                    open_.end());
    }

    OstrelFrm& frame_;
    std::vector<wxWeakRef<wxDialog>> open_;
};

// Ties control and timer ids to their handlers. The ids must match those given in
// CreateGUIControls. The three timers share one event type and are told apart by id alone.
wxBEGIN_EVENT_TABLE(OstrelFrm, wxFrame)
    EVT_CLOSE(OstrelFrm::OstrelFrmClose)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_MAINNOTEBOOK, OstrelFrm::mainNotebookPageChanged)
    EVT_TIMER(ID_CLOCKTIMER, OstrelFrm::clockTimerTimer)
    EVT_TIMER(ID_IDLETIMER, OstrelFrm::idleTimerTimer)
    EVT_TIMER(ID_RESULTTIMER, OstrelFrm::resultTimerTimer)
    EVT_BUTTON(ID_SYSPOLICYBUTTON, OstrelFrm::sysPolicyButtonClick)
    EVT_BUTTON(ID_SYSABOUTBUTTON, OstrelFrm::sysAboutButtonClick)
    EVT_BUTTON(ID_SYSHELPBUTTON, OstrelFrm::sysHelpButtonClick)
    EVT_BUTTON(ID_SYSSHUTDOWNBUTTON, OstrelFrm::sysShutdownButtonClick)
    EVT_CHOICE(ID_LOGSSEARCHBYCHOICE, OstrelFrm::logsSearchByChoiceSelected)
    EVT_BUTTON(ID_LOGSCLEARBUTTON, OstrelFrm::logsClearButtonClick)
    EVT_BUTTON(ID_LOGSVIEWBUTTON, OstrelFrm::logsViewButtonClick)
    EVT_BUTTON(ID_LOGSPRINTBUTTON, OstrelFrm::logsPrintButtonClick)
    EVT_BUTTON(ID_CLEARBUTTON, OstrelFrm::clearButtonClick)
    EVT_TEXT_ENTER(ID_IDFIELD, OstrelFrm::idFieldEnter)
wxEND_EVENT_TABLE()

OstrelFrm::OstrelFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style), idleReturnMs(idleReturnDefaultMs),
      idleClock([] { return std::chrono::steady_clock::now(); }),
      resultClearMs(resultClearDefaultMs()),
      worker(std::make_unique<KioskWorker>(store::programStore(), punchjournal::journalFileName))
{
    // The order matters: the controls must exist before the tab order and the logs page use them,
    // and the timers made here must exist before the activity watch can report a key. The worker
    // is already made in the initializer list, because initLogsPage sends it its first read.
    CreateGUIControls();
    SetTabOrder();
    initLogsPage();
    activityWatch = std::make_unique<ActivityWatch>(*this);
    front_ = std::make_unique<KioskFront>(*this);
    // The clock shows the wall clock the punches are stamped by, not this PC's own zone's.
    store::Connection connection(store::programStore());
    std::string zoneName;
    // A zone that could not be read is dropped, and clockTimerTimer then falls back to this PC's
    // local zone.
    if (connection.isOpen() && store::workplaceZone(connection, zoneName, storeZone) != 0)
        storeZone.reset();
}

OstrelFrm::~OstrelFrm()
{
    // The worker posts to this window: it ends before anything of the window goes.
    worker.reset();
    // Takes the filter away before the timers are stopped, so no key or click seen during the
    // teardown can call noteActivity and start the idle timer again.
    activityWatch.reset();
    if (resultTimer)
        resultTimer->Stop();
    front_.reset();
    if (clockTimer)
        clockTimer->Stop();
    if (idleTimer)
        idleTimer->Stop();
}

// Builds the window once, page by page, at fixed positions; those of the punch page come from
// punchlayout. The punch page must stay the first page, because focusIdField, resultTimerTimer and
// mainNotebookPageChanged all refer to it as page 0.
void OstrelFrm::CreateGUIControls()
{
    // A grid of one cell gives its whole area to the notebook, which therefore follows the
    // window's size.
    wxGridSizer* frameSizer = new wxGridSizer(1, 1, 0, 0);
    SetSizer(frameSizer);
    SetAutoLayout(true);

    mainNotebook = new wxNotebook(this, ID_MAINNOTEBOOK, wxPoint(0, 0), wxSize(600, 455), wxNB_DEFAULT,
                                  "mainNotebook");
    mainNotebook->SetFont(sansFont());
    frameSizer->Add(mainNotebook, 0, wxEXPAND | wxALL, 5);

    const wxRect pageArea(4, 24, 592, 427);
    const long pageStyle = wxTAB_TRAVERSAL | wxNO_BORDER;

    // Punch page.
    addCentredPage(*mainNotebook, "Ostrel", "punch", ID_PUNCHPAGE, pageArea, pageStyle, ID_PUNCHPANEL,
                   wxRect(5, 5, 458, 421), punchPage, punchPanel);

    punchBox = new wxStaticBox(punchPanel, ID_PUNCHBOX, "", punchlayout::punchBox.GetPosition(), punchlayout::punchBox.GetSize());
    punchBox->SetFont(sansFont());

    detailsBox = new wxStaticBox(punchPanel, ID_DETAILSBOX, "Details", punchlayout::detailsBox.GetPosition(), punchlayout::detailsBox.GetSize());
    detailsBox->SetFont(boxFont());

    // Without wxTE_PROCESS_ENTER the field sends no text-enter event, and idFieldEnter, the only
    // place a punch begins, would not run.
    idField = new wxTextCtrl(punchPanel, ID_IDFIELD, "", punchlayout::idField.GetPosition(), punchlayout::idField.GetSize(), wxTE_PROCESS_ENTER,
                             wxDefaultValidator, "idField");
    idField->SetFont(sansFont());

    idLabel = new wxStaticText(punchPanel, ID_IDLABEL, "ID:", punchlayout::idLabel.GetPosition(), punchlayout::idLabel.GetSize(), wxALIGN_RIGHT,
                               "idLabel");
    idLabel->SetFont(labelFont());

    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Makes the punch page's result boxes: read-only, borderless and in the panel's face colour,
    // so they look like plain text. Each also hands the focus back to the ID field.
    auto shownField = [&](wxWindowID id, const wxPoint& pos, const wxSize& size, const wxFont& font,
                          const wxString& name) {
        wxTextCtrl* field = new wxTextCtrl(punchPanel, id, "", pos, size, wxTE_READONLY | wxNO_BORDER,
                                           wxDefaultValidator, name);
        field->SetFont(font);
        field->SetBackgroundColour(face);
        // A box that kept the focus after a click would swallow the next badge scan.
        field->DisableFocusFromKeyboard();
        field->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            // The focus is moved only after the current focus event has been dealt with; changing
            // it from inside the handler would interfere with the change still under way.
            CallAfter([this] { idField->SetFocus(); });
        });
        return field;
    };
    auto rightLabel = [&](wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                          const wxString& name) {
        wxStaticText* label = new wxStaticText(punchPanel, id, text, pos, size, wxALIGN_RIGHT, name);
        label->SetFont(labelFont());
        return label;
    };
    const wxFont detailFont = swissFont(9, wxFONTWEIGHT_NORMAL, "Arial");
    const wxFont timeFont = swissFont(9, wxFONTWEIGHT_BOLD, "Arial");

    nameField = shownField(ID_NAMEFIELD, punchlayout::nameField.GetPosition(), punchlayout::nameField.GetSize(), detailFont, "nameField");
    deptField = shownField(ID_DEPTFIELD, punchlayout::deptField.GetPosition(), punchlayout::deptField.GetSize(), detailFont, "deptField");
    deptLabel = rightLabel(ID_DEPTLABEL, "Department:", punchlayout::deptLabel.GetPosition(), punchlayout::deptLabel.GetSize(), "deptLabel");

    dateTimeBox = new wxStaticBox(punchPanel, ID_DATETIMEBOX, "Date/Time", punchlayout::dateTimeBox.GetPosition(), punchlayout::dateTimeBox.GetSize());
    dateTimeBox->SetFont(boxFont());

    dateInField = shownField(ID_DATEINFIELD, punchlayout::dateInField.GetPosition(), punchlayout::dateInField.GetSize(), timeFont, "dateInField");
    dateInField->SetForegroundColour(punchInColour);
    timeInField = shownField(ID_TIMEINFIELD, punchlayout::timeInField.GetPosition(), punchlayout::timeInField.GetSize(), timeFont, "timeInField");
    timeInField->SetForegroundColour(punchInColour);
    dateInLabel = rightLabel(ID_DATEINLABEL, "Date In:", punchlayout::dateInLabel.GetPosition(), punchlayout::dateInLabel.GetSize(), "dateInLabel");
    timeInLabel = rightLabel(ID_TIMEINLABEL, "Time In:", punchlayout::timeInLabel.GetPosition(), punchlayout::timeInLabel.GetSize(), "timeInLabel");
    dateOutLabel = rightLabel(ID_DATEOUTLABEL, "Date Out:", punchlayout::dateOutLabel.GetPosition(), punchlayout::dateOutLabel.GetSize(), "dateOutLabel");
    dateOutField = shownField(ID_DATEOUTFIELD, punchlayout::dateOutField.GetPosition(), punchlayout::dateOutField.GetSize(), timeFont, "dateOutField");
    dateOutField->SetForegroundColour(punchOutColour);
    timeOutLabel = rightLabel(ID_TIMEOUTLABEL, "Time Out:", punchlayout::timeOutLabel.GetPosition(), punchlayout::timeOutLabel.GetSize(), "timeOutLabel");
    timeOutField = shownField(ID_TIMEOUTFIELD, punchlayout::timeOutField.GetPosition(), punchlayout::timeOutField.GetSize(), timeFont, "timeOutField");
    timeOutField->SetForegroundColour(punchOutColour);
    nameLabel = rightLabel(ID_NAMELABEL, "Name:", punchlayout::nameLabel.GetPosition(), punchlayout::nameLabel.GetSize(), "nameLabel");

    statusBox = new wxStaticBox(punchPanel, ID_STATUSBOX, "Status", punchlayout::statusBox.GetPosition(), punchlayout::statusBox.GetSize());
    statusBox->SetFont(boxFont());

    // The fixed size set here is what showStatus measures its text against, so wxST_NO_AUTORESIZE
    // has to stay.
    statusText = new wxStaticText(punchPanel, ID_STATUSTEXT, " ", punchlayout::statusText.GetPosition(), punchlayout::statusText.GetSize(),
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "statusText");
    statusText->SetFont(swissFont(26, wxFONTWEIGHT_BOLD, "Arial Black"));
    statusText->SetForegroundColour(punchOutColour);

    noteText = new wxStaticText(punchPanel, ID_NOTETEXT, "", punchlayout::noteText.GetPosition(), punchlayout::noteText.GetSize(),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "noteText");
    noteText->SetFont(swissFont(9, wxFONTWEIGHT_BOLD, "Microsoft Sans Serif"));

    clearButton = new wxButton(punchPanel, ID_CLEARBUTTON, "&Clear Fields", punchlayout::clearButton.GetPosition(), punchlayout::clearButton.GetSize(), 0,
                               wxDefaultValidator, "clearButton");
    clearButton->SetFont(sansFont());

    clockBox = new wxStaticBox(punchPanel, ID_CLOCKBOX, "Clock", punchlayout::clockBox.GetPosition(), punchlayout::clockBox.GetSize(),
                               wxRAISED_BORDER);
    clockBox->SetFont(swissFont(10, wxFONTWEIGHT_BOLD, "Arial Black"));

    clockLabel = new wxStaticText(punchPanel, ID_CLOCKLABEL, "Clock:", punchlayout::clockLabel.GetPosition(), punchlayout::clockLabel.GetSize(),
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "clockLabel");
    clockLabel->SetFont(swissFont(14, wxFONTWEIGHT_BOLD, "Impact"));
    clockLabel->SetForegroundColour(wxColour(0, 128, 0));

    // Logs page.
    addCentredPage(*mainNotebook, "Logs", "logs", ID_LOGSPAGE, pageArea, pageStyle, ID_LOGSPANEL,
                   wxRect(5, 5, 600, 421), logsPage, logsPanel);
    logsPage->SetFont(sansFont());
    logsPanel->SetFont(sansFont());

    logsFrameBox = new wxStaticBox(logsPanel, ID_LOGSFRAMEBOX, "", wxPoint(5, 5), wxSize(570, 400));
    logsSearchBox = new wxStaticBox(logsPanel, ID_LOGSSEARCHBOX, "Search", wxPoint(14, 19), wxSize(553, 121));
    logsIDField = new wxTextCtrl(logsPanel, ID_LOGSIDFIELD, "", wxPoint(88, 68), wxSize(121, 21), 0,
                                 wxDefaultValidator, "logsIDField");
    logsIDLabel = new wxStaticText(logsPanel, ID_LOGSIDLABEL, "ID:", wxPoint(62, 68), wxSize(18, 17), wxALIGN_RIGHT,
                                   "logsIDLabel");
    logsFromDate = new wxDatePickerCtrl(logsPanel, ID_LOGSFROMDATE, wxDateTime::Today(), wxPoint(88, 105),
                                        wxSize(145, 21), wxDP_DROPDOWN, wxDefaultValidator, "logsFromDate");
    logsToDate = new wxDatePickerCtrl(logsPanel, ID_LOGSTODATE, wxDateTime::Today(), wxPoint(319, 105),
                                      wxSize(145, 21), wxDP_DROPDOWN, wxDefaultValidator, "logsToDate");
    logsResultsBox = new wxStaticBox(logsPanel, ID_LOGSRESULTSBOX, "Results", wxPoint(15, 147), wxSize(553, 209));

    // A completed View shows the list at the size it is made with.
    logsListSize = wxSize(537, 185);
    logsGrid = newHistoryGrid(logsPanel, ID_LOGSGRID, wxRect(wxPoint(23, 163), logsListSize), wxWANTS_CHARS,
                              "logsGrid", {50, 25, 50, 25});

    logsPrintButton = new wxButton(logsPanel, ID_LOGSPRINTBUTTON, "&Print", wxPoint(15, 363), wxSize(75, 25), 0,
                                   wxDefaultValidator, "logsPrintButton");
    logsViewButton = new wxButton(logsPanel, ID_LOGSVIEWBUTTON, "&View", wxPoint(415, 363), wxSize(75, 25), 0,
                                  wxDefaultValidator, "logsViewButton");
    logsClearButton = new wxButton(logsPanel, ID_LOGSCLEARBUTTON, "&Clear", wxPoint(495, 363), wxSize(75, 25), 0,
                                   wxDefaultValidator, "logsClearButton");

    // The order carries meaning: logsViewButtonClick passes the selected index, 0 for Date In and
    // 1 for Date Out, straight to the store query.
    const wxString dateColumns[] = {"Date In", "Date Out"};
    logsDateRadioBox = new wxRadioBox(logsPanel, ID_LOGSDATERADIOBOX, "Date In/Out", wxPoint(320, 36),
                                      wxSize(145, 41), 2, dateColumns, 1, wxRA_SPECIFY_ROWS, wxDefaultValidator,
                                      "logsDateRadioBox");
    logsDateRadioBox->SetSelection(0);

    logsFromStaticText = new wxStaticText(logsPanel, ID_LOGSFROMSTATICTEXT, "From Date:", wxPoint(24, 105),
                                          wxSize(56, 17), wxALIGN_RIGHT, "logsFromStaticText");
    logsToStaticText = new wxStaticText(logsPanel, ID_LOGSTOSTATICTEXT, "To Date:", wxPoint(266, 105),
                                        wxSize(46, 17), wxALIGN_RIGHT, "logsToStaticText");
    // Made empty on purpose: initLogsPage adds "ID" first and refreshLogsDepartments adds the
    // departments after it.
    logsSearchByChoice = new wxChoice(logsPanel, ID_LOGSSEARCHBYCHOICE, wxPoint(88, 36), wxSize(121, 21), 0,
                                      nullptr, 0, wxDefaultValidator, "logsSearchByChoice");
    logsSearchByLabel = new wxStaticText(logsPanel, ID_LOGSSEARCHBYLABEL, "Search By:", wxPoint(24, 38),
                                         wxSize(56, 17), wxALIGN_RIGHT, "logsSearchByLabel");

    // Sets the font on all the panel's controls in one go, so a control added to this page has to
    // be created above this loop to get it.
    for (wxWindow* control : logsPanel->GetChildren())
        control->SetFont(sansFont());

    // System page.
    addCentredPage(*mainNotebook, "System", "sys", ID_SYSPAGE, pageArea, pageStyle, ID_SYSPANEL,
                   wxRect(5, 5, 600, 421), sysPage, sysPanel);
    sysPage->SetFont(sansFont());
    sysPanel->SetFont(sansFont());

    // "Comands" is the box's fixed text, typo included; keep it as it is.
    sysCommandsBox = new wxStaticBox(sysPanel, ID_SYSCOMMANDSBOX, "Program Comands", wxPoint(7, 43),
                                     wxSize(569, 281));
    sysShutdownButton = new wxButton(sysPanel, ID_SYSSHUTDOWNBUTTON, "&Shut Down", wxPoint(240, 75), wxSize(75, 25),
                                     0, wxDefaultValidator, "sysShutdownButton");
    sysHelpButton = new wxButton(sysPanel, ID_SYSHELPBUTTON, "&Help", wxPoint(240, 214), wxSize(75, 25), 0,
                                 wxDefaultValidator, "sysHelpButton");
    sysAboutButton = new wxButton(sysPanel, ID_SYSABOUTBUTTON, "&About", wxPoint(241, 260), wxSize(75, 25), 0,
                                  wxDefaultValidator, "sysAboutButton");
    sysPolicyButton = new wxButton(sysPanel, ID_SYSPOLICYBUTTON, "Sys &Policy", wxPoint(240, 121), wxSize(75, 25),
                                   0, wxDefaultValidator, "sysPolicyButton");

    // As on the logs page, the loop reaches only the controls created before it.
    for (wxWindow* control : sysPanel->GetChildren())
        control->SetFont(sansFont());

    clockTimer = std::make_unique<wxTimer>(this, ID_CLOCKTIMER);
    // A one-shot timer that clockTimerTimer starts again at each tick; if the handler ever
    // returned without doing so, the clock would stop. The first tick comes soon, so the
    // placeholder text is hardly seen.
    clockTimer->StartOnce(100);
    // The idle and result timers are only created here. The first starts with the first
    // noteActivity, normally from Show, and the second when showPunch has a result to leave on the
    // page.
    idleTimer = std::make_unique<wxTimer>(this, ID_IDLETIMER);
    resultTimer = std::make_unique<wxTimer>(this, ID_RESULTTIMER);

    SetTitle("Ostrel");
    SetIcon(wxIcon(OstrelFrm_XPM));
    frameSizer->Layout();
    frameSizer->Fit(this);
    // Makes the fitted size the window's smallest, so the fixed positions on the pages are not cut
    // off by resizing.
    frameSizer->SetSizeHints(this);
    Center();
    fitLabels(this);
}

// Each call places a control after the one named, so the lines form a chain and must run from top
// to bottom. On the logs page the keys go from the ID through the dates, buttons and list to the
// search choice, which comes last although it is drawn at the top.
void OstrelFrm::SetTabOrder()
{
    logsDateRadioBox->MoveAfterInTabOrder(logsIDField);
    logsFromDate->MoveAfterInTabOrder(logsDateRadioBox);
    logsToDate->MoveAfterInTabOrder(logsFromDate);
    logsPrintButton->MoveAfterInTabOrder(logsToDate);
    logsViewButton->MoveAfterInTabOrder(logsPrintButton);
    logsClearButton->MoveAfterInTabOrder(logsViewButton);
    logsGrid->MoveAfterInTabOrder(logsClearButton);
    logsSearchByChoice->MoveAfterInTabOrder(logsGrid);

    sysPolicyButton->MoveAfterInTabOrder(sysShutdownButton);
    sysHelpButton->MoveAfterInTabOrder(sysPolicyButton);
    sysAboutButton->MoveAfterInTabOrder(sysHelpButton);
}

void OstrelFrm::initLogsPage()
{
    labelHistoryColumns(*logsGrid);
    logsGrid->EnableEditing(false);
    // An empty list takes only the size it needs; showLogs gives it the full list size later.
    fixSize(*logsGrid, logsGrid->GetBestSize());
    logsGrid->ForceRefresh();

    logsFromDate->SetValue(wxDateTime::Today());
    logsToDate->SetValue(wxDateTime::Today());

    // Added before the departments are asked for: "ID" has to be entry 0, which the refresh leaves
    // alone and falls back to. It also keeps the page usable while the store has not answered.
    logsSearchByChoice->Append("ID");
    logsSearchByChoice->SetSelection(0);
    logsRowCount = 0;
    refreshLogsDepartments();
}

// Reads the departments anew in two steps: the first closure runs the query and touches no
// control, the second sends the result back through deliver. The shared pointers keep the result
// alive between the threads after this method has returned.
void OstrelFrm::refreshLogsDepartments()
{
    // The departments come from the store's thread: a server that is away must not hold the window.
    auto depts = std::make_shared<std::vector<std::string>>();
    // Starts as false, so anything short of a successful query leaves the list as it was.
    auto read = std::make_shared<bool>(false);
    const std::string storeName = store::programStore();
    // Raised here and lowered in the delivered answer, both on the window's thread, so the count
    // needs no lock.
    ++readsWaiting;
    worker->fetch(
        [depts, read, storeName] {
            SQLiteDB db(storeName);
            db.getDeptList();
            *read = db.resultCode == 0;
            *depts = db.results;
        },
        [this, depts, read] {
            deliver([this, depts, read] {
                --readsWaiting;
                if (!*read)
                    return;
                // Remembered by name because rebuilding the list can change positions. With
                // "Sales" chosen, it is chosen again wherever it now stands; if it has left the
                // store, the choice falls back to "ID".
                const wxString chosen = logsSearchByChoice->GetStringSelection();
                // "ID" stays first; the departments after it are read anew.
                while (logsSearchByChoice->GetCount() > 1)
                    logsSearchByChoice->Delete(1);
                for (const std::string& dept : *depts)
                    logsSearchByChoice->Append(fromStore(dept));
                const int again = logsSearchByChoice->FindString(chosen, true);
                logsSearchByChoice->SetSelection(again == wxNOT_FOUND ? 0 : again);
                // Setting a selection from code sends no choice event, so
                // logsSearchByChoiceSelected does not run and the ID field has to be switched here
                // as well.
                logsIDField->Enable(kiosktext::searchesByID(toStore(logsSearchByChoice->GetStringSelection())));
            });
        });
}

bool OstrelFrm::Show(bool show)
{
    // The base class shows the window first, since focus given to a window not yet shown may not
    // hold.
    const bool changed = wxFrame::Show(show);
    // GTK gives the first focus to the notebook's tabs, where a badge reader's keys would be lost.
    if (show) {
        focusIdField();
        noteActivity();
    }
    return changed;
}

// Stores the new wait. A countdown already running starts over with it in full; an idle kiosk is
// not woken by the change.
void OstrelFrm::setIdleReturnDelay(int milliseconds)
{
    idleReturnMs = milliseconds;
    if (idleTimer->IsRunning())
        noteActivity();
}

void OstrelFrm::setIdleClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    // Readings of two clocks cannot be compared, so a running wait is started anew: noteActivity
    // takes lastActivity from the new clock.
    idleClock = std::move(clock);
    if (idleTimer->IsRunning())
        noteActivity();
}

// The way back from the worker's callbacks to the window: the answer is only queued here, and
// takeAnswers runs it later. Code that touches controls belongs inside the answer, not beside the
// call to deliver.
void OstrelFrm::deliver(std::function<void()> answer)
{
    {
        std::lock_guard<std::mutex> lock(inboxMutex);
        inbox.push_back(std::move(answer));
    }
    // Posted after the lock is released. One wake-up may take several answers at once, and a later
    // one then finds the inbox empty, which does no harm.
    CallAfter(&OstrelFrm::takeAnswers);
}

// Runs the waiting answers in the order they came, on the window's thread.
void OstrelFrm::takeAnswers()
{
    std::deque<std::function<void()>> answers;
    {
        std::lock_guard<std::mutex> lock(inboxMutex);
        // The queue is swapped out so the lock is held only for a moment. An answer may open a
        // modal dialog, and holding the lock that long would block the worker in deliver and the
        // clock tick that also calls this method.
        answers.swap(inbox);
    }
    // While an answer has a dialog open, those behind it in this batch wait, though newer ones can
    // be taken by the clock tick. An answer that calls Destroy only schedules the deletion, so the
    // rest still find a live window.
    for (auto& answer : answers)
        answer();
}

void OstrelFrm::setResultClearDelay(int milliseconds)
{
    // As with the idle wait, a result already on show gets the whole new time, counted from now.
    resultClearMs = milliseconds;
    if (resultTimer->IsRunning())
        resultTimer->StartOnce(resultClearMs);
}

void OstrelFrm::resultTimerTimer(wxTimerEvent&)
{
    // A scan still on its way shows its own result when it comes.
    if (punchWaiting())
        return;
    clearPunchPage();
    // Focus moves only when the punch page is the one in view, so someone typing on the logs page
    // is not interrupted by an old result being wiped.
    if (mainNotebook->GetSelection() == 0)
        idField->SetFocus();
}

// Restarts the idle wait from now. StartOnce on a running timer begins it again, so a steady run
// of keys keeps pushing the return back.
void OstrelFrm::noteActivity()
{
    lastActivity = idleClock();
    if (idleTimer)
        idleTimer->StartOnce(idleReturnMs);
}

void OstrelFrm::idleTimerTimer(wxTimerEvent&)
{
    // Whoever has a dialog open is still at the kiosk: ask again after another wait.
    if (activityWatch->modalOpen()) {
        // Counts as fresh activity, so the check repeats a full wait later for as long as a dialog
        // stays open.
        noteActivity();
        return;
    }
    // The timer is started again on each activity, so by the kiosk's own clock the wait is over; a clock
    // of a test's own says when.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(idleClock() - lastActivity);
    // Waits out only what is left: with a wait of 30000 ms and 12000 ms passed by the kiosk's
    // clock, the timer is set for another 18000 ms.
    if (waited.count() < idleReturnMs) {
        idleTimer->StartOnce(std::max(1, idleReturnMs - static_cast<int>(waited.count())));
        return;
    }
    // Clears the last person's logs before going back to the punch page. The timer is not started
    // again here, so the return happens once and the next key or click begins a new wait. A punch
    // result has its own timer.
    clearLogsPage();
    focusIdField();
}

void OstrelFrm::focusIdField()
{
    // Unlike SetSelection, ChangeSelection sends no page-changed event, so the focus has to be set
    // explicitly.
    mainNotebook->ChangeSelection(0);
    idField->SetFocus();
}

void OstrelFrm::mainNotebookPageChanged(wxBookCtrlEvent& event)
{
    // Lets the notebook and other handlers see the event as well.
    event.Skip();
    if (event.GetSelection() == 0)
        idField->SetFocus();
    // Departments added at the console since the kiosk started belong in the list.
    else if (event.GetSelection() == mainNotebook->FindPage(logsPage))
        refreshLogsDepartments();
}

void OstrelFrm::holdFront(bool held)
{
    front_->hold(held);
}

void OstrelFrm::OstrelFrmClose(wxCloseEvent& event)
{
    // The answer comes from the store's thread: the window closes then, when the password is accepted.
    if (event.CanVeto())
        event.Veto();
    // The level is not asked for, so the closure gets 0 and ignores it. The front hold is released
    // before the window goes.
    checkAdminPassword("Enter admin password to Exit Program", "Exit Program", false, [this](int) {
        front_->hold(false);
        Destroy();
    });
}

void OstrelFrm::clockTimerTimer(wxTimerEvent&)
{
    // Answers are also taken here, so one whose wake-up was missed waits a second at most.
    takeAnswers();
    // UNow is needed for its milliseconds, from which the time to the next tick is worked out.
    const wxDateTime now = wxDateTime::UNow();
    // The offset is looked up for the very moment shown, so a change to or from summer time
    // appears at the next tick without a restart. It is in seconds: 3600 shows a time one hour
    // ahead of UTC.
    const wxDateTime::TimeZone zone = storeZone ? wxDateTime::TimeZone(storeZone->offsetAt(now.GetTicks()))
                                                : wxDateTime::TimeZone(wxDateTime::Local);
    const wxString shown = now.Format("%X", zone) + " " + now.Format("%d-%m-%Y", zone);
    // A new label costs a relayout and a redraw: only a new second is worth one.
    if (clockLabel->GetLabel() != shown)
        clockLabel->SetLabel(shown);
    // The next tick comes just after the second turns, instead of ten polls a second.
    clockTimer->StartOnce(kiosktext::nextClockTickMs(static_cast<int>(now.GetValue().GetValue() % 1000)));
}

// Starts a punch: takes the ID and the time of the scan, shows the working status and gives both
// to the worker. The result comes back through deliver to showPunch.
void OstrelFrm::idFieldEnter(wxCommandEvent&)
{
    const std::string id = toStore(idField->GetValue());
    // Emptied at once, so the next badge can be scanned while this one is still being answered.
    idField->Clear();
    kiosktext::PunchReport report;
    report.id = id;
    // Taken before anything can wait, so a slow store does not shift the time of the punch.
    report.scanStamp = punchjournal::stampNow();
    // An empty field is nobody, even where a hand-made staff row has an empty ID.
    if (id.empty()) {
        showPunch(report);
        return;
    }
    // The last person's details go at once; the result follows when the store has answered.
    clearPunchPage();
    showStatus(*statusText, kiosktext::workingStatus());
    // The countdown belonged to the previous result. showPunch starts a new one when no scan is
    // left waiting.
    resultTimer->Stop();
    ++punchesWaiting;
    // The callback holds a plain pointer to this window, which is why the destructor ends the
    // worker first. The report is copied into the answer because that runs later.
    worker->punch(id, report.scanStamp, [this](const kiosktext::PunchReport& done) {
        deliver([this, done] {
            --punchesWaiting;
            showPunch(done);
        });
    });
}

// Shows one finished report, or the empty one of a blank scan. Outside of clearing, this is the
// only place that fills the result boxes.
void OstrelFrm::showPunch(const kiosktext::PunchReport& report)
{
    const kiosktext::Punch shown = kiosktext::reportOutcome(report);
    if (shown.found) {
        nameField->SetValue(fromStore(shown.name));
        deptField->SetValue(fromStore(shown.dept));
        dateInField->SetValue(fromStore(report.dateIn));
        timeInField->SetValue(fromStore(report.timeIn));
        dateOutField->SetValue(fromStore(report.dateOut));
        timeOutField->SetValue(fromStore(report.timeOut));
    } else {
        // Nobody was found: the boxes are emptied so that an earlier person's details do not stand
        // beside the new status.
        dateOutField->Clear();
        dateInField->Clear();
        timeOutField->Clear();
        timeInField->Clear();
        deptField->Clear();
        nameField->Clear();
    }
    showStatus(*statusText, shown.status);
    noteText->SetForegroundColour(colourOf(shown.status.colour));
    noteText->SetLabel(fromStore(shown.note));
    // Only the newest scan's result stays its full time.
    if (!punchWaiting())
        resultTimer->StartOnce(resultClearMs);
}

// Wipes the result but leaves the ID field alone, so a timer firing while someone types does not
// eat the half-entered ID.
void OstrelFrm::clearPunchPage()
{
    dateOutField->Clear();
    dateInField->Clear();
    timeOutField->Clear();
    timeInField->Clear();
    nameField->Clear();
    deptField->Clear();
    statusText->SetLabel("");
    noteText->SetLabel("");
}

void OstrelFrm::clearButtonClick(wxCommandEvent&)
{
    // A punch already given to the worker is not called back; its result still appears when it
    // comes.
    clearPunchPage();
    idField->Clear();
    idField->SetFocus();
}

void OstrelFrm::logsSearchByChoiceSelected(wxCommandEvent&)
{
    logsIDField->Enable(kiosktext::searchesByID(toStore(logsSearchByChoice->GetStringSelection())));
}

void OstrelFrm::resetLogsGrid()
{
    emptyGrid(*logsGrid);
    logsRowCount = 0;
}

void OstrelFrm::logsViewButtonClick(wxCommandEvent&)
{
    // Blanks the cells even when the search is then refused for a missing ID, so old results do
    // not stay beside the message.
    logsGrid->ClearGrid();

    const std::string fromDate = toStore(logsFromDate->GetValue().Format("%Y-%m-%d"));
    const std::string toDate = toStore(logsToDate->GetValue().Format("%Y-%m-%d"));
    const std::string id = toStore(logsIDField->GetValue());
    const std::string searchBy = toStore(logsSearchByChoice->GetStringSelection());
    const std::string missingID = kiosktext::missingIDMessage(kiosktext::LogsCommand::view, searchBy, id);
    if (!missingID.empty()) {
        wxLogMessage("%s", fromStore(missingID));
        return;
    }

    resetLogsGrid();
    const int dateField = logsDateRadioBox->GetSelection();
    const bool byID = kiosktext::searchesByID(searchBy);

    // Everything the query needs is read from the controls here and copied into the closure,
    // because the worker must not touch the window.
    auto rows = std::make_shared<std::vector<std::vector<std::string>>>();
    const std::string storeName = store::programStore();
    // The wording is fixed at the click, so a later print names the search that made the list even
    // if the controls have been changed since.
    const wxString listed = logsSearchText();
    ++readsWaiting;
    worker->fetch(
        [=] {
            SQLiteDB db(storeName);
            if (byID)
                db.getLogsTimeDate(id, fromDate, toDate, dateField);
            else
                db.getLogsTimeDate(id, fromDate, toDate, dateField, searchBy);
            // The staff query uses the same results member, so the history is moved out before it
            // can be overwritten.
            const std::vector<std::string> history = std::move(db.results);
            // A moved-from vector has no guaranteed content. Clearing it makes sure a department
            // search, which skips the staff query, passes on an empty staff list.
            db.results.clear();
            if (byID)
                db.getStaffInfo(id);
            *rows = kiosktext::logsRows(byID, history, db.results);
        },
        [this, rows, listed] {
            deliver([this, rows, listed] {
                --readsWaiting;
                showLogs(*rows, listed);
            });
        });
}

void OstrelFrm::showLogs(const std::vector<std::vector<std::string>>& rows, const wxString& listed)
{
    // Reset again although View already did so: with two searches on their way, the first answer
    // has filled the grid by the time the second arrives.
    resetLogsGrid();
    logsListed = listed;
    if (rows.empty())
        wxLogMessage("No Logs Found.");
    else
        logsRowCount = static_cast<int>(rows.size());
    // The column count comes from the first row and cells are read unchecked, so no row may be
    // shorter than the first. With no rows the reader is not called.
    fillGrid(*logsGrid, static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows.front().size()),
             [&](int row, int column) { return fromStore(rows[static_cast<size_t>(row)][static_cast<size_t>(column)]); });

    // Brings the list back from the small size it has when empty.
    fixSize(*logsGrid, logsListSize);
    logsGrid->AutoSizeColumns(true);
    logsGrid->ForceRefresh();
}

void OstrelFrm::logsPrintButtonClick(wxCommandEvent&)
{
    const std::string missingID = kiosktext::missingIDMessage(
        kiosktext::LogsCommand::print, toStore(logsSearchByChoice->GetStringSelection()),
        toStore(logsIDField->GetValue()));
    if (!missingID.empty()) {
        wxLogMessage("%s", fromStore(missingID));
        return;
    }

    // Prints what the grid holds now; the store is not asked again.
    wxString html;
    BuildHTML(html, logsGrid);
    // One printer for the window keeps the printer and settings chosen in the dialog for the next print.
    if (!logsPrinter)
        logsPrinter = std::make_unique<HtmlPrinter>("Ostrel", this);
    // The list may be printed before any View: then the controls are all there is to name it by.
    logsPrinter->SetHeading("Logs", logsListed.empty() ? logsSearchText() : logsListed);
    logsPrinter->PrintText(html);
}

// Words the search from the current state of the controls. View keeps this text with its results,
// and Print falls back to it when no text is kept.
wxString OstrelFrm::logsSearchText() const
{
    return fromStore(printheading::logsSearch(
        toStore(logsSearchByChoice->GetStringSelection()), toStore(logsIDField->GetValue()),
        toStore(logsDateRadioBox->GetStringSelection()), toStore(logsFromDate->GetValue().Format("%Y-%m-%d")),
        toStore(logsToDate->GetValue().Format("%Y-%m-%d"))));
}

void OstrelFrm::logsClearButtonClick(wxCommandEvent&)
{
    clearLogsPage();
}

// Shared by the Clear button and the idle return. The dates and the search choice stay as they
// were.
void OstrelFrm::clearLogsPage()
{
    resetLogsGrid();
    logsIDField->Clear();
    // Without a list there is no search to name, so a print from here on takes its heading from
    // the controls.
    logsListed.clear();

    // The grid's best size depends on its column widths, so the columns are fitted before it is
    // asked for.
    logsGrid->AutoSizeColumns(true);
    fixSize(*logsGrid, logsGrid->GetBestSize());
    logsGrid->AutoSizeColumns(true);
    logsGrid->ForceRefresh();
}

bool OstrelFrm::BuildHTML(wxString& html, wxGrid* grid)
{
    // The result is always true; the text itself comes back through html.
    html = gridDocument(*grid);
    return true;
}

// Asks for the password, has the worker check it and runs accepted on the window's thread only if
// it is right. The call returns before the answer is known, so whatever depends on it belongs
// inside accepted.
void OstrelFrm::checkAdminPassword(const wxString& message, const wxString& caption, bool readLevel,
                                   std::function<void(int level)> accepted)
{
    // While one check is out, further requests are dropped without a prompt, so repeated clicks
    // cannot queue several closings or dialogs.
    if (passwordWaiting)
        return;
    std::string typed;
    const bool answered = promptAdminPassword(this, message, caption, typed);
    // Back to the punch page whether or not a password was given: the working status is shown
    // there and the badge reader needs the field.
    focusIdField();
    if (!answered)
        return;
    // Hashing the password and a server that does not answer both take time: the store's thread waits for them.
    passwordWaiting = true;
    ++readsWaiting;
    // Otherwise the countdown of an earlier punch could wipe the working status while the check is
    // still running.
    resultTimer->Stop();
    noteText->SetLabel("");
    showStatus(*statusText, kiosktext::workingStatus());
    // Starts as a refusal, so only a check that really succeeded can let anyone through.
    auto answer = std::make_shared<AdminPassword>(AdminPassword::storeUnreadable);
    auto level = std::make_shared<int>(0);
    const std::string storeName = store::programStore();
    // The leading :: in the closure picks the free function that does the check; without it the
    // name would mean this method. The level is read in the same trip, and only after the password
    // was accepted; otherwise it stays 0.
    worker->fetch(
        [answer, level, storeName, readLevel, typed] {
            *answer = ::checkAdminPassword(storeName, typed);
            if (*answer == AdminPassword::accepted && readLevel)
                *level = SQLiteDB(storeName).getSysPolicyLevel();
        },
        [this, answer, level, accepted] {
            deliver([this, answer, level, accepted] {
                --readsWaiting;
                // Released before accepted runs, since that may open a dialog and stay there for a
                // long time.
                passwordWaiting = false;
                // With a scan still waiting, the status line shows that scan's working status and
                // is left alone.
                if (!punchWaiting()) {
                    statusText->SetLabel("");
                    noteText->SetLabel("");
                }
                if (*answer == AdminPassword::accepted) {
                    // Nothing follows this call, because accepted may have begun closing the
                    // window.
                    accepted(*level);
                    return;
                }
                // The kiosk tells a passer-by nothing about the store behind it.
                wxMessageBox("Incorrect Password", "Error", wxOK | wxICON_ERROR, this);
                focusIdField();
            });
        });
}

void OstrelFrm::sysShutdownButtonClick(wxCommandEvent&)
{
    checkAdminPassword("Enter admin password to Exit Program", "Exit Program", false, [this](int) { Destroy(); });
}

void OstrelFrm::sysPolicyButtonClick(wxCommandEvent&)
{
    // Here the stored level is wanted too, so that the dialog can open at the present setting.
    checkAdminPassword("Enter admin password", "Enter admin password", true,
                       [this](int stored) { choosePolicyLevel(stored); });
}

// Runs once the password has been accepted. It shows the dialog at the stored level and, if
// confirmed, has the worker write the new one; cancelling writes nothing.
void OstrelFrm::choosePolicyLevel(int stored)
{
    sysPolicyDlg policy(nullptr, sysPolicyDlg::StoredLevel{stored}, 1, "System Policy Settings", ownDialogStyle);
    const bool chosen = policy.ShowModal() == wxID_OK;
    // Read while the dialog still exists; the slider goes with it at the end of this method.
    const int level = policy.syspolLevelSlider->GetValue();
    focusIdField();
    if (!chosen)
        return;
    // Stays false unless the store reports success, so a failed write leads to the message below.
    auto stored_ = std::make_shared<bool>(false);
    const std::string storeName = store::programStore();
    ++readsWaiting;
    worker->fetch(
        [stored_, storeName, level] {
            SQLiteDB db(storeName);
            db.setSysPolicyLevel(std::to_string(level));
            *stored_ = db.resultCode == 0;
        },
        [this, stored_] {
            deliver([this, stored_] {
                --readsWaiting;
                // The administrator is still here: a level that did not reach the store must not pass silently.
                if (!*stored_)
                    wxMessageBox("The policy level could not be stored.", "Error", wxOK | wxICON_ERROR, this);
            });
        });
}

void OstrelFrm::sysHelpButtonClick(wxCommandEvent&)
{
    // One viewer for the window: the file is opened once and shown again on later presses.
    if (!showHelpContents(this, "ostrel.chm", help, helpPath))
        return;
    // Null where the platform shows the help itself or no viewer frame is open; there is then
    // nothing to bind to.
    wxHtmlHelpFrame* viewer = help->viewer() != nullptr ? help->viewer()->GetFrame() : nullptr;
    if (viewer != nullptr && viewer != helpFrame) {
        // Remembers which frame already has the handler, so pressing Help again while it is open
        // does not bind a second one.
        helpFrame = viewer;
        // The viewer may outlive this window, so it asks after it before handing the keys back.
        wxWeakRef<OstrelFrm> self(this);
        viewer->Bind(wxEVT_CLOSE_WINDOW, [self](wxCloseEvent& event) {
            // Lets the viewer's own close handling run; without it the viewer would stay open.
            event.Skip();
            if (self)
                self->CallAfter(&OstrelFrm::focusIdField);
        });
    }
}

void OstrelFrm::sysAboutButtonClick(wxCommandEvent&)
{
    aboutDlg about(nullptr, kioskAbout(), 1, "About", wxDefaultPosition, wxDefaultSize, ownDialogStyle);
    about.ShowModal();
    // The dialog took the focus, so it is handed back to the ID field for the next scan.
    focusIdField();
}
