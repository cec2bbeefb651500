#pragma once

// The desktops the shell layer can act on where there is no Windows shell; one is chosen while the kiosk runs.
#include "lockdown/desktop_shell.h"

#include <memory>
#include <string>

#if !defined(_WIN32)

namespace desktop_shell {

/// The platform operations of desktop_shell.h, as one desktop carries them out.
class Backend
{
public:
    virtual ~Backend() = default;

    virtual WindowHandle findWindow(const char* className, const char* title) = 0;
    virtual void showWindow(WindowHandle window, ShowCommand command) = 0;
    virtual void enableWindow(WindowHandle window, bool enabled) = 0;
    virtual HookHandle installKeyboardHook(KeyboardHookProc proc) = 0;
    virtual void removeKeyboardHook(HookHandle hook) = 0;
    virtual LRESULT callNextHook(HookHandle hook, int code, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool isKeyDown(int key) = 0;
};

/// The in-memory desktop of desktop_shell_stub.cpp; it lives as long as the program.
Backend& standInDesktop();
/// From now on every operation acts on the in-memory desktop, whatever display the program has.
void useStandInDesktop();

/// The X11 display named by displayName, or nullptr with the reason in whyNot.
std::unique_ptr<Backend> openX11Desktop(const std::string& displayName, std::string& whyNot);

}

#endif
