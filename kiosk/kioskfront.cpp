#include "kiosk/kioskfront.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace {

// How often a held kiosk looks whether it was minimised or another program took the keys: soon enough for
// a person to get nowhere, rarely enough to cost nothing.
constexpr int frontCheckMs = 500;

/// Whether one of the kiosk's own windows has the keys or asks something: then it is left alone.
bool ownWindowBusy(const wxFrame& kiosk)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsShown())
            return true;
        auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
        if (topLevel != nullptr && topLevel != &kiosk && topLevel->IsShown() && topLevel->IsActive())
            return true;
    }
    return false;
}

}

KioskFront::KioskFront(wxFrame& kiosk) : kiosk_(kiosk), check_(std::make_unique<wxTimer>(this))
{
    kiosk_.Bind(wxEVT_ICONIZE, &KioskFront::windowIconized, this);
    Bind(wxEVT_TIMER, &KioskFront::checkTimer, this);
}

KioskFront::~KioskFront()
{
    check_->Stop();
    kiosk_.Unbind(wxEVT_ICONIZE, &KioskFront::windowIconized, this);
}

void KioskFront::hold(bool held)
{
    if (held == held_)
        return;
    held_ = held;
    const long style = kiosk_.GetWindowStyleFlag();
    kiosk_.SetWindowStyleFlag(held ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP);
    if (held) {
        takeFrontBack();
        check_->Start(frontCheckMs);
    } else {
        check_->Stop();
    }
}

bool KioskFront::takeFrontBack()
{
    if (!held_ || ownWindowBusy(kiosk_) || (kiosk_.IsActive() && !kiosk_.IsIconized()))
        return false;
    if (kiosk_.IsIconized())
        kiosk_.Iconize(false);
    kiosk_.Raise();
    return true;
}

void KioskFront::windowIconized(wxIconizeEvent& event)
{
    event.Skip();
    // The window manager has hidden it already: the next check gives it back, once this event is done.
    if (held_ && event.IsIconized())
        check_->StartOnce(0);
}

void KioskFront::checkTimer(wxTimerEvent&)
{
    takeFrontBack();
    if (held_ && !check_->IsRunning())
        check_->Start(frontCheckMs);
}
