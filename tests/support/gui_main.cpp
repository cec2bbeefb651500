// Entry point of every test program that drives real windows: starts wx, runs the tests, stops wx.
#include "tests/support/gui_harness.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <thread>

namespace {

// Counts the RealDialogs objects alive instead of being a flag, so they may nest: with two alive
// and one destroyed it is 1, and dialogs are still shown.
int realDialogsWanted = 0;

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

/// Last hook asked: a dialog that no test expected fails the test and is cancelled, never shown.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        // From this hook wxID_NONE lets ShowModal go on and show the dialog; another value becomes
        // ShowModal's answer without the dialog appearing.
        if (realDialogsWanted > 0)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\" ("
                      << dialog->GetClassInfo()->GetClassName() << ")";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Reports the failure at the place of the wx assertion, not here, and returns, so the test goes on
// after it.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
}

}

RealDialogs::RealDialogs()
{
    ++realDialogsWanted;
}

RealDialogs::~RealDialogs()
{
    --realDialogsWanted;
}

struct KeysLater::Impl
{
    std::vector<std::function<void()>> steps;
    // Index of the first step not yet begun; equal to steps.size() once the last one has begun.
    size_t next = 0;
    wxTimer timer;
};

KeysLater::KeysLater(std::vector<std::function<void()>> steps, std::chrono::milliseconds pause) : impl_(new Impl)
{
    impl_->steps = std::move(steps);
    // The index moves on before the step is called, so done() is already true while the last step
    // runs. The timer is armed again only after the step returns: three steps with a pause of 400
    // ms start at about 400, 800 and 1200 ms, plus the time the earlier steps take.
    impl_->timer.Bind(wxEVT_TIMER, [this, pause](wxTimerEvent&) {
        if (impl_->next < impl_->steps.size())
            impl_->steps[impl_->next++]();
        if (impl_->next < impl_->steps.size())
            impl_->timer.StartOnce(static_cast<int>(pause.count()));
    });
    // With no steps no timer starts, and done() is true from the beginning.
    if (!impl_->steps.empty())
        impl_->timer.StartOnce(static_cast<int>(pause.count()));
}

KeysLater::~KeysLater()
{
    // The handler reads impl_, so the timer is stopped before the count is checked and impl_
    // deleted.
    impl_->timer.Stop();
    EXPECT_TRUE(done()) << "steps left unrun: " << impl_->steps.size() - impl_->next;
    delete impl_;
}

bool KeysLater::done() const
{
    return impl_->next == impl_->steps.size();
}

struct EscapeLater::Impl
{
    wxTimer timer;
    bool pressed = false;
};

EscapeLater::EscapeLater(std::chrono::milliseconds after) : impl_(new Impl)
{
    // The flag is set before the key is sent, so pressed() is already true when something reacts
    // to the key.
    impl_->timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        impl_->pressed = true;
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    impl_->timer.StartOnce(static_cast<int>(after.count()));
}

EscapeLater::~EscapeLater()
{
    impl_->timer.Stop();
    delete impl_;
}

bool EscapeLater::pressed() const
{
    return impl_->pressed;
}

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        // At the deadline cond is asked once more, since it may have come true after the loop's
        // last look. Even a limit of zero therefore gives cond a chance.
        if (std::chrono::steady_clock::now() >= end)
            return cond();
        // Events run only inside wxYield; the short sleep keeps the wait from taking a whole
        // processor.
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void pumpEvents(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    // The test stands at the end, so events are pumped at least once, even for a duration of zero.
    do {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

void sendCommand(wxWindow* control, wxEventType type)
{
    // A null control ends this function only; the calling test goes on with the failure recorded.
    ASSERT_NE(control, nullptr);
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // Handlers run before this returns. If one opens a real modal dialog, the call comes back only
    // when that dialog closes.
    control->GetEventHandler()->ProcessEvent(event);
}

void click(wxWindow* button)
{
    sendCommand(button, wxEVT_BUTTON);
}

void pressEnter(wxWindow* field)
{
    sendCommand(field, wxEVT_TEXT_ENTER);
}

// Searches depth first and looks at the children only, not at root itself. GetLabel keeps mnemonic
// ampersands, so wanted must contain them too.
bool showsText(wxWindow* root, const wxString& wanted)
{
    for (wxWindow* child : root->GetChildren()) {
        // IsKindOf, not wxDynamicCast: that macro static_casts first, undefined for a window of another class.
        if ((child->IsKindOf(wxCLASSINFO(wxStaticText)) && child->GetLabel() == wanted) || showsText(child, wanted))
            return true;
    }
    return false;
}

std::vector<std::string> cutLabels(wxWindow* root)
{
    std::vector<std::string> cut;
    // Measures with the font passed in, because a grid draws its column labels in a font of their
    // own.
    const auto width = [](const wxWindow& w, const wxString& text, const wxFont& font) {
        int x = 0, y = 0;
        w.GetTextExtent(text, &x, &y, nullptr, nullptr, &font);
        return x;
    };
    for (wxWindow* child : root->GetChildren()) {
        if (child->IsKindOf(wxCLASSINFO(wxStaticText))) {
            const wxString label = static_cast<wxStaticText*>(child)->GetLabelText();
            // GetLabelText drops the mnemonic ampersands, which are not drawn and must not count
            // towards the width.
            if (width(*child, label, child->GetFont()) > child->GetClientSize().x)
                cut.push_back((child->GetName() + ": " + label).utf8_string());
        } else if (child->IsKindOf(wxCLASSINFO(wxGrid))) {
            const auto& grid = *static_cast<wxGrid*>(child);
            for (int c = 0; c < grid.GetNumberCols(); ++c) {
                // The 4 pixels are the margin: in a column of 100 a label 96 wide fits, and one 97
                // wide is listed.
                if (width(grid, grid.GetColLabelValue(c), grid.GetLabelFont()) + 4 > grid.GetColSize(c))
                    cut.push_back((grid.GetName() + ": " + grid.GetColLabelValue(c)).utf8_string());
            }
        }
        const std::vector<std::string> below = cutLabels(child);
        cut.insert(cut.end(), below.begin(), below.end());
    }
    return cut;
}

// The former target is kept, not deleted, and is put back by the destructor. Captures that overlap
// must therefore end in reverse order.
LogCapture::LogCapture() : previous_(wxLog::SetActiveTarget(this)) {}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(previous_);
}

std::vector<std::string> LogCapture::texts(wxLogLevel level) const
{
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level)
            out.push_back(e.text);
    return out;
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    entries_.push_back({level, msg.utf8_string()});
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists the tests: no display needed.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // The application object is set by hand, as no wx macro supplies main here; wxEntryStart then
    // uses it.
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    // SetActiveTarget hands back the former target, which the caller must delete. Messages now go
    // to standard error instead of into boxes that would wait for a person.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // wx asks the hook registered last first. Registered before the tests run, this one gets its
    // turn after the expectations that tests add later.
    UnexpectedDialogHook lastResort;
    lastResort.Register();

    int result = 1;
    // No main loop is started: the tests run directly and pump events themselves. If
    // initialisation fails, result stays 1.
    if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    lastResort.Unregister();
    wxEntryCleanup();
    return result;
}
