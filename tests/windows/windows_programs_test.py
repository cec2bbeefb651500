#!/usr/bin/env python3
"""The Windows programs as a person uses them, under Wine on a virtual display: ostrel-setup.exe on a
store in a Windows folder (C:\\...), the kiosk punching by a typed ID and Return, the console opening with
its password, the kiosk's lock-down inside Wine's desktop with its taskbar (seen from lockdown_probe.exe),
and the installer and its uninstaller.

    OSTREL_BUILD_DIR=build-windows/build python3 tests/windows/windows_programs_test.py [Case]
"""
import glob
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.path.abspath(os.environ.get("OSTREL_BUILD_DIR", "build-windows/build"))
RUN = os.path.join(BUILD, "run")
WINE_RUN = os.path.join(BUILD, "wine-run")
PREFIX = os.environ.get("WINEPREFIX", os.path.join(BUILD, "wine-programs"))
PROBE = os.path.join(BUILD, "tests", "lockdown_probe.exe")
INSTALLER = os.environ.get("OSTREL_INSTALLER", "")
PASSWORD = "open sesame"


def wait_for(condition, what, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def wine_env(**extra):
    env = dict(os.environ)
    env["WINEPREFIX"] = PREFIX
    env.update(extra)
    return env


def wine(args, cwd, stdin_text=None, timeout=120, **extra):
    """Runs a Windows program to its end; (status, output)."""
    result = subprocess.run([WINE_RUN] + args, cwd=cwd, input=stdin_text if stdin_text is not None else "",
                            capture_output=True, text=True, timeout=timeout, env=wine_env(**extra))
    return result.returncode, result.stdout + result.stderr


def start(args, cwd, log, **extra):
    return subprocess.Popen([WINE_RUN] + args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                            env=wine_env(**extra))


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=30)


def window(name, timeout=90):
    found = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^%s$" % name).stdout.split(),
                     "the window " + repr(name), timeout)
    time.sleep(0.5)  # mapped before its first field takes the keys
    return found[0]


def no_window(name):
    return not xdotool("search", "--onlyvisible", "--name", "^%s$" % name).stdout.split()


def type_into(win, text, enter=True):
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.3)
    xdotool("type", "--delay", "40", text)
    if enter:
        xdotool("key", "Return")


def end_wine():
    """Ends every program of the test's Wine prefix, and with them their windows."""
    subprocess.run(["wineserver", "-k"], env=wine_env(), timeout=60)
    subprocess.run(["wineserver", "-w"], env=wine_env(), timeout=60)


def windows_name(unix_path):
    """The name a Windows program gives a file under the prefix's drive C."""
    drive_c = os.path.join(PREFIX, "drive_c")
    rel = os.path.relpath(unix_path, drive_c)
    if rel.startswith(".."):
        return "Z:" + unix_path.replace("/", "\\")
    return "C:\\" + rel.replace("/", "\\")


class WindowsFolder(unittest.TestCase):
    """Each case in a fresh folder on the prefix's drive C, the programs started there."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ostrel-test-", dir=os.path.join(PREFIX, "drive_c"))
        self.log = open(os.path.join(self.dir, "programs.log"), "a")
        self.addCleanup(self.cleanUp)

    def cleanUp(self):
        end_wine()
        self.log.close()
        if self._outcome.success if hasattr(self._outcome, "success") else True:
            shutil.rmtree(self.dir, ignore_errors=True)

    def setup_tool(self, args, stdin_text=None):
        return wine([os.path.join(RUN, "ostrel-setup.exe")] + args, self.dir, stdin_text)

    def make_store(self, level=None):
        status, output = self.setup_tool(["init", "--password-stdin", "--sample-data"], PASSWORD + "\n")
        self.assertEqual(status, 0, output)
        if level is not None:
            self.set_level(level)

    def sql(self, statement, params=()):
        db = sqlite3.connect(os.path.join(self.dir, "staff.db"), timeout=10)
        try:
            with db:
                return db.execute(statement, params).fetchall()
        finally:
            db.close()

    def set_level(self, level):
        self.sql("update config set value = ? where key = 'syspolicy'", (str(level),))

    def program(self, name, *args, **extra):
        return start([os.path.join(RUN, name)] + list(args), self.dir, self.log, **extra)


class SetupTool(WindowsFolder):
    def test_init_check_backup_and_payroll_on_a_windows_folder(self):
        self.assertTrue(windows_name(self.dir).startswith("C:\\"))
        # A file a killed init left, named after a process that is gone: the next init removes it.
        leftover = os.path.join(self.dir, ".staff.db.init-999999-Ab3xYz.tmp")
        open(leftover, "wb").write(b"half a store")
        self.make_store()
        self.assertFalse(os.path.exists(leftover), "the killed run's file is gone")
        self.assertEqual(self.sql("select count(*) from staff")[0][0] > 0, True)
        self.assertEqual(self.sql("select value from config where key = 'syspolicy'"), [("1",)])

        status, output = self.setup_tool(["init", "--password-stdin"], "another\n")
        self.assertNotEqual(status, 0, "a second init is refused")
        self.assertIn("staff.db", output)

        status, output = self.setup_tool(["check"])
        self.assertEqual(status, 0, output)

        status, output = self.setup_tool(["backup", "copy.db"])
        self.assertEqual(status, 0, output)
        copy = sqlite3.connect(os.path.join(self.dir, "copy.db"))
        self.assertEqual(copy.execute("select count(*) from staff").fetchone()[0],
                         self.sql("select count(*) from staff")[0][0])
        copy.close()
        status, output = self.setup_tool(["backup", "copy.db"])
        self.assertNotEqual(status, 0, "a backup never writes over a file")

        # A whole Windows path as the store's name.
        status, output = self.setup_tool(["check", "--db", windows_name(os.path.join(self.dir, "copy.db"))])
        self.assertEqual(status, 0, output)

        status, output = self.setup_tool(["payroll", "--from", "2020-01-01", "--to", "2020-01-31", "--all",
                                          "--csv", "pay.csv"])
        self.assertEqual(status, 0, output)
        self.assertTrue(open(os.path.join(self.dir, "pay.csv"), newline="").read())
        self.assertEqual(glob.glob(os.path.join(self.dir, ".*.tmp")), [], "no temporary file stays")

    def test_a_folder_whose_acl_forbids_writing_gets_no_store(self):
        # Wine makes a file's ACL from its Unix permissions: this folder's gives nobody the right to add a file,
        # though root, running Wine here, could.
        closed = os.path.join(self.dir, "closed")
        os.mkdir(closed)
        os.chmod(closed, 0o555)
        self.addCleanup(os.chmod, closed, 0o755)
        status, output = self.setup_tool(["init", "--password-stdin", "--db", "closed\\staff.db"], PASSWORD + "\n")
        self.assertNotEqual(status, 0, output)
        self.assertIn("not writable", output)
        self.assertEqual(os.listdir(closed), [])

    def test_passwd_takes_the_new_password(self):
        self.make_store()
        before = self.sql("select value from config where key = 'adminpw'")
        status, output = self.setup_tool(["passwd", "--password-stdin"], "a new one\n")
        self.assertEqual(status, 0, output)
        self.assertNotEqual(self.sql("select value from config where key = 'adminpw'"), before)
        status, output = self.setup_tool(["passwd", "--password-stdin"], "\n")
        self.assertNotEqual(status, 0, "an empty password is refused")


class KioskPunch(WindowsFolder):
    def test_a_typed_id_and_return_punch_in_and_out(self):
        self.make_store()
        self.program("Ostrel.exe")
        kiosk = window("Ostrel")
        type_into(kiosk, "1001")
        wait_for(lambda: self.sql("select date_in from time_io where id = '1001'") not in ([], [("",)]),
                 "the punch in to be stored")
        self.assertEqual(self.sql("select time_out from time_io where id = '1001'"), [("",)])


class ConsolePassword(WindowsFolder):
    def test_the_password_and_return_open_the_console(self):
        self.make_store()
        self.program("OstrelAdmin.exe")
        prompt = window("Ostrel Admin")
        type_into(prompt, "wrong")
        # A wrong password opens nothing; the gate asks again or ends, but never shows the console.
        time.sleep(2)
        self.assertTrue(no_window("OstrelAdmin"), "a wrong password opened the console")
        end_wine()
        self.program("OstrelAdmin.exe")
        prompt = window("Ostrel Admin")
        type_into(prompt, PASSWORD)
        window("OstrelAdmin")


class Lockdown(WindowsFolder):
    """The kiosk in Wine's desktop with its taskbar, looked at by lockdown_probe.exe on the same desktop."""

    DESKTOP = "/desktop=shell,1280x1000"

    def probe(self, *args):
        out = os.path.join(self.dir, "probe.txt")
        if os.path.exists(out):
            os.remove(out)
        wine(["explorer", self.DESKTOP, PROBE] + list(args) + [windows_name(out)], self.dir, timeout=120)
        wait_for(lambda: os.path.exists(out) and open(out).read().strip(), "the probe's answer", 60)
        return open(out).read().strip()

    def taskbar(self):
        return self.probe("taskbar")

    def start_watch(self):
        """The probe's watch, its keyboard hook installed before any of the kiosk's."""
        self.watch_dir = os.path.join(self.dir, "watch")
        os.mkdir(self.watch_dir)
        self.requests = 0
        start(["explorer", self.DESKTOP, PROBE, "watch", windows_name(self.watch_dir)], self.dir, self.log)
        wait_for(lambda: os.path.exists(os.path.join(self.watch_dir, "ready")), "the probe's watch", 120)
        self.addCleanup(lambda: open(os.path.join(self.watch_dir, "stop"), "w").close())

    def keys(self):
        """Which shortcut keys got past the kiosk's hook, e.g. {"lwin": "0", "tab": "1", ...}."""
        self.requests += 1
        open(os.path.join(self.watch_dir, "request-%d" % self.requests), "w").close()
        answer = os.path.join(self.watch_dir, "answer-%d" % self.requests)
        wait_for(lambda: os.path.exists(answer), "the probe's keys", 60)
        return dict(item.split("=") for item in open(answer).read().split())

    def test_each_level_locks_and_level_1_and_the_exit_give_everything_back(self):
        self.make_store(level=1)
        hook_log = os.path.join(self.dir, "hook.log")
        with open(hook_log, "w") as log:
            kiosk = start(["explorer", self.DESKTOP, os.path.join(RUN, "Ostrel.exe")], self.dir, log,
                          WINEDEBUG="+hook")
            wait_for(lambda: self.taskbar() == "visible=1 enabled=1", "the taskbar at level 1", 120)
            self.start_watch()
            self.assertEqual(set(self.keys().values()), {"1"}, "every key passes at level 1")

            # The levels whose taskbar is locked (with the shortcut keys); the others leave both alone.
            locked_levels = {3, 5, 7, 8}
            for level in range(2, 9):
                with self.subTest(level=level):
                    self.set_level(level)
                    locked = level in locked_levels
                    want = "visible=0 enabled=0" if locked else "visible=1 enabled=1"
                    wait_for(lambda: self.taskbar() == want, "the taskbar at level %d" % level)
                    keys = self.keys()
                    self.assertEqual(keys["tab"], "1", keys)
                    # Wine 8 leaves the events' Alt flag unset (real Windows sets it): the Alt rows are blocked
                    # here because the hook asks the key state as well.
                    for key in ("lwin", "rwin", "ctrlesc", "alttab", "altesc", "altf4"):
                        self.assertEqual(keys[key], "0" if locked else "1",
                                         "%s at level %d: %s" % (key, level, keys))

            self.set_level(1)
            wait_for(lambda: self.taskbar() == "visible=1 enabled=1", "the taskbar back at level 1")
            self.assertEqual(set(self.keys().values()), {"1"}, "every key passes at level 1 again")

            # Locked again, then the kiosk's own exit (its password) gives everything back.
            self.set_level(8)
            wait_for(lambda: self.taskbar() == "visible=0 enabled=0", "the taskbar hidden again")
            wine(["explorer", self.DESKTOP, PROBE, "close", "Ostrel"], self.dir)
            wine(["explorer", self.DESKTOP, PROBE, "answer", "Exit Program", PASSWORD], self.dir)
            wait_for(lambda: self.probe("window", "Ostrel") == "absent", "the kiosk to end", 60)
            wait_for(lambda: self.taskbar() == "visible=1 enabled=1", "the taskbar back after the exit")
            self.assertEqual(set(self.keys().values()), {"1"}, "every key passes after the exit")

        # The hook is installed once for each locked stretch (levels 3, 5, 7 and 8, and 8 again), never again
        # by the passes that keep a level; that it goes after each is what the keys passing show.
        trace = open(hook_log, errors="replace").read()
        installs = re.findall(r"SetWindowsHookEx WH_KEYBOARD_LL", trace)
        self.assertEqual(len(installs), 4, "one hook per locked stretch")


@unittest.skipUnless(INSTALLER, "OSTREL_INSTALLER names no installer")
class Installer(unittest.TestCase):
    def test_install_makes_a_store_and_uninstall_keeps_it(self):
        drive_c = os.path.join(PREFIX, "drive_c")
        folder = tempfile.mkdtemp(prefix="ostrel-installer-", dir=drive_c)
        self.addCleanup(shutil.rmtree, folder, True)
        self.addCleanup(end_wine)
        password_file = os.path.join(folder, "password.txt")
        with open(password_file, "w") as f:
            f.write(PASSWORD + "\n")
        programs = os.path.join(drive_c, "Program Files", "Ostrel")
        data = os.path.join(drive_c, "ProgramData", "Ostrel")
        for leftover in (programs, data):
            shutil.rmtree(leftover, ignore_errors=True)

        status, output = wine([INSTALLER, "/S", "/PASSWORDFILE=" + windows_name(password_file)], folder, timeout=300)
        self.assertEqual(status, 0, output)
        for name in ("Ostrel.exe", "OstrelAdmin.exe", "ostrel-setup.exe", "libpq.dll", "ostrel.chm", "level8",
                     "zoneinfo/Europe/Berlin", "uninstall.exe"):
            self.assertTrue(os.path.exists(os.path.join(programs, name)), name)
        for name in ("staff.db", "ostrel.chm", "ostrel_admin.chm", "level1"):
            self.assertTrue(os.path.exists(os.path.join(data, name)), name)
        menu = os.path.join(drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Ostrel")
        self.assertEqual(sorted(os.listdir(menu)), ["Ostrel Admin.lnk", "Ostrel.lnk"])
        db = sqlite3.connect(os.path.join(data, "staff.db"))
        self.assertEqual(db.execute("select value from config where key = 'syspolicy'").fetchone(), ("1",))
        db.close()
        status, output = wine([os.path.join(programs, "ostrel-setup.exe"), "check"], data)
        self.assertEqual(status, 0, output)

        # A second install keeps the store as it is.
        stamp = os.stat(os.path.join(data, "staff.db")).st_mtime_ns
        status, output = wine([INSTALLER, "/S", "/PASSWORDFILE=" + windows_name(password_file)], folder, timeout=300)
        self.assertEqual(status, 0, output)
        self.assertEqual(os.stat(os.path.join(data, "staff.db")).st_mtime_ns, stamp)

        # The uninstaller runs on from a copy of itself in the temporary folder, so it is waited for by its work.
        status, output = wine([os.path.join(programs, "uninstall.exe"), "/S"], folder, timeout=300)
        self.assertEqual(status, 0, output)
        wait_for(lambda: not os.path.exists(programs), "the uninstaller to finish", 120)
        for name in ("Ostrel.exe", "OstrelAdmin.exe", "ostrel-setup.exe", "libpq.dll", "zoneinfo"):
            self.assertFalse(os.path.exists(os.path.join(programs, name)), name)
        self.assertFalse(os.path.exists(menu))
        self.assertTrue(os.path.exists(os.path.join(data, "staff.db")), "the store stays")
        self.assertFalse(os.path.exists(os.path.join(data, "level1")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
