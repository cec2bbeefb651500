// The shell layer where there is no Windows shell: every operation goes to the desktop chosen at the first one.
#include "lockdown/desktop_shell_backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace desktop_shell {

namespace {

std::mutex choiceGuard;
std::atomic<Backend*> chosen{nullptr};

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

/// The X11 desktop of this session, or the stand-in with one line on standard error saying why not.
Backend* chooseDesktop()
{
    std::string whyNot;
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    if (isSet("WAYLAND_DISPLAY") || (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0))
        whyNot = "under Wayland no program may hide other programs' windows or take the system keys "
                 "(log in to the \"Ostrel kiosk\" session instead, see README)";
    else if (!isSet("DISPLAY"))
        whyNot = "there is no X11 display (DISPLAY is not set)";
    else if (auto desktop = openX11Desktop(std::getenv("DISPLAY"), whyNot))
        return desktop.release();   // lives as long as the program, like the windows it hides
    std::fprintf(stderr, "the desktop cannot be locked in this session: %s\n", whyNot.c_str());
    return &standInDesktop();
}

Backend& current()
{
    if (Backend* desktop = chosen.load(std::memory_order_acquire))
        return *desktop;
    std::lock_guard<std::mutex> lock(choiceGuard);
    if (chosen.load(std::memory_order_relaxed) == nullptr)
        chosen.store(chooseDesktop(), std::memory_order_release);
    return *chosen.load(std::memory_order_relaxed);
}

}

void useStandInDesktop()
{
    std::lock_guard<std::mutex> lock(choiceGuard);
    chosen.store(&standInDesktop(), std::memory_order_release);
}

WindowHandle findWindow(const char* className, const char* title)
{
    return current().findWindow(className, title);
}

void showWindow(WindowHandle window, ShowCommand command)
{
    current().showWindow(window, command);
}

void enableWindow(WindowHandle window, bool enabled)
{
    current().enableWindow(window, enabled);
}

HookHandle installKeyboardHook(KeyboardHookProc proc)
{
    return current().installKeyboardHook(proc);
}

void removeKeyboardHook(HookHandle hook)
{
    current().removeKeyboardHook(hook);
}

LRESULT callNextHook(HookHandle hook, int code, WPARAM wParam, LPARAM lParam)
{
    return current().callNextHook(hook, code, wParam, lParam);
}

KeyEvent keyEventOf(LPARAM lParam)
{
    return *reinterpret_cast<const KeyEvent*>(lParam);
}

bool isKeyDown(int key)
{
    return current().isKeyDown(key);
}

}
