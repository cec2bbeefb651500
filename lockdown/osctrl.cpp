#include "lockdown/osctrl.h"

#include "store/changewatch.h"
#include "store/connection.h"
#include "store/db.h"
#include "domain/policylevels.h"
#include "store/store_conf.h"

#include <wx/app.h>

#include <atomic>

desktop_shell::HookHandle keyboardHook = nullptr;

namespace {

using namespace lockdownkeys;

constexpr int keyEventCode = 0;
constexpr LRESULT blocked = 1;

// Every hook request takes a ticket; a queued request that is no longer the newest is dropped,
// so a request still waiting in the queue can never undo a later one (the exit steps' removal above all).
std::atomic<unsigned long> lastHookTicket{0};
// What the last request asked for (-1 before any): a pass that asks the same again changes nothing,
// so it need not wake the window thread five times a second.
std::atomic<int> lastHookWanted{-1};

void applyKeyboardHook(bool wanted)
{
    if (wanted && !keyboardHook)
        keyboardHook = desktop_shell::installKeyboardHook(KeyboardProc);
    else if (!wanted && keyboardHook) {
        desktop_shell::removeKeyboardHook(keyboardHook);
        keyboardHook = nullptr;
    }
}

// The platform delivers hooked key events through the installing thread's message loop and the worker
// runs none: the window thread installs and removes the hook, on the worker's request.
void requestKeyboardHook(bool wanted)
{
    if (lastHookWanted.exchange(wanted ? 1 : 0) == (wanted ? 1 : 0) && !wxThread::IsMain())
        return;
    const unsigned long ticket = ++lastHookTicket;
    if (wxThread::IsMain() || !wxTheApp) {
        applyKeyboardHook(wanted);
        return;
    }
    wxTheApp->CallAfter([ticket, wanted] {
        if (ticket == lastHookTicket)
            applyKeyboardHook(wanted);
    });
}

bool blocksKey(const desktop_shell::KeyEvent& event)
{
    // Some desktops (Wine) leave the event's Alt flag unset: the key state tells as well.
    const bool alt = (event.flags & altFlag) != 0 || desktop_shell::isKeyDown(altKey);
    switch (event.key) {
    case leftWinKey:
    case rightWinKey:
        return true;
    case tabKey:
    case f4Key:
        return alt;
    case escKey:
        return alt || desktop_shell::isKeyDown(ctrlKey);
    case deleteKey:
        return alt && desktop_shell::isKeyDown(ctrlKey);
    default:
        return false;
    }
}

}

LRESULT DESKTOP_SHELL_HOOK_CALL KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == keyEventCode && blocksKey(desktop_shell::keyEventOf(lParam)))
        return blocked;
    return desktop_shell::callNextHook(keyboardHook, code, wParam, lParam);
}

OSControls::OSControls(store::ChangeWatch::Clocks watchClocks)
    : wxThread(wxTHREAD_JOINABLE), policyStore(std::make_unique<SQLiteDB>(store::programStore())),
      policyWatch(std::make_unique<store::ChangeWatch>(store::programStore(), std::chrono::seconds(5),
                                                       std::chrono::seconds(2), std::move(watchClocks)))
{
    runPolicy();
}

OSControls::~OSControls() = default;

wxThread::ExitCode OSControls::Entry()
{
    while (!TestDestroy()) {
        runPolicy();
        Sleep(200);
    }
    return 0;
}

int OSControls::storedPolicyLevel()
{
    // While a file or print dialog reads the working folder, the store is left alone; the last level holds.
    if (store::ConnectionPause::active())
        return policyLevelRead;
    if (!policyWatch->unchanged()) {
        policyLevelRead = policyStore->getSysPolicyLevel();
        policyWatch->readDone(policyStore->resultCode == 0);
    }
    return policyLevelRead;
}

void OSControls::runPolicy()
{
    // Every pass applies the level again, read or not: a window opened since the last pass is put back.
    const PolicyLevel* switches = policyLevel(storedPolicyLevel());
    // The read may have waited on the store while the kiosk was closing.
    if (switches == nullptr || !applying)
        return;
    enableTaskbar(switches->taskbar);
    enableDesktop(switches->desktop);
    enableTaskmanager(switches->taskManager);
}

void OSControls::setFrontHolder(std::function<void(bool)> holder)
{
    frontHolder = std::move(holder);
    frontHeldTold = -1;
}

void OSControls::tellFront(bool held)
{
    if (!frontHolder || frontHeldTold.exchange(held ? 1 : 0) == (held ? 1 : 0))
        return;
    if (wxThread::IsMain() || !wxTheApp) {
        frontHolder(held);
        return;
    }
    auto holder = frontHolder;
    wxTheApp->CallAfter([holder, held] { holder(held); });
}

void OSControls::enableDesktop(bool on)
{
    const auto desktop = desktop_shell::findWindow("Progman", "Program Manager");
    desktop_shell::showWindow(desktop, on ? desktop_shell::ShowCommand::show : desktop_shell::ShowCommand::hide);
}

void OSControls::enableTaskbar(bool on)
{
    taskbarWnd = desktop_shell::findWindow("Shell_traywnd", nullptr);
    if (on) {
        desktop_shell::enableWindow(taskbarWnd, true);
        desktop_shell::showWindow(taskbarWnd, desktop_shell::ShowCommand::show);
        requestKeyboardHook(false);
        tellFront(false);
    } else {
        desktop_shell::enableWindow(taskbarWnd, false);
        desktop_shell::showWindow(taskbarWnd, desktop_shell::ShowCommand::hide);
        requestKeyboardHook(true);
        tellFront(true);
    }
}

void OSControls::enableTaskmanager(bool on)
{
    taskManagerWnd = desktop_shell::findWindow(nullptr, "Windows Task Manager");
    if (on) {
        desktop_shell::showWindow(taskManagerWnd, desktop_shell::ShowCommand::restore);
        desktop_shell::enableWindow(taskManagerWnd, true);
    } else {
        desktop_shell::showWindow(taskManagerWnd, desktop_shell::ShowCommand::hide);
        desktop_shell::enableWindow(taskManagerWnd, false);
    }
}
