#pragma once

// The in-memory stand-in's controls: tests arrange the desktop and read what the lock-down did to it.
#include "lockdown/desktop_shell.h"

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace desktop_shell {

namespace stub {

struct WindowState
{
    bool shown = true;
    bool enabled = true;
    bool minimised = false;
};

/// Forgets every window, hook, key state and record of earlier calls, and makes the stand-in the desktop
/// that every operation acts on from now on.
void reset();

WindowHandle addWindow(const std::string& className, const std::string& title, WindowState state = {});
/// The window goes away: look-ups no longer find it, operations on its handle do nothing.
void closeWindow(WindowHandle window);
WindowState state(WindowHandle window);
void setState(WindowHandle window, WindowState state);

/// Show, hide, enable and hook operations in the order they happened, e.g. "hide Progman", "install hook".
std::vector<std::string> journal();

std::size_t hookCount();
/// The thread of every hook installation and removal, in order.
std::vector<std::thread::id> hookThreads();

void setKeyDown(int key, bool down);

/// What callNextHook returns: the answer of the rest of the chain.
constexpr LRESULT nextHookAnswer = 2;

struct PassedOn
{
    HookHandle hook;
    int code;
    WPARAM wParam;
    LPARAM lParam;
};
/// Every call of callNextHook, in order.
std::vector<PassedOn> passedOn();

/// Delivers a key event to the most recently installed hook, as the platform would.
/// Returns false when no hook is installed (the event goes straight to its window).
bool feedKey(int code, WPARAM message, KeyEvent event, LRESULT& result);

}

}
