#pragma once

#include <wx/thread.h>

#include <atomic>
#include <functional>
#include <memory>

#include "lockdown/desktop_shell.h"
#include "store/changewatch.h"

class SQLiteDB;

/// The virtual-key codes the keyboard hook decides on, and the key event's flag for a held Alt.
namespace lockdownkeys {
enum : unsigned long
{
    tabKey = 0x09,
    ctrlKey = 0x11,
    altKey = 0x12,
    escKey = 0x1B,
    deleteKey = 0x2E,
    leftWinKey = 0x5B,
    rightWinKey = 0x5C,
    f4Key = 0x73,
};

constexpr unsigned long altFlag = 0x20;
}

/// The installed low-level keyboard hook, or nullptr. Only the window thread changes it.
extern desktop_shell::HookHandle keyboardHook;

/// Blocks the system shortcut keys while the taskbar is locked; everything else goes down the chain.
LRESULT DESKTOP_SHELL_HOOK_CALL KeyboardProc(int code, WPARAM wParam, LPARAM lParam);

/// Locks the desktop down to the stored policy level and keeps re-applying it while the kiosk runs.
class OSControls : public wxThread
{
public:
    /// Applies the stored level once, on the calling thread; the thread itself starts with Create and Run.
    /// The clocks tell how long an unchanged store is trusted between reads; tests drive their own.
    explicit OSControls(store::ChangeWatch::Clocks watchClocks = store::ChangeWatch::realClocks());
    ~OSControls() override;

    void runPolicy();
    /// From now on no pass applies the level again, so the desktop can be given back before the thread ends.
    void stopApplying() { applying = false; }
    /// Told on the window thread whenever the kiosk's window must start or stop holding the front: true at
    /// the levels that hide the taskbar. Set before the thread runs; told the current state on the next pass.
    void setFrontHolder(std::function<void(bool)> holder);
    void enableDesktop(bool on);
    void enableTaskbar(bool on);
    void enableTaskmanager(bool on);

protected:
    ExitCode Entry() override;

private:
    desktop_shell::WindowHandle taskManagerWnd = nullptr;
    desktop_shell::WindowHandle taskbarWnd = nullptr;
    std::unique_ptr<SQLiteDB> policyStore;
    std::unique_ptr<store::ChangeWatch> policyWatch;
    int policyLevelRead = 0;
    std::atomic<bool> applying{true};
    std::function<void(bool)> frontHolder;
    std::atomic<int> frontHeldTold{-1};

    /// Tells the front holder, on the window thread, when what it must do changes.
    void tellFront(bool held);

    /// The stored level, read again only when the store may have changed since the last read.
    int storedPolicyLevel();
};
