#!/usr/bin/env python3
"""The console, the kiosk and ostrel-setup as the programs they are, each a process of its own, on one
store, used from the keyboard as an administrator and an employee would: whatever one does while the
others run, every change stays in the store and the store stays whole. Locks belong to a process on
POSIX, so only separate programs show what they do to each other.

    OSTREL_BUILD_DIR=build python3 tests/shared_store_test.py [Case]
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.path.abspath(os.environ.get("OSTREL_BUILD_DIR", "build"))
RUN = os.path.join(BUILD, "run")
SETUP = os.path.join(RUN, "ostrel-setup")
PASSWORD = "open sesame"


def wait_for(condition, what, timeout=20):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True, timeout=30)


def windows_of(proc, name):
    """The visible windows of the process with exactly that title (xdotool's --pid does not mix with --name)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                            capture_output=True, text=True)
    mine = []
    for window in result.stdout.split():
        pid = subprocess.run(["xdotool", "getwindowpid", window], capture_output=True, text=True).stdout.strip()
        if pid == str(proc.pid):
            mine.append(window)
    return mine


def window_of(proc, name):
    window = wait_for(lambda: windows_of(proc, name), "the window " + repr(name), timeout=60)[0]
    time.sleep(0.5)  # a window is mapped before its first field takes the keys
    return window


def gone(proc, name):
    return not windows_of(proc, name)


class Program:
    """A program of the run folder started in the test's folder, as the run script starts it."""

    def __init__(self, name, folder):
        self.log = open(os.path.join(folder, name + ".log"), "a")
        self.proc = subprocess.Popen([os.path.join(RUN, name)], cwd=folder, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log)

    def focus(self, window):
        xdotool("windowfocus", "--sync", window)
        time.sleep(0.2)

    def wait_ended(self):
        try:
            self.proc.wait(timeout=20)
        finally:
            self.log.close()
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        self.log.close()


class Console(Program):
    def __init__(self, folder, password=PASSWORD):
        super().__init__("OstrelAdmin", folder)
        prompt = window_of(self.proc, "Ostrel Admin")
        self.focus(prompt)
        xdotool("type", "--delay", "10", password)
        xdotool("key", "Return")
        self.window = window_of(self.proc, "OstrelAdmin")
        # The Add Staff page, its ID field taking the keys.
        self.focus(self.window)
        xdotool("key", "ctrl+Next")

    def add_staff(self, staff_id):
        self.focus(self.window)
        for text in (staff_id, "Stores", "Name " + staff_id):
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "5", text)
            xdotool("key", "Tab")
        xdotool("key", "Return", "shift+Tab", "shift+Tab", "shift+Tab")

    def set_admin_password(self, old, new):
        self.focus(self.window)
        xdotool("key", "alt+m")
        time.sleep(0.3)
        xdotool("key", "Down", "Down", "Down", "Return")
        dialog = window_of(self.proc, "Set Admin Password")
        self.focus(dialog)
        for text in (old, new, new):
            xdotool("type", "--delay", "5", text)
            xdotool("key", "Tab")
        xdotool("key", "Return")
        # A change is confirmed in a box of its own before the dialog closes.
        box = window_of(self.proc, "Info")
        self.focus(box)
        xdotool("key", "Return")
        wait_for(lambda: gone(self.proc, "Set Admin Password"), "the password dialog to close")

    def exit(self):
        """File > Exit, answered Yes."""
        self.focus(self.window)
        xdotool("key", "alt+f")
        time.sleep(0.3)
        xdotool("key", "Up", "Return")
        box = window_of(self.proc, "Message box")
        self.focus(box)
        xdotool("key", "Return")
        return self.wait_ended()


class Kiosk(Program):
    def __init__(self, folder):
        super().__init__("Ostrel", folder)
        self.window = window_of(self.proc, "Ostrel")

    def punch(self, staff_id):
        """A badge reader types the ID and Enter."""
        self.focus(self.window)
        xdotool("type", "--delay", "10", staff_id)
        xdotool("key", "Return")

    def shut_down(self, password):
        """Shut Down on the System page, then the administrator password."""
        self.focus(self.window)
        xdotool("key", "ctrl+Next", "ctrl+Next", "Return")
        prompt = window_of(self.proc, "Exit Program")
        self.focus(prompt)
        xdotool("type", "--delay", "10", password)
        xdotool("key", "Return")
        return self.wait_ended()


class SharedStore(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs a display (scripts/test runs ctest under Xvfb)")
        self.folder = tempfile.mkdtemp(prefix="ostrel-shared-")
        for name in ["level%d" % n for n in range(1, 9)] + ["ostrel.chm", "ostrel_admin.chm"]:
            os.symlink(os.path.join(RUN, name), os.path.join(self.folder, name))
        self.assertEqual(self.setup_tool("init", "--password-stdin", stdin=PASSWORD + "\n"), 0)
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

    def setup_tool(self, *args, stdin=None):
        result = subprocess.run([SETUP, args[0], "--db", "staff.db"] + list(args[1:]), cwd=self.folder,
                                input=stdin, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            print(result.stderr, file=sys.stderr)
        return result.returncode

    def start(self, kind, *args):
        program = kind(self.folder, *args)
        self.programs.append(program)
        return program

    def rows(self, statement):
        with sqlite3.connect("file:%s/staff.db?mode=ro" % self.folder, uri=True) as db:
            return db.execute(statement).fetchall()

    def staff(self):
        return sorted(row[0] for row in self.rows("SELECT id FROM staff"))

    def punched(self):
        return sorted(row[0] for row in self.rows("SELECT id FROM logs_time_io"))

    def test_what_other_programs_do_between_two_adds_loses_neither(self):
        def kiosk_started_used_and_shut_down():
            kiosk = self.start(Kiosk)
            kiosk.punch("A1")
            wait_for(lambda: self.punched() == ["A1"], "the kiosk's punch")
            self.assertEqual(kiosk.shut_down(PASSWORD), 0)

        cases = [
            ("a backup", lambda: self.assertEqual(self.setup_tool("backup", "copy.db"), 0)),
            ("a check", lambda: self.assertEqual(self.setup_tool("check"), 0)),
            ("the kiosk started, used and shut down", kiosk_started_used_and_shut_down),
        ]
        for what, meanwhile in cases:
            with self.subTest(what):
                for name in os.listdir(self.folder):
                    if name.startswith("staff.db") or name == "copy.db":
                        os.remove(os.path.join(self.folder, name))
                self.assertEqual(self.setup_tool("init", "--password-stdin", stdin=PASSWORD + "\n"), 0)
                console = self.start(Console)
                console.add_staff("A1")
                wait_for(lambda: self.staff() == ["A1"], "the first employee")
                meanwhile()
                console.add_staff("B1")
                wait_for(lambda: self.staff() == ["A1", "B1"], "the second employee")
                self.assertEqual(console.exit(), 0)
                self.assertEqual(self.staff(), ["A1", "B1"])
                self.assertEqual(self.setup_tool("check"), 0)

    def test_kiosk_console_and_tool_together_keep_every_change_and_a_sound_store(self):
        for what, shut_down in (("the kiosk shut down", True), ("a backup while the kiosk runs", False)):
            with self.subTest(what):
                for name in os.listdir(self.folder):
                    if name.startswith("staff.db") or name == "copy.db":
                        os.remove(os.path.join(self.folder, name))
                self.assertEqual(self.setup_tool("init", "--password-stdin", "--sample-data",
                                                 stdin=PASSWORD + "\n"), 0)
                kiosk = self.start(Kiosk)
                console = self.start(Console)
                console.add_staff("3001")
                console.add_staff("3002")
                kiosk.punch("1001")
                wait_for(lambda: "3002" in self.staff() and self.punched() == ["1001"], "the adds and the punch")
                if shut_down:
                    self.assertEqual(kiosk.shut_down(PASSWORD), 0)
                else:
                    self.assertEqual(self.setup_tool("backup", "copy.db"), 0)
                hash_before = self.rows("SELECT value FROM config WHERE key = 'adminpw'")
                console.set_admin_password(PASSWORD, "new password")
                console.add_staff("3003")
                if not shut_down:
                    kiosk.punch("1002")
                wait_for(lambda: "3003" in self.staff(), "the third employee")
                self.assertEqual(console.exit(), 0)
                if not shut_down:
                    wait_for(lambda: self.punched() == ["1001", "1002"], "the second punch")
                    self.assertEqual(kiosk.shut_down("new password"), 0)
                    self.assertEqual(subprocess.run([SETUP, "check", "--db", "copy.db"], cwd=self.folder,
                                                    capture_output=True).returncode, 0)
                self.assertNotEqual(self.rows("SELECT value FROM config WHERE key = 'adminpw'"), hash_before)
                self.assertTrue({"3001", "3002", "3003"} <= set(self.staff()))
                self.assertEqual(self.setup_tool("check"), 0)
                # The new password opens the console.
                again = self.start(Console, "new password")
                self.assertEqual(again.exit(), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["SharedStore." + a if a.startswith("test_") else a for a in sys.argv[1:]],
                  verbosity=2)
