#pragma once

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/log.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// Pumps events until cond holds or the time is up; returns cond's last answer.
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(5));

/// Pumps pending events for a short while (timers, idle, deferred calls).
void pumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(50));

/// Sends a command event of the given type to a control, as a person's action would.
void sendCommand(wxWindow* control, wxEventType type);

/// Presses a button.
void click(wxWindow* button);

/// Presses Enter in a text field that processes Enter.
void pressEnter(wxWindow* field);

/// While one lives, a modal dialog that no expectation answers is shown for real, for keys typed into it.
class RealDialogs
{
public:
    RealDialogs();
    ~RealDialogs();
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;
};

/// Runs each step once, one after another with a pause before each, from timers: the steps still run while
/// a real modal dialog keeps its own event loop. A step left unrun when it dies is a test failure.
class KeysLater
{
public:
    KeysLater(std::vector<std::function<void()>> steps, std::chrono::milliseconds pause = std::chrono::milliseconds(400));
    ~KeysLater();
    bool done() const;

private:
    struct Impl;
    Impl* impl_;
};

/// Presses Escape once, after the time given, into whatever has the keys: a real dialog that the keys of a
/// test failed to close is cancelled, so the test fails instead of hanging.
class EscapeLater
{
public:
    explicit EscapeLater(std::chrono::milliseconds after = std::chrono::seconds(6));
    ~EscapeLater();
    /// True when Escape had to be pressed.
    bool pressed() const;

private:
    struct Impl;
    Impl* impl_;
};

/// True when a static text under root shows exactly this label.
bool showsText(wxWindow* root, const wxString& wanted);

/// Every static text under root whose label is wider than its box, and every grid column label wider
/// than its column (with the grid's margin), as "name: label" — what a person would see cut off.
std::vector<std::string> cutLabels(wxWindow* root);

/// Finds a child window by its window name under root; fails the test when missing.
template <class T>
T* findChild(wxWindow* root, const wxString& name)
{
    T* found = dynamic_cast<T*>(wxWindow::FindWindowByName(name, root));
    EXPECT_NE(found, nullptr) << "no window named " << name;
    return found;
}

/// Collects what is sent through wx logging while it lives, instead of showing message boxes.
class LogCapture : public wxLog
{
public:
    struct Entry
    {
        wxLogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;

    const std::vector<Entry>& entries() const { return entries_; }
    /// The texts logged at the given level, in order.
    std::vector<std::string> texts(wxLogLevel level) const;
    void clear() { entries_.clear(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::vector<Entry> entries_;
    wxLog* previous_;
};
