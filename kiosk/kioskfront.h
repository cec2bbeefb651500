#pragma once

#include <wx/event.h>

#include <memory>

class wxFrame;
class wxIconizeEvent;
class wxTimer;
class wxTimerEvent;

/// Keeps a locked kiosk in front: while held, its window stays above every other window, is given back at
/// once when something minimises it, and takes the keys back when another program takes them. The window
/// keeps its own size and layout.
class KioskFront : public wxEvtHandler
{
public:
    explicit KioskFront(wxFrame& kiosk);
    ~KioskFront() override;

    /// Held at the levels that hide the taskbar; let go at the others and before the kiosk closes.
    void hold(bool held);
    bool held() const { return held_; }

    /// Puts the kiosk back in front with the keys unless it has them or one of its dialogs or other windows
    /// has them; true when it did.
    bool takeFrontBack();

private:
    void windowIconized(wxIconizeEvent& event);
    void checkTimer(wxTimerEvent& event);

    wxFrame& kiosk_;
    std::unique_ptr<wxTimer> check_;
    bool held_ = false;
};
