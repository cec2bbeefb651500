// Desktop lock-down against the in-memory desktop: level switches, the worker's passes, the keyboard hook
// (kept on the window thread) and the exit steps.
#include "lockdown/desktop_shell.h"
#include "lockdown/memory/desktop_shell_stub.h"
#include "tests/support/gui_harness.h"
#include "lockdown/osctrl.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace shell = desktop_shell;
using shell::stub::WindowState;

namespace {

using namespace lockdownkeys;

// Keys and a flag the hook does not decide on, to show it lets them through.
enum : int
{
    shiftKey = 0x10,
    aKey = 0x41,
};
constexpr unsigned long extendedFlag = 0x01;

// The hook sees presses and releases, plain and with Alt held (system keys).
constexpr WPARAM keyMessages[] = {0x100, 0x101, 0x104, 0x105};

// The fields are shown, enabled and minimised, in that order. A minimised window still counts as
// shown and enabled, so a test that cares about it has to compare all three.
constexpr WindowState onState{true, true, false};
constexpr WindowState offState{false, false, false};
constexpr WindowState minimisedState{true, true, true};

// Takes text, not a number, so that tests can also store values such as "abc" or an empty string.
// The upsert leaves a single row whether or not a level was stored before; it relies on key being
// unique in config.
void storeLevel(const std::string& value)
{
    sql("insert into config(key, value) values('syspolicy', ?) on conflict(key) do update set value = excluded.value",
        {value});
}

bool sameState(WindowState a, WindowState b)
{
    return a.shown == b.shown && a.enabled == b.enabled && a.minimised == b.minimised;
}

std::string describe(WindowState s)
{
    return std::string(s.shown ? "shown" : "hidden") + (s.enabled ? " enabled" : " disabled")
        + (s.minimised ? " minimised" : "");
}

/// Waits for the worker without pumping events, so requests it posts to the window thread stay queued.
bool waitWithoutEvents(const std::function<bool()>& cond)
{
    // The steady clock keeps the five-second limit right even if the system time is changed during
    // the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cond()) {
        // The condition gets one last look at the deadline, so something that came true during the
        // final sleep is not reported as a timeout.
        if (std::chrono::steady_clock::now() >= end)
            return cond();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test stores a level, calls start() for the constructor's pass on the window thread, and
// calls run() only if it needs the worker's repeated passes. The level has to be stored before
// start(), or the first pass sees the old one. The test body itself plays the window thread, so
// requests from the worker are carried out only when the test pumps events.
class LockdownTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Requests left in the queue by an earlier test are worked off first, so that the hook
        // check below sees their effect and they cannot reach this test's desktop.
        pumpEvents();
        ASSERT_EQ(keyboardHook, nullptr) << "an earlier test left a hook behind";
        freshDesktop(onState, onState, onState);
    }

    // The order matters: finish() needs the windows to switch them back on, and pumping then
    // empties the queue of what the worker posted. Only after that may the stub forget its
    // windows. If the test has already called finish(), the second call does nothing.
    void TearDown() override
    {
        finish();
        pumpEvents();
        shell::stub::reset();
    }

    // Replaces all three handles and starts an empty journal, so tests can compare the journal as
    // a whole. Call it only while no lockdown exists, as in SetUp or after finish(), because a
    // running worker would otherwise see the windows vanish under it.
    void freshDesktop(WindowState desktopState, WindowState taskbarState, WindowState taskManagerState)
    {
        shell::stub::reset();
        desktop = shell::stub::addWindow("Progman", "Program Manager", desktopState);
        // The lock-down asks for "Shell_traywnd": class names match whatever their case.
        taskbar = shell::stub::addWindow("Shell_TrayWnd", "", taskbarState);
        taskManager = shell::stub::addWindow("TaskMgrFake", "Windows Task Manager", taskManagerState);
    }

    void start(store::ChangeWatch::Clocks watchClocks = store::ChangeWatch::realClocks())
    {
        lockdown = std::make_unique<OSControls>(std::move(watchClocks));
    }

    // A failed assertion here returns from this helper with running still false, so finish() does
    // not try to stop a worker that never started.
    void run()
    {
        ASSERT_EQ(lockdown->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(lockdown->Run(), wxTHREAD_NO_ERROR);
        running = true;
    }

    /// The kiosk's exit steps: stop the worker and wait for it, then switch everything back on.
    void finish()
    {
        if (!lockdown)
            return;
        // The worker has to be gone before the switches go on. One more pass at level 8 would hide
        // the windows again and ask for a new hook.
        if (running)
            lockdown->Delete();
        running = false;
        // Turning the taskbar on also removes the keyboard hook, so no separate step is needed for
        // it.
        lockdown->enableTaskbar(true);
        lockdown->enableDesktop(true);
        lockdown->enableTaskmanager(true);
        lockdown.reset();
    }

    // Looks at visibility and the stub's hook count only. Tests that wait for the worker also
    // check keyboardHook, the program's own record of the hook.
    bool everythingLocked()
    {
        return !shell::stub::state(desktop).shown && !shell::stub::state(taskbar).shown
            && !shell::stub::state(taskManager).shown && shell::stub::hookCount() == 1;
    }

    // Compares with a fixed state, not with the one the test began with: a task manager that was
    // minimised or disabled must also come back open and usable.
    void expectEverythingBack()
    {
        EXPECT_TRUE(sameState(shell::stub::state(desktop), {true, true, false}));
        EXPECT_TRUE(sameState(shell::stub::state(taskbar), {true, true, false}));
        EXPECT_TRUE(sameState(shell::stub::state(taskManager), {true, true, false}))
            << describe(shell::stub::state(taskManager));
        EXPECT_EQ(shell::stub::hookCount(), 0u);
        EXPECT_EQ(keyboardHook, nullptr);
    }

    // Windows calls a low-level keyboard hook through the message loop of the thread that
    // installed it, so a hook set by the worker would depend on a loop there. Removals are held to
    // the same thread. With no hook activity recorded the check passes, so callers assert the hook
    // count as well.
    void expectHooksOnWindowThread()
    {
        for (auto id : shell::stub::hookThreads())
            EXPECT_EQ(id, std::this_thread::get_id()) << "hook installed or removed off the window thread";
    }

    std::unique_ptr<OSControls> lockdown;
    bool running = false;
    shell::WindowHandle desktop = nullptr;
    shell::WindowHandle taskbar = nullptr;
    shell::WindowHandle taskManager = nullptr;
};

// Runs sixteen combinations, eight levels from two starting desktops. Level 1 leaves everything
// on, 2 to 4 turn off one switch, 5 to 7 turn off two, and 8 turns off all three.
TEST_F(LockdownTest, EachLevelSetsItsSwitchesInOnePass)
{
    struct Level
    {
        int level;
        bool desktop;
        bool taskbar;   // off also blocks the shortcut keys
        bool taskManager;
    };
    const Level levels[] = {
        {1, true, true, true},    {2, false, true, true},  {3, true, false, true},  {4, true, true, false},
        {5, false, false, true}, {6, false, true, false}, {7, true, false, false}, {8, false, false, false},
    };
    // From a desktop where everything is on, and from one where everything is already off,
    // so both directions of every switch are exercised.
    const WindowState starts[] = {onState, offState};

    for (const auto& start : starts) {
        for (const auto& c : levels) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " from " + describe(start));
            // The task manager starts minimised in both rounds, so a level that allows it has to
            // restore the window as well as show and enable it.
            freshDesktop(start, start, WindowState{start.shown, start.enabled, true});
            storeLevel(std::to_string(c.level));

            this->start();   // the constructor's pass

            // Only visibility is checked for the desktop, because its switch shows or hides the
            // window without enabling or disabling it. Starting from offState it stays disabled
            // even at level 1.
            EXPECT_EQ(shell::stub::state(desktop).shown, c.desktop);
            EXPECT_EQ(shell::stub::state(taskbar).shown, c.taskbar);
            EXPECT_EQ(shell::stub::state(taskbar).enabled, c.taskbar);
            const WindowState tm = shell::stub::state(taskManager);
            // When the task manager is off, its minimised flag is left out of the check, since
            // hiding and disabling do not have to clear it.
            if (c.taskManager)
                EXPECT_TRUE(sameState(tm, {true, true, false})) << describe(tm);
            else
                EXPECT_TRUE(!tm.shown && !tm.enabled) << describe(tm);
            EXPECT_EQ(shell::stub::hookCount(), c.taskbar ? 0u : 1u);
            EXPECT_EQ(keyboardHook != nullptr, !c.taskbar);

            LRESULT result = 0;
            // Without a hook feedKey reports false and result stays 0. Requiring both hooked and
            // an answer of 1 tells a blocked key from a key that no hook saw.
            const bool hooked = shell::stub::feedKey(0, keyMessages[0], {leftWinKey, 0}, result);
            EXPECT_EQ(hooked && result == 1, !c.taskbar) << "Windows key blocked only while the taskbar is off";

            finish();
        }
    }
}

// Comparing the whole journal checks the order and also that nothing extra happens. Going off, the
// taskbar is disabled before it is hidden, but the task manager is hidden before it is disabled.
// Going on at level 1 leaves no "remove hook" entry, as there was no hook to remove.
TEST_F(LockdownTest, SwitchesRunTaskbarThenDesktopThenTaskManager)
{
    struct Case
    {
        int level;
        WindowState start;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {8, onState,
         {"disable Shell_TrayWnd", "hide Shell_TrayWnd", "install hook", "hide Progman", "hide TaskMgrFake",
          "disable TaskMgrFake"}},
        {1, offState,
         {"enable Shell_TrayWnd", "show Shell_TrayWnd", "show Progman", "restore TaskMgrFake",
          "enable TaskMgrFake"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        freshDesktop(c.start, c.start, c.start);
        storeLevel(std::to_string(c.level));
        start();
        EXPECT_EQ(shell::stub::journal(), c.journal);
        finish();
    }
}

TEST_F(LockdownTest, ValueOutsideOneToEightChangesNothing)
{
    struct Case
    {
        const char* label;
        std::optional<std::string> stored;   // none: the level row is missing
    };
    const Case cases[] = {
        {"zero", "0"}, {"nine", "9"}, {"negative", "-2"}, {"not a number", "abc"}, {"empty", ""},
        {"row missing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Used twice per case, before the first pass and again after level 8, so a bad value is
        // tried both on an untouched desktop and on a locked one.
        auto storeCase = [&] {
            if (c.stored)
                storeLevel(*c.stored);
            else
                sql("delete from config where key = 'syspolicy'");
        };

        // At start: nothing is touched and no hook appears.
        freshDesktop(minimisedState, onState, minimisedState);
        storeCase();
        start();
        EXPECT_TRUE(shell::stub::journal().empty());
        EXPECT_EQ(shell::stub::hookCount(), 0u);
        // Starting minimised makes this telling: a bad value treated as level 1 would have
        // restored the window, and one treated as level 8 would have hidden it.
        EXPECT_TRUE(sameState(shell::stub::state(taskManager), minimisedState));

        // After level 8: everything stays locked, and a task manager opened meanwhile stays open.
        storeLevel("8");
        // No worker runs in this test. The pass happens on the calling thread and is finished on
        // return, so its result can be checked without waiting.
        lockdown->runPolicy();
        ASSERT_TRUE(everythingLocked());
        storeCase();
        shell::stub::setState(taskManager, onState);
        // Taken after the window was reopened by hand, so the comparison covers the next pass
        // alone.
        const auto before = shell::stub::journal();
        lockdown->runPolicy();
        EXPECT_EQ(shell::stub::journal(), before);
        EXPECT_FALSE(shell::stub::state(desktop).shown);
        EXPECT_FALSE(shell::stub::state(taskbar).shown);
        EXPECT_TRUE(sameState(shell::stub::state(taskManager), onState));
        EXPECT_EQ(shell::stub::hookCount(), 1u);

        finish();
    }
}

// The hook belongs to the taskbar switch but does not depend on finding the taskbar window: the
// journal still shows it installed, followed by the desktop being hidden.
TEST_F(LockdownTest, MissingWindowsAreSkippedAndThePassGoesOn)
{
    shell::stub::closeWindow(taskbar);
    shell::stub::closeWindow(taskManager);
    storeLevel("8");

    start();

    EXPECT_FALSE(shell::stub::state(desktop).shown);
    EXPECT_EQ(shell::stub::hookCount(), 1u);
    EXPECT_EQ(shell::stub::journal(), (std::vector<std::string>{"install hook", "hide Progman"}));
}

TEST_F(LockdownTest, ManyPassesKeepExactlyOneHookOnTheWindowThread)
{
    storeLevel("3");
    start();
    run();

    // Every pass at level 3 hides the taskbar again, even when it is already hidden, so the number
    // of hides serves as a count of passes. The first comes from the constructor.
    const auto taskbarHides = [] {
        const auto j = shell::stub::journal();
        return std::count(j.begin(), j.end(), "hide Shell_TrayWnd");
    };
    ASSERT_TRUE(waitUntil([&] { return taskbarHides() >= 10; }, std::chrono::seconds(30)));
    // Works off hook requests the worker may still have queued, so that a duplicate hook would
    // show up in the counts below.
    pumpEvents();

    EXPECT_EQ(shell::stub::hookCount(), 1u);
    const auto j = shell::stub::journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "install hook"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "remove hook"), 0);
    expectHooksOnWindowThread();
}

// Goes through 1, 8, 1 and 3 with the same worker, so the hook has to be installed, removed and
// installed again. Each wait must let events through, because the worker only asks for the hook
// and the window thread sets it.
TEST_F(LockdownTest, LevelStoredWhileRunningTakesEffectOnTheNextPass)
{
    storeLevel("1");
    start();
    run();

    storeLevel("8");
    ASSERT_TRUE(waitUntil([&] { return everythingLocked() && keyboardHook != nullptr; }));

    storeLevel("1");
    ASSERT_TRUE(waitUntil([&] {
        return shell::stub::state(desktop).shown && shell::stub::state(taskbar).shown
            && shell::stub::state(taskManager).shown && shell::stub::hookCount() == 0;
    }));
    EXPECT_EQ(keyboardHook, nullptr);

    storeLevel("3");
    ASSERT_TRUE(waitUntil([&] { return !shell::stub::state(taskbar).shown && shell::stub::hookCount() == 1; }));
    EXPECT_TRUE(shell::stub::state(desktop).shown);
    expectHooksOnWindowThread();
}

TEST_F(LockdownTest, LevelStoredAfterAQuietSpellTakesEffectOnTheNextPass)
{
    storeLevel("1");
    // Trust in an unchanged store never runs out by this clock: only the files can tell the passes of the change.
    store::ChangeWatch::Clocks stillClock = store::ChangeWatch::realClocks();
    // The start time is captured once and returned on every call, so no time ever seems to pass on
    // this clock. The other clocks stay real.
    stillClock.steady = [start = std::chrono::steady_clock::now()] { return start; };
    start(stillClock);
    run();
    // Quiet long enough for the passes to stop reading a store that has not changed.
    pumpEvents(std::chrono::milliseconds(2500));

    storeLevel("8");

    ASSERT_TRUE(waitUntil([&] { return everythingLocked() && keyboardHook != nullptr; }, std::chrono::seconds(30)));
}

TEST_F(LockdownTest, TaskManagerFollowsTheLevelOnEveryPass)
{
    struct Case
    {
        int level;
        WindowState opened;     // how the user leaves the task manager
        WindowState expected;   // what the next pass makes of it
    };
    const Case cases[] = {
        {4, onState, {false, false, false}},        // opened at level 4: hidden again
        {1, minimisedState, {true, true, false}},   // minimised at level 1: restored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        freshDesktop(onState, onState, onState);
        // The worker starts with no task manager open. The window added below is therefore first
        // seen by a later pass, as when a user opens it on a running kiosk.
        shell::stub::closeWindow(taskManager);
        storeLevel(std::to_string(c.level));
        start();
        run();

        // The inner lambda copies the handle and the state, because it is called by waitUntil
        // after this outer call has returned and its parameters are gone.
        const auto reached = [](shell::WindowHandle w, WindowState s) {
            return [w, s] { return sameState(shell::stub::state(w), s); };
        };
        taskManager = shell::stub::addWindow("TaskMgrFake", "Windows Task Manager", c.opened);
        EXPECT_TRUE(waitUntil(reached(taskManager, c.expected))) << describe(shell::stub::state(taskManager));

        EXPECT_TRUE(sameState(shell::stub::state(desktop), onState));
        EXPECT_TRUE(sameState(shell::stub::state(taskbar), onState));
        EXPECT_EQ(shell::stub::hookCount(), 0u);
        finish();
    }
}

TEST_F(LockdownTest, ExitStepsGiveEverythingBack)
{
    storeLevel("8");
    start();
    // Done before run(), so no pass can interfere. All three fields differ from the expected end
    // state, and the exit steps have to put each of them right.
    shell::stub::setState(taskManager, {false, false, true});
    run();
    ASSERT_TRUE(waitUntil([&] { return everythingLocked() && keyboardHook != nullptr; }));

    finish();

    expectEverythingBack();
    pumpEvents();
    // Checked again after pumping: a hook request that was still queued must not bring the hook
    // back once the exit steps are done.
    EXPECT_EQ(shell::stub::hookCount(), 0u);
    expectHooksOnWindowThread();
}

TEST_F(LockdownTest, HookRequestStillQueuedAtExitDoesNotComeBack)
{
    storeLevel("1");
    start();
    storeLevel("8");
    run();
    // The desktop is hidden after the taskbar switch has asked the window thread for the hook;
    // with no events pumped, that request is still waiting when the exit steps run.
    ASSERT_TRUE(waitWithoutEvents([&] { return !shell::stub::state(desktop).shown; }));
    // Proves that the case was really set up: the worker has passed the taskbar switch, yet the
    // window thread has not installed anything. The events pumped after finish() then deliver the
    // late request, which must have no effect.
    ASSERT_EQ(shell::stub::hookCount(), 0u);

    finish();
    pumpEvents();

    expectEverythingBack();
}

TEST_F(LockdownTest, KeyboardHookBlocksOnlyTheSystemShortcuts)
{
    struct Key
    {
        const char* name;
        int code;
        unsigned long key;
        unsigned long flags;
        // Ctrl and Shift are set through the stub's key state, while Alt arrives in the event's
        // flags.
        bool ctrl;
        bool shift;
        bool blocked;
    };
    const Key keys[] = {
        {"left Windows", 0, leftWinKey, 0, false, false, true},
        {"right Windows", 0, rightWinKey, 0, false, false, true},
        {"Ctrl+left Windows", 0, leftWinKey, 0, true, false, true},
        {"Alt+Tab", 0, tabKey, altFlag, false, false, true},
        {"Alt+Tab, extended", 0, tabKey, altFlag | extendedFlag, false, false, true},
        {"Alt+Esc", 0, escKey, altFlag, false, false, true},
        {"Alt+F4", 0, f4Key, altFlag, false, false, true},
        {"Ctrl+Esc", 0, escKey, 0, true, false, true},
        {"Ctrl+Shift+Esc", 0, escKey, 0, true, true, true},
        {"Ctrl+Alt+Delete", 0, deleteKey, altFlag, true, false, true},
        {"Ctrl+Alt+Delete, extended", 0, deleteKey, altFlag | extendedFlag, true, false, true},

        {"Tab", 0, tabKey, 0, false, false, false},
        {"Esc", 0, escKey, 0, false, false, false},
        {"F4", 0, f4Key, 0, false, false, false},
        {"Delete", 0, deleteKey, 0, false, false, false},
        {"Esc, extended", 0, escKey, extendedFlag, false, false, false},
        {"Ctrl+Tab", 0, tabKey, 0, true, false, false},
        {"Ctrl+F4", 0, f4Key, 0, true, false, false},
        {"Shift+Esc", 0, escKey, 0, false, true, false},
        {"Alt+Delete", 0, deleteKey, altFlag, false, false, false},
        {"Ctrl+Delete", 0, deleteKey, 0, true, false, false},
        {"Alt+A", 0, aKey, altFlag, false, false, false},
        {"Ctrl+A", 0, aKey, 0, true, false, false},
        {"Shift+A", 0, aKey, 0, false, true, false},
        // Calls that are not key events to act on go down the chain whatever the key.
        {"Windows key, code 3", 3, leftWinKey, 0, false, false, false},
        {"Alt+Tab, negative code", -1, tabKey, altFlag, false, false, false},
        {"Ctrl+Esc, code 1", 1, escKey, 0, true, false, false},
    };

    // Level 3 turns off only the taskbar, which is enough to install the hook.
    storeLevel("3");
    start();
    ASSERT_NE(keyboardHook, nullptr);

    for (const auto& k : keys) {
        for (WPARAM message : keyMessages) {
            SCOPED_TRACE(std::string(k.name) + ", message " + std::to_string(message));
            shell::stub::setKeyDown(ctrlKey, k.ctrl);
            shell::stub::setKeyDown(shiftKey, k.shift);
            const auto passedBefore = shell::stub::passedOn().size();

            // A starting value other than 1, so a blocked case cannot pass if the hook's answer is
            // never written.
            LRESULT result = -7;
            ASSERT_TRUE(shell::stub::feedKey(k.code, message, {k.key, k.flags}, result));

            const auto passed = shell::stub::passedOn();
            // A blocked key is answered with 1 and goes no further. Any other key must reach the
            // next hook exactly once, with its code and message unchanged, and that hook's answer
            // is returned. The list of passed keys grows through the whole test, so it is compared
            // with its size before the event.
            if (k.blocked) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(passed.size(), passedBefore) << "a blocked key went down the chain";
            } else {
                EXPECT_EQ(result, shell::stub::nextHookAnswer);
                ASSERT_EQ(passed.size(), passedBefore + 1);
                EXPECT_EQ(passed.back().hook, keyboardHook);
                EXPECT_EQ(passed.back().code, k.code);
                EXPECT_EQ(passed.back().wParam, message);
            }
        }
    }
    shell::stub::setKeyDown(ctrlKey, false);
    shell::stub::setKeyDown(shiftKey, false);
}

// Every event here has flags 0, so the hook can learn about Alt only from the key state. Each key
// is tried with Alt down and up: Ctrl+Alt+Delete is blocked with Alt down, but with Alt up it is
// just Ctrl+Delete and goes through.
TEST_F(LockdownTest, AHeldAltIsKnownFromTheKeyStateWithoutTheEventFlag)
{
    struct Key
    {
        const char* name;
        unsigned long key;
        bool ctrl;
        bool blocked;
    };
    const Key keys[] = {
        {"Alt+Tab", tabKey, false, true},
        {"Alt+Esc", escKey, false, true},
        {"Alt+F4", f4Key, false, true},
        {"Ctrl+Alt+Delete", deleteKey, true, true},
        {"Alt+Delete", deleteKey, false, false},
        {"Alt+A", aKey, false, false},
    };

    storeLevel("3");
    start();
    ASSERT_NE(keyboardHook, nullptr);

    for (const auto& k : keys) {
        for (bool altDown : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (altDown ? ", Alt down" : ", Alt up"));
            shell::stub::setKeyDown(altKey, altDown);
            shell::stub::setKeyDown(ctrlKey, k.ctrl);
            LRESULT result = -7;
            ASSERT_TRUE(shell::stub::feedKey(0, keyMessages[0], {k.key, 0}, result));
            const bool blocked = altDown && k.blocked;
            EXPECT_EQ(result, blocked ? 1 : shell::stub::nextHookAnswer);
        }
    }
    shell::stub::setKeyDown(altKey, false);
    shell::stub::setKeyDown(ctrlKey, false);
}

}
