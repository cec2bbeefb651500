#pragma once

// The few window-manager and keyboard-hook operations the lock-down needs.
// Windows: the real user-interface calls (desktop_shell_win.cpp).
// Elsewhere, chosen when the kiosk starts (desktop_shell_posix.cpp): an X11 desktop through EWMH and Xlib
// (desktop_shell_x11.cpp), or an in-memory stand-in (desktop_shell_stub.cpp) where no program can lock
// the desktop, so the lock-down builds, runs and is tested anywhere.

#if defined(_WIN32)

#if defined(__WXMSW__)
#include <wx/msw/wrapwin.h>   // windows.h without the macros that clash with wx names
#else
#include <windows.h>
#endif

#define DESKTOP_SHELL_HOOK_CALL CALLBACK

namespace desktop_shell {
using WindowHandle = HWND;
using HookHandle = HHOOK;
}

#else

#include <cstdint>

// The hook procedure's parameter and result types, so the lock-down is written the same on every platform.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#define DESKTOP_SHELL_HOOK_CALL

namespace desktop_shell {
struct WindowRecord;
struct HookRecord;
using WindowHandle = WindowRecord*;
using HookHandle = HookRecord*;
}

#endif

namespace desktop_shell {

using KeyboardHookProc = LRESULT(DESKTOP_SHELL_HOOK_CALL*)(int code, WPARAM wParam, LPARAM lParam);

enum class ShowCommand : int
{
    hide = 0,
    show = 5,
    restore = 9,   // shown and no longer minimised
};

/// What the hook procedure needs from a low-level key event.
struct KeyEvent
{
    unsigned long key;     // virtual-key code
    unsigned long flags;   // 0x20: Alt was down
};

/// First top-level window of that class and title; nullptr matches any. Class names ignore case.
/// Returns nullptr when none matches. On an X11 desktop the Windows shell's desktop, taskbar and task
/// manager stand for every desktop window, every dock and panel, and every task manager there.
WindowHandle findWindow(const char* className, const char* title);

// Operations on a nullptr window do nothing.
void showWindow(WindowHandle window, ShowCommand command);
void enableWindow(WindowHandle window, bool enabled);

/// Installs a low-level keyboard hook for every thread of the desktop; it runs on the calling thread,
/// which must run a message loop. Returns nullptr on failure.
HookHandle installKeyboardHook(KeyboardHookProc proc);
void removeKeyboardHook(HookHandle hook);
LRESULT callNextHook(HookHandle hook, int code, WPARAM wParam, LPARAM lParam);

/// The key event a low-level keyboard hook receives in lParam.
KeyEvent keyEventOf(LPARAM lParam);

/// True while the key (virtual-key code) is held down.
bool isKeyDown(int key);

}
