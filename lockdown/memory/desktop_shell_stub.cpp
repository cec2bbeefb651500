// In-memory desktop for the tests and for sessions no program can lock: windows keep their shown, enabled and
// minimised states, hooks are kept in a list, and key events reach the hook only through feedKey.
#include "lockdown/desktop_shell_backend.h"
#include "lockdown/memory/desktop_shell_stub.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace desktop_shell {

// A window handle is the address of one of these records. Closing only clears open, and the record
// stays allocated, so its address cannot turn up again as another window's handle.
struct WindowRecord
{
    std::string className;
    std::string title;
    stub::WindowState state;
    bool open = true;
};

struct HookRecord
{
    KeyboardHookProc proc;
};

namespace {

// The lock-down's worker and the window thread both reach the desktop.
std::mutex guard;

// Everything reset() clears in one assignment. Read or change it only with guard held. Windows and
// hooks sit behind unique_ptr so that growing a vector does not move the records whose addresses
// serve as handles.
struct Desktop
{
    std::vector<std::unique_ptr<WindowRecord>> windows;
    std::vector<std::unique_ptr<HookRecord>> hooks;
    std::vector<std::string> journal;
    // Gets one entry with each "install hook" or "remove hook" line of the journal, so the two can
    // be matched in order.
    std::vector<std::thread::id> hookThreads;
    std::vector<stub::PassedOn> passedOn;
    std::map<int, bool> keysDown;
};

Desktop desktop;
// Records of earlier resets stay allocated so a stale handle never matches a new window or hook.
std::vector<std::unique_ptr<WindowRecord>> oldWindows;
std::vector<std::unique_ptr<HookRecord>> oldHooks;

// "Shell_TrayWnd" equals "Shell_traywnd" here. The sizes are compared first because std::equal
// would otherwise read past a shorter second string, and the characters are taken as unsigned
// because std::tolower is undefined for negative values.
bool sameIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size()
        && std::equal(a.begin(), a.end(), other.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The caller must already hold guard, which is not recursive. The handle is only compared, not
// dereferenced, so null, closed and stale handles all come back as nullptr.
WindowRecord* openWindow(WindowHandle window)
{
    for (auto& w : desktop.windows)
        if (w.get() == window && w->open)
            return w.get();
    return nullptr;
}

const char* commandName(ShowCommand command)
{
    switch (command) {
    case ShowCommand::hide: return "hide";
    case ShowCommand::show: return "show";
    case ShowCommand::restore: return "restore";
    }
    return "?";
}

}

// The operations themselves; standInDesktop() hands them out as a Backend.
namespace standin {

// A null className or title matches anything, so two nulls give the first open window. The class
// ignores case while the title must match exactly; among several matches the one added first wins.
WindowHandle findWindow(const char* className, const char* title)
{
    std::lock_guard<std::mutex> lock(guard);
    for (auto& w : desktop.windows) {
        if (!w->open)
            continue;
        if (className && !sameIgnoringCase(w->className, className))
            continue;
        if (title && w->title != title)
            continue;
        return w.get();
    }
    return nullptr;
}

void showWindow(WindowHandle window, ShowCommand command)
{
    std::lock_guard<std::mutex> lock(guard);
    WindowRecord* w = openWindow(window);
    if (!w)
        return;
    switch (command) {
    case ShowCommand::hide:
        w->state.shown = false;
        break;
    case ShowCommand::show:
        w->state.shown = true;
        break;
    // Only restore clears minimised; a minimised window that gets show is shown and still
    // minimised.
    case ShowCommand::restore:
        w->state.shown = true;
        w->state.minimised = false;
        break;
    }
    // Written even when the state was already as asked, but not for a missing or closed window,
    // because of the early return above.
    desktop.journal.push_back(std::string(commandName(command)) + " " + w->className);
}

void enableWindow(WindowHandle window, bool enabled)
{
    std::lock_guard<std::mutex> lock(guard);
    WindowRecord* w = openWindow(window);
    if (!w)
        return;
    w->state.enabled = enabled;
    desktop.journal.push_back((enabled ? "enable " : "disable ") + w->className);
}

// A null procedure is refused without a journal entry. Installing the same procedure twice makes
// two hooks with separate handles.
HookHandle installKeyboardHook(KeyboardHookProc proc)
{
    if (!proc)
        return nullptr;
    std::lock_guard<std::mutex> lock(guard);
    desktop.hooks.push_back(std::make_unique<HookRecord>(HookRecord{proc}));
    desktop.journal.push_back("install hook");
    desktop.hookThreads.push_back(std::this_thread::get_id());
    return desktop.hooks.back().get();
}

void removeKeyboardHook(HookHandle hook)
{
    std::lock_guard<std::mutex> lock(guard);
    auto found = std::find_if(desktop.hooks.begin(), desktop.hooks.end(),
                              [hook](const std::unique_ptr<HookRecord>& h) { return h.get() == hook; });
    if (found == desktop.hooks.end())
        return;
    // The record is kept rather than freed, so its address cannot become a later hook's handle.
    // Removing the same handle again finds nothing and leaves no journal entry.
    oldHooks.push_back(std::move(*found));
    desktop.hooks.erase(found);
    desktop.journal.push_back("remove hook");
    desktop.hookThreads.push_back(std::this_thread::get_id());
}

// Only records the call; no earlier hook in the list is run. The answer, 2, differs from the 1
// with which KeyboardProc blocks a key, so the two outcomes can be told apart.
LRESULT callNextHook(HookHandle hook, int code, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(guard);
    desktop.passedOn.push_back({hook, code, wParam, lParam});
    return stub::nextHookAnswer;
}

bool isKeyDown(int key)
{
    std::lock_guard<std::mutex> lock(guard);
    // A key that was never set counts as up, and find avoids adding an entry for it.
    auto found = desktop.keysDown.find(key);
    return found != desktop.keysDown.end() && found->second;
}

}

namespace {

// Holds no state of its own. The standin:: prefix is needed: without it each member would call
// itself.
class StandInDesktop final : public Backend
{
public:
    WindowHandle findWindow(const char* className, const char* title) override
    {
        return standin::findWindow(className, title);
    }
    void showWindow(WindowHandle window, ShowCommand command) override { standin::showWindow(window, command); }
    void enableWindow(WindowHandle window, bool enabled) override { standin::enableWindow(window, enabled); }
    HookHandle installKeyboardHook(KeyboardHookProc proc) override { return standin::installKeyboardHook(proc); }
    void removeKeyboardHook(HookHandle hook) override { standin::removeKeyboardHook(hook); }
    LRESULT callNextHook(HookHandle hook, int code, WPARAM wParam, LPARAM lParam) override
    {
        return standin::callNextHook(hook, code, wParam, lParam);
    }
    bool isKeyDown(int key) override { return standin::isKeyDown(key); }
};

}

Backend& standInDesktop()
{
    static StandInDesktop desktop;
    return desktop;
}

namespace stub {

void reset()
{
    // Done before guard is taken, so the lock on the choice of desktop and this one are not held
    // together.
    useStandInDesktop();
    std::lock_guard<std::mutex> lock(guard);
    for (auto& w : desktop.windows)
        oldWindows.push_back(std::move(w));
    for (auto& h : desktop.hooks)
        oldHooks.push_back(std::move(h));
    desktop = Desktop{};
}

WindowHandle addWindow(const std::string& className, const std::string& title, WindowState state)
{
    std::lock_guard<std::mutex> lock(guard);
    desktop.windows.push_back(std::make_unique<WindowRecord>(WindowRecord{className, title, state, true}));
    return desktop.windows.back().get();
}

void closeWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(guard);
    if (WindowRecord* w = openWindow(window))
        w->open = false;
}

// A closed or unknown window yields the default state: shown, enabled and not minimised.
WindowState state(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(guard);
    WindowRecord* w = openWindow(window);
    return w ? w->state : WindowState{};
}

// Arranges the state directly and leaves no journal entry, so the journal holds only what went
// through the shell operations.
void setState(WindowHandle window, WindowState state)
{
    std::lock_guard<std::mutex> lock(guard);
    if (WindowRecord* w = openWindow(window))
        w->state = state;
}

std::vector<std::string> journal()
{
    std::lock_guard<std::mutex> lock(guard);
    return desktop.journal;
}

std::size_t hookCount()
{
    std::lock_guard<std::mutex> lock(guard);
    return desktop.hooks.size();
}

std::vector<std::thread::id> hookThreads()
{
    std::lock_guard<std::mutex> lock(guard);
    return desktop.hookThreads;
}

void setKeyDown(int key, bool down)
{
    std::lock_guard<std::mutex> lock(guard);
    desktop.keysDown[key] = down;
}

std::vector<PassedOn> passedOn()
{
    std::lock_guard<std::mutex> lock(guard);
    return desktop.passedOn;
}

// With KeyboardProc installed and code 0, leftWinKey sets result to 1, while an ordinary letter
// goes through callNextHook and sets it to 2. The lParam points at this call's own copy of the
// event, so one read back from passedOn() must not be dereferenced afterwards. Without a hook,
// result is left untouched.
bool feedKey(int code, WPARAM message, KeyEvent event, LRESULT& result)
{
    KeyboardHookProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(guard);
        if (desktop.hooks.empty())
            return false;
        proc = desktop.hooks.back()->proc;
    }
    // Called outside the lock: the procedure itself asks for key states and the next hook.
    result = proc(code, message, reinterpret_cast<LPARAM>(&event));
    return true;
}

}

}
