#!/usr/bin/env python3
"""The real kiosk locking a real X11 desktop: a virtual display of its own with a window manager (openbox),
a panel (tint2), a desktop-icon window (pcmanfm --desktop), a task manager (lxtask) and an ordinary window
(xmessage), driven with xdotool and the store as an administrator and an employee would, and watched with
xwininfo, xprop and xkbcomp.

    OSTREL_BUILD_DIR=build python3 tests/desktop_lock_test.py [Case]
"""
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time
import unittest

BUILD = os.path.abspath(os.environ.get("OSTREL_BUILD_DIR", "build"))
RUN = os.path.join(BUILD, "run")
KEY_HOLDER = os.environ.get("OSTREL_KEY_HOLDER", os.path.join(BUILD, "tests", "key_holder"))
PASSWORD = "kiosk-lock-pw"
TOOLS = ["Xvfb", "openbox", "tint2", "pcmanfm", "lxtask", "xmessage", "xdotool", "wmctrl", "xwininfo", "xprop",
         "xkbcomp", "setxkbmap"]

# Which of desktop, panel and task manager each level hides; the panel goes with the system keys.
HIDDEN = {
    1: (False, False, False), 2: (True, False, False), 3: (False, True, False), 4: (False, False, True),
    5: (True, True, False), 6: (True, False, True), 7: (False, True, True), 8: (True, True, True),
}
# The lock-down passes every 200 ms; how long a loaded machine may take to show what the next passes do.
# How fast they come is not this test's to measure.
PASSES = 20.0
# How long a window of the kiosk must stay as it is after a key that must not change it.
SETTLE = 0.6


def wait_for(condition, what, timeout=20.0):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


def holds(condition, what, seconds=SETTLE):
    """Fails as soon as the condition stops holding within that time."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not condition():
            raise AssertionError("no longer so: " + what)
        time.sleep(0.05)


def server_key_blocks(keymap):
    """The keys of a keymap dump whose symbols name a console switch or the server's end."""
    blocks = re.findall(r"key <[^>]+> \{.*?\};", keymap, re.S)
    return [b for b in blocks if "XF86Switch_VT_" in b or "Terminate_Server" in b]


def server_keys_off(keymap):
    blocks = server_key_blocks(keymap)
    for block in blocks:
        actions = re.findall(r"actions\[Group\d\]= \[([^\]]*)\]", block)
        if not actions or any(a.strip() != "NoAction()" for group in actions for a in group.split(",")):
            return False
    return bool(blocks)


def window_state(desktop, window):
    return desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"])


def iconic(desktop, window):
    return "window state: Iconic" in desktop.run(["xprop", "-id", str(window), "WM_STATE"])


class Desktop:
    """A virtual display of its own with a window manager, a panel, desktop icons, a task manager and an
    ordinary window."""

    def __init__(self, tmp):
        self.tmp = tmp
        self.procs = []
        home = os.path.join(tmp, "home")
        os.makedirs(home)
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as displayfd:
            self.display = ":" + displayfd.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                        XDG_RUNTIME_DIR=tmp, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XAUTHORITY"):
            self.env.pop(name, None)
        self.start_window_manager()
        self.start(["tint2"])
        self.start(["pcmanfm", "--desktop"])
        self.start(["lxtask"])
        self.start(["xmessage", "-center", "an ordinary window"])
        found = wait_for(lambda: self.clients_by_class(["tint2", "pcmanfm", "lxtask", "xmessage"]),
                         "the panel, the desktop, the task manager and the ordinary window")
        self.panel, self.icons, self.task_manager, self.ordinary = found
        # Ctrl+Alt+Backspace ends this server while its action is in the keymap.
        self.run(["setxkbmap", "-option", "terminate:ctrl_alt_bksp"])
        self.keymap_before = self.keymap()

    def start_window_manager(self):
        # On a loaded machine openbox now and then exits at once on a display this new; start it again then.
        for attempt in range(3):
            wm = self.start(["openbox"])
            try:
                wait_for(lambda: wm.poll() is not None
                         or "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), "openbox", 60)
            except AssertionError:
                if attempt == 2:
                    raise
                wm.kill()
                continue
            if wm.poll() is None:
                return
        raise AssertionError("openbox did not stay up")

    def start(self, args, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(args, env=kwargs.pop("env", self.env), stdin=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    def run(self, args, check=False):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, check=check, timeout=30).stdout

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.kill()
            proc.wait(timeout=10)
        if self.server.poll() is None:
            self.server.kill()
        self.server.wait(timeout=10)

    def clients_by_class(self, classes):
        """The window of each class among the window manager's clients, or None while one is missing."""
        found = {}
        for line in self.run(["wmctrl", "-l", "-x"]).splitlines():
            fields = line.split()
            if len(fields) >= 3:
                found.setdefault(fields[2].split(".")[0], int(fields[0], 16))
        return [found[c] for c in classes] if all(c in found for c in classes) else None

    def mapped(self, window):
        return "Map State: IsViewable" in self.run(["xwininfo", "-id", str(window)])

    def active(self):
        match = re.search(r"window id # (0x[0-9a-f]+)", self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        return int(match.group(1), 16) if match else None

    def key(self, *keys):
        self.run(["xdotool", "key"] + list(keys), check=True)

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "40", text], check=True)

    def wm_handled(self):
        """Returns once the window manager has handled every key sent before: it handles its events in order,
        and a state of the ordinary window changed by a request sent after them shows it got that far."""
        def skips_pager():
            return "_NET_WM_STATE_SKIP_PAGER" in self.run(["xprop", "-id", str(self.ordinary), "_NET_WM_STATE"])
        before = skips_pager()
        self.run(["wmctrl", "-i", "-r", str(self.ordinary), "-b", "toggle,skip_pager"], check=True)
        wait_for(lambda: skips_pager() != before, "the window manager to handle the keys sent before")

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", str(window)])
        wait_for(lambda: self.active() == window, "window %#x to be active" % window)

    def keymap(self):
        return self.run(["xkbcomp", "-xkb", self.display, "-"])

    def hidden(self):
        """Whether the desktop icons, the panel and the task manager are hidden, in that order."""
        return tuple(not self.mapped(w) for w in (self.icons, self.panel, self.task_manager))

    def alive(self):
        return self.server.poll() is None


class Kiosk:
    """The real kiosk on a new store in a folder of its own."""

    def __init__(self, desktop, folder, level, env=None):
        self.desktop = desktop
        self.folder = folder
        self.store = os.path.join(folder, "staff.db")
        if not os.path.exists(self.store):
            subprocess.run([os.path.join(RUN, "ostrel-setup"), "init", "--db", self.store, "--password-stdin",
                            "--sample-data"], input=PASSWORD + "\n", text=True, check=True,
                           stdout=subprocess.DEVNULL)
        self.set_level(level)
        self.stderr = open(os.path.join(folder, "kiosk-%d.stderr" % time.monotonic_ns()), "w+")
        self.proc = desktop.start([os.path.join(RUN, "Ostrel")], cwd=folder, stderr=self.stderr,
                                  env=env or desktop.env)
        self.window = wait_for(self.find_window, "the kiosk window", timeout=60)
        time.sleep(0.5)  # mapped before its ID field takes the keys

    def find_window(self, name="^Ostrel$"):
        """The kiosk's visible window of that title (xdotool's --pid does not mix with --name)."""
        for window in self.desktop.run(["xdotool", "search", "--onlyvisible", "--name", name]).split():
            if self.desktop.run(["xdotool", "getwindowpid", window]).strip() == str(self.proc.pid):
                return int(window)
        return None

    def set_level(self, level):
        with sqlite3.connect(self.store) as db:
            db.execute("UPDATE config SET value = ? WHERE key = 'syspolicy'", (str(level),))

    def punches(self):
        with sqlite3.connect("file:%s?mode=ro" % self.store, uri=True) as db:
            return db.execute("SELECT id FROM logs_time_io").fetchall()

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def request_close(self):
        """A close request through the window manager; returns the password prompt it opens, active."""
        self.desktop.run(["wmctrl", "-i", "-c", str(self.window)], check=True)
        prompt = wait_for(lambda: self.find_window("^Exit Program$"), "the password prompt")
        self.desktop.activate(prompt)
        return prompt

    def close_with_password(self):
        """A close request, the password and Enter, as the administrator closes the kiosk."""
        self.request_close()
        self.desktop.type(PASSWORD)
        self.desktop.key("Return")
        return self.proc.wait(timeout=30)


class DesktopLockTest(unittest.TestCase):
    def setUp(self):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        self.assertFalse(missing, "missing: %s (scripts/install-deps --test installs them)" % " ".join(missing))
        self.tmp = tempfile.mkdtemp(prefix="ostrel-desktop-")
        self.desktop = Desktop(self.tmp)
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.addCleanup(self.desktop.close)

    def kiosk(self, level, folder="kiosk", env=None):
        path = os.path.join(self.tmp, folder)
        os.makedirs(path, exist_ok=True)
        kiosk = Kiosk(self.desktop, path, level, env)
        self.addCleanup(kiosk.stderr.close)
        return kiosk

    def expect_hidden(self, expected, what):
        wait_for(lambda: self.desktop.hidden() == expected, what + ": hidden (desktop, panel, task manager) "
                 + str(expected), timeout=PASSES)

    def alt_tab_switches(self, kiosk):
        """Alt+Tab pressed with the kiosk active: whether the window manager went to another window."""
        self.desktop.activate(kiosk.window)
        self.desktop.key("alt+Tab")
        self.desktop.wm_handled()
        return self.desktop.active() != kiosk.window

    def expect_keys_kept(self, kiosk):
        d = self.desktop
        d.activate(kiosk.window)
        for keys in (["alt+Tab"], ["alt+shift+Tab"], ["super"], ["super+d"], ["alt+Escape"], ["alt+F4"],
                     ["ctrl+Escape"], ["ctrl+alt+Tab"]):
            with self.subTest(keys=keys):
                d.key(*keys)
                d.wm_handled()
                self.assertEqual(d.active(), kiosk.window, "%s reached the window manager" % keys)
                self.assertIsNone(kiosk.proc.poll())
        # Super+D went to the kiosk as a plain D, as on Windows: empty the ID field again.
        d.key("ctrl+a", "BackSpace")

    def test_level_8_locks_the_desktop_the_kiosk_still_punches_and_exit_gives_everything_back(self):
        d = self.desktop
        kiosk = self.kiosk(1)
        self.assertEqual(d.hidden(), (False, False, False))
        self.assertTrue(self.alt_tab_switches(kiosk), "Alt+Tab must switch windows while nothing is locked")

        kiosk.set_level(8)
        self.expect_hidden((True, True, True), "level 8")
        self.assertTrue(d.mapped(kiosk.window) and d.mapped(d.ordinary), "only the three are hidden")
        self.assertTrue(server_keys_off(d.keymap()), "console switching and Ctrl+Alt+Backspace are off")
        self.expect_keys_kept(kiosk)
        d.key("ctrl+alt+BackSpace")
        # A server that ended on the key would handle no later request.
        d.wm_handled()
        self.assertTrue(d.alive(), "Ctrl+Alt+Backspace ended the X server while locked")

        # A badge reader types the ID and Enter into whatever has the keys, without a click.
        d.activate(kiosk.window)
        d.type("1001")
        d.key("Return")
        wait_for(lambda: kiosk.punches() == [("1001",)], "the punch of 1001")

        # The kiosk's own windows get every key but the system shortcuts: Ctrl+Esc does not cancel the
        # password prompt, Shift+Esc does.
        prompt = kiosk.request_close()
        for keys, closes in (("ctrl+Escape", False), ("ctrl+shift+Escape", False), ("shift+Escape", True)):
            with self.subTest(keys=keys):
                d.key(keys)
                if closes:
                    wait_for(lambda: kiosk.find_window("^Exit Program$") is None, "%s to close the prompt" % keys)
                else:
                    holds(lambda: kiosk.find_window("^Exit Program$") is not None, "%s left the prompt" % keys)
                self.assertEqual(kiosk.find_window("^Exit Program$") is None, closes)
        self.assertIsNone(kiosk.proc.poll())
        self.assertIsNotNone(prompt)

        kiosk.set_level(1)
        self.expect_hidden((False, False, False), "level 1")
        self.assertEqual(d.keymap(), d.keymap_before, "the server's keys given back exactly")
        self.assertTrue(self.alt_tab_switches(kiosk))

        kiosk.set_level(8)
        self.expect_hidden((True, True, True), "level 8 again")
        self.assertFalse(self.alt_tab_switches(kiosk))
        self.assertEqual(kiosk.close_with_password(), 0)
        self.assertEqual(d.hidden(), (False, False, False), "exit shows everything again")
        self.assertEqual(d.keymap(), d.keymap_before, "exit gives the server's keys back exactly")
        d.activate(d.ordinary)
        d.key("alt+Tab")
        wait_for(lambda: d.active() != d.ordinary, "Alt+Tab switching windows after the kiosk closed", timeout=5)

        # The given-back action is the real one: Ctrl+Alt+Backspace ends the server again (and xdotool with it).
        d.run(["xdotool", "key", "ctrl+alt+BackSpace"])
        wait_for(lambda: not d.alive(), "Ctrl+Alt+Backspace to end the X server", timeout=10)

    def test_each_level_hides_its_switches_and_keeps_the_keys_with_the_panel(self):
        d = self.desktop
        kiosk = self.kiosk(1)
        for level in [1, 2, 3, 4, 5, 6, 7, 8, 1]:
            with self.subTest(level=level):
                kiosk.set_level(level)
                desktop, panel, task_manager = HIDDEN[level]
                self.expect_hidden((desktop, panel, task_manager), "level %d" % level)
                self.assertEqual(server_keys_off(d.keymap()), panel)
                self.assertEqual(self.alt_tab_switches(kiosk), not panel)
        self.assertEqual(d.keymap(), d.keymap_before)

    def test_a_locked_kiosk_stays_in_front_and_lets_go_at_level_1(self):
        d = self.desktop
        kiosk = self.kiosk(8)
        self.expect_hidden((True, True, True), "level 8")
        wait_for(lambda: "_NET_WM_STATE_ABOVE" in window_state(d, kiosk.window), "the kiosk kept above others")

        # A minimise request through the window manager, as its title bar's button sends: the kiosk comes back.
        # The window manager takes requests in order, so once the ordinary window minimised after it is
        # down, the kiosk's request has been carried out too.
        d.run(["xdotool", "windowminimize", str(kiosk.window)], check=True)
        d.run(["xdotool", "windowminimize", str(d.ordinary)], check=True)
        wait_for(lambda: iconic(d, d.ordinary), "the window manager to minimise the ordinary window")
        wait_for(lambda: not iconic(d, kiosk.window) and d.mapped(kiosk.window), "the kiosk back on screen")
        d.run(["xdotool", "windowmap", str(d.ordinary)])

        # Another program takes the keys: the kiosk takes them back, and a badge reader's ID reaches it.
        d.run(["xdotool", "windowactivate", str(d.ordinary)])
        wait_for(lambda: d.active() == kiosk.window, "the kiosk to take the keys back")
        d.type("1001")
        d.key("Return")
        wait_for(lambda: kiosk.punches() == [("1001",)], "the punch of 1001")

        # At level 1 it is an ordinary window again.
        kiosk.set_level(1)
        self.expect_hidden((False, False, False), "level 1")
        wait_for(lambda: "_NET_WM_STATE_ABOVE" not in window_state(d, kiosk.window), "the kiosk no longer above")
        d.activate(d.ordinary)
        d.run(["xdotool", "windowminimize", str(kiosk.window)], check=True)
        wait_for(lambda: iconic(d, kiosk.window), "the window manager to minimise the kiosk")
        self.assertEqual(d.active(), d.ordinary)
        d.activate(kiosk.window)
        self.assertEqual(kiosk.close_with_password(), 0)

    def test_a_plain_backdrop_covers_the_screen_behind_the_locked_kiosk_and_goes_at_level_1(self):
        d = self.desktop
        kiosk = self.kiosk(8)
        self.expect_hidden((True, True, True), "level 8")
        backdrop = wait_for(lambda: kiosk.find_window("^Ostrel backdrop$"), "the backdrop")
        geometry = d.run(["xwininfo", "-id", str(backdrop)])
        x, y, width, height = (int(re.search(field + r":\s+(-?\d+)", geometry).group(1))
                               for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        self.assertTrue(x <= 0 and y <= 0 and x + width >= 1280 and y + height >= 1024, geometry)

        # Below the kiosk in the window manager's stacking, above the ordinary window.
        def stacking():
            listed = d.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).split("#")[-1]
            return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", listed)]
        order = wait_for(lambda: (lambda s: s if {backdrop, kiosk.window, d.ordinary} <= set(s) else None)(stacking()),
                         "the windows in the stacking list")
        self.assertLess(order.index(backdrop), order.index(kiosk.window))
        self.assertLess(order.index(d.ordinary), order.index(backdrop))

        # The bare screen beside the kiosk is the backdrop: a right click there opens no window manager menu,
        # and the keys come back to the kiosk, where a badge reader's ID punches.
        d.run(["xdotool", "mousemove", "20", "1000"], check=True)
        under = int(re.search(r"window:(\d+)", d.run(["xdotool", "getmouselocation"])).group(1))
        self.assertIn("Ostrel backdrop", d.run(["xwininfo", "-id", str(under), "-children"]))
        d.run(["xdotool", "click", "3"], check=True)
        d.run(["xdotool", "click", "1"], check=True)
        wait_for(lambda: d.active() == kiosk.window, "the kiosk to take the keys back after a click beside it")
        d.type("1001")
        d.key("Return")
        wait_for(lambda: kiosk.punches() == [("1001",)], "the punch of 1001")
        kiosk.set_level(1)
        self.expect_hidden((False, False, False), "level 1")
        wait_for(lambda: kiosk.find_window("^Ostrel backdrop$") is None, "the backdrop gone at level 1")
        kiosk.set_level(8)
        wait_for(lambda: kiosk.find_window("^Ostrel backdrop$"), "the backdrop again at level 8")
        self.assertEqual(kiosk.close_with_password(), 0)
        self.assertEqual(d.run(["xdotool", "search", "--name", "^Ostrel backdrop$"]).strip(), "", "gone at exit")

    def test_windows_opened_again_are_hidden_on_the_next_pass(self):
        d = self.desktop
        kiosk = self.kiosk(8)
        self.expect_hidden((True, True, True), "level 8")
        # The session restarts the panel, and someone opens the task manager again.
        started = [(d.start(["tint2"]), "^tint2$"), (d.start(["lxtask"]), "^Task Manager$")]
        windows = [wait_for(lambda: d.run(["xdotool", "search", "--pid", str(p.pid), "--name", name]).split(),
                            "the window of " + name)[0] for p, name in started]
        # Time for each program to show its window and for the passes that follow to hide it again.
        time.sleep(3)
        for window in windows:
            self.assertFalse(d.mapped(int(window)), "shown again: %s" % window)
        shown = sorted(line.split()[2] for line in d.run(["wmctrl", "-l", "-x"]).splitlines())
        self.assertEqual(shown, ["Ostrel.Ostrel", "Ostrel.Ostrel", "xmessage.Xmessage"], "the kiosk, its backdrop")
        self.assertTrue(server_keys_off(d.keymap()))

    def test_killed_kiosk_leaves_the_desktop_as_its_last_pass_and_the_keyboard_to_others(self):
        d = self.desktop
        first = self.kiosk(8)
        self.expect_hidden((True, True, True), "level 8")
        self.assertFalse(self.alt_tab_switches(first))
        first.proc.send_signal(signal.SIGKILL)
        first.proc.wait(timeout=10)
        # The server has closed the killed kiosk's connection before it handles a later request.
        d.wm_handled()
        self.assertEqual(d.hidden(), (True, True, True), "no exit steps ran: everything stays as it was")
        d.activate(d.ordinary)
        # The server released the kiosk's grabs: the window manager has Alt+Tab again, with nothing left to
        # switch to but the ordinary window itself.
        d.start(["xmessage", "-center", "a second window"])
        wait_for(lambda: len(d.run(["wmctrl", "-l"]).splitlines()) == 2, "a second ordinary window")
        d.activate(d.ordinary)
        d.key("alt+Tab")
        wait_for(lambda: d.active() != d.ordinary, "Alt+Tab after the kiosk was killed", timeout=5)

        # A second kiosk takes the keyboard as the first did, and gives it all back on exit.
        second = self.kiosk(8, folder="second")
        self.assertFalse(self.alt_tab_switches(second))
        self.assertEqual(second.close_with_password(), 0)
        self.assertEqual(d.hidden(), (True, True, True), "the killed kiosk's windows were not this one's to show")
        d.activate(d.ordinary)
        d.key("alt+Tab")
        wait_for(lambda: d.active() != d.ordinary, "Alt+Tab after the second kiosk closed", timeout=5)

    def test_keys_another_program_holds_are_worked_around_and_taken_when_it_lets_go(self):
        d = self.desktop

        def held_by_someone(key):
            return subprocess.run([KEY_HOLDER, "try", key], env=d.env, timeout=30).returncode == 1

        with open(os.path.join(self.tmp, "holder.out"), "w+") as said:
            def holder_saw():
                said.seek(0)
                return said.read()
            holder = d.start([KEY_HOLDER, "hold", "Super_L", "ctrl+Escape"], stdout=said)
            wait_for(lambda: "ready" in holder_saw(), "the other program's grabs")
            self.assertNotIn("refused", holder_saw())

            kiosk = self.kiosk(8)
            self.expect_hidden((True, True, True), "level 8 with keys held elsewhere")
            self.assertFalse(self.alt_tab_switches(kiosk))
            # Ctrl+Esc is held elsewhere: the kiosk watches Ctrl instead, and the combination still reaches
            # neither that program nor the kiosk's own prompt, while a plain Esc closes the prompt.
            kiosk.request_close()
            d.key("ctrl+Escape")
            holds(lambda: kiosk.find_window("^Exit Program$") is not None, "Ctrl+Esc left the prompt")
            # Super, which that program holds, reaches it after anything sent before.
            d.key("super")
            wait_for(lambda: "Super_L" in holder_saw(), "the other program to see the key sent after")
            self.assertIsNotNone(kiosk.find_window("^Exit Program$"))
            self.assertNotIn("Escape", holder_saw())
            d.key("Escape")
            wait_for(lambda: kiosk.find_window("^Exit Program$") is None, "Esc to close the prompt", timeout=5)
            self.assertIsNone(kiosk.proc.poll())

            # Super is the other program's until it ends; the kiosk keeps trying and then has it.
            self.assertTrue(held_by_someone("Super_L"))
            holder.kill()
            holder.wait(timeout=10)
        wait_for(lambda: held_by_someone("Super_L"), "the kiosk to take Super once free", timeout=PASSES)
        kiosk.set_level(1)
        wait_for(lambda: not held_by_someone("Super_L"), "the kiosk to let Super go at level 1", timeout=PASSES)

    def test_wayland_session_says_once_that_it_cannot_lock_and_still_punches(self):
        d = self.desktop
        env = dict(d.env, WAYLAND_DISPLAY="wayland-ostrel-none")   # the toolkit itself stays on X11
        kiosk = self.kiosk(8, env=env)
        # Said when the kiosk chose its desktop; its passes go on meanwhile, and hide nothing.
        wait_for(lambda: "the desktop cannot be locked" in kiosk.errors(), "the kiosk to say it cannot lock")
        holds(lambda: d.hidden() == (False, False, False), "nothing is hidden", seconds=3 * 0.2)
        self.assertEqual(d.hidden(), (False, False, False), "nothing is hidden")
        self.assertEqual(d.keymap(), d.keymap_before)
        d.activate(kiosk.window)
        d.type("1001")
        d.key("Return")
        wait_for(lambda: kiosk.punches() == [("1001",)], "the punch of 1001")
        lines = [l for l in kiosk.errors().splitlines() if l.startswith("the desktop cannot be locked")]
        self.assertEqual(len(lines), 1, kiosk.errors())
        self.assertRegex(lines[0], r"^the desktop cannot be locked in this session: .*Wayland.*Ostrel kiosk")


if __name__ == "__main__":
    unittest.main(verbosity=2)
