#!/usr/bin/env python3
"""The build as a workplace gets it: installed into a temporary DESTDIR, started through its launchers
and menu entries on the virtual display, and packed as a .deb.

    install_test.py [unittest arguments, e.g. InstalledFiles]

OSTREL_BUILD_DIR names the build folder; OSTREL_ADMIN=1 when the console is built.
"""
import configparser
import os
import pty
import shutil
import sqlite3
import stat
import struct
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ["OSTREL_BUILD_DIR"]
HAS_ADMIN = os.environ.get("OSTREL_ADMIN") == "1"
PREFIX = "/usr"
PASSWORD = "kiosk-test-pw"
IS_ROOT = os.geteuid() == 0

LAUNCHERS = {"ostrel": "Ostrel"}
if HAS_ADMIN:
    LAUNCHERS["ostrel-admin"] = "OstrelAdmin"
SHIPPED = ["level%d" % n for n in range(1, 9)] + ["ostrel.chm", "ostrel_admin.chm"]
ICON_SIZES = [32, 64, 128, 256]
SESSION = "share/wayland-sessions/ostrel-kiosk.desktop"


def expected_files():
    """Every file the install must hold, relative to the prefix, with whether it must be executable."""
    files = {"bin/ostrel-setup": True}
    for launcher, program in LAUNCHERS.items():
        files["bin/" + launcher] = True
        files["libexec/ostrel/" + program] = True
        files["share/applications/%s.desktop" % launcher] = False
        for size in ICON_SIZES:
            files["share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, launcher)] = False
    for name in SHIPPED:
        files["share/ostrel/" + name] = False
    for name in ("ostrel.chm", "ostrel_admin.chm"):
        files["share/doc/ostrel/" + name] = False
    files[SESSION] = False
    files["share/doc/ostrel/README.kiosk-pc"] = False
    files["share/doc/ostrel/examples/10-ostrel-kiosk.conf"] = False
    return files


def install(destdir):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, DESTDIR=destdir))
    return destdir + PREFIX


def make_store(root, folder, sample=True):
    args = [root + "/bin/ostrel-setup", "init", "--db", folder + "/staff.db", "--password-stdin"]
    subprocess.run(args + (["--sample-data"] if sample else []), input=PASSWORD + "\n", text=True,
                   check=True, stdout=subprocess.DEVNULL)


def run_on_terminal(args, env, user=None, timeout=30):
    """Runs a command with a terminal for its output, as from a shell; returns (status, output)."""
    if user is not None:
        args = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] + args
    master, slave = pty.openpty()
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=slave, stderr=slave, env=env)
    os.close(slave)
    chunks = []
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closes when the last writer ends
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(master)
    status = proc.wait(timeout=timeout)
    return status, b"".join(chunks).decode().replace("\r\n", "\n")


def launcher_env(data, display=True, **extra):
    env = dict(os.environ, OSTREL_DATA_DIR=data, **extra)
    if not display:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    return env


def write_file(path, text):
    with open(path, "w") as f:
        f.write(text)


def folder_state(folder):
    if not os.path.isdir(folder):
        return None
    return sorted((n, os.lstat(os.path.join(folder, n)).st_mode, os.lstat(os.path.join(folder, n)).st_size)
                  for n in os.listdir(folder))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path)
    return entry["Desktop Entry"]


def desktop_exec(root, launcher):
    return desktop_entry(root + "/share/applications/%s.desktop" % launcher)


class Installed(unittest.TestCase):
    """One DESTDIR install shared by the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = os.path.realpath(tempfile.mkdtemp(prefix="ostrel-install-"))
        os.chmod(cls.tmp, 0o755)  # another user runs the launcher in some cases
        cls.root = install(cls.tmp + "/dest")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def data_folder(self, name):
        folder = os.path.join(self.tmp, name)
        os.mkdir(folder)
        os.chmod(folder, 0o755)
        return os.path.realpath(folder)


class InstalledFiles(Installed):
    def test_every_file_in_its_place_and_executable_where_it_runs(self):
        for rel, executable in expected_files().items():
            with self.subTest(rel):
                path = os.path.join(self.root, rel)
                self.assertTrue(os.path.isfile(path), path)
                self.assertEqual(os.access(path, os.X_OK), executable)

    def test_doc_help_files_are_the_shipped_ones(self):
        for name in ("ostrel.chm", "ostrel_admin.chm"):
            doc = os.path.join(self.root, "share/doc/ostrel", name)
            self.assertTrue(os.path.islink(doc))
            self.assertFalse(os.path.isabs(os.readlink(doc)), "a link into the staging folder breaks in a package")
            self.assertTrue(os.path.samefile(doc, os.path.join(self.root, "share/ostrel", name)))
            self.assertGreater(os.path.getsize(doc), 0)

    def test_shipped_files_equal_the_run_folder(self):
        for name in SHIPPED:
            with open(os.path.join(self.root, "share/ostrel", name), "rb") as a, \
                    open(os.path.join(BUILD, "run", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_menu_entries_are_valid_and_run_the_launchers_with_their_icons(self):
        for launcher in LAUNCHERS:
            with self.subTest(launcher):
                path = os.path.join(self.root, "share/applications/%s.desktop" % launcher)
                result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
                self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
                entry = desktop_exec(self.root, launcher)
                self.assertEqual(entry["Exec"], launcher)
                self.assertEqual(entry["Icon"], launcher)
                self.assertEqual(entry["Terminal"], "false")

    def test_kiosk_session_is_valid_and_runs_the_kiosk_in_cage(self):
        path = os.path.join(self.root, SESSION)
        result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        session = desktop_entry(path)
        self.assertEqual(session["Name"], "Ostrel kiosk")
        self.assertEqual(session["Exec"], "cage -- ostrel")
        self.assertEqual(session["TryExec"], "cage", "a display manager lists it only where cage is installed")

    def test_icons_have_their_folders_size(self):
        for launcher in LAUNCHERS:
            for size in ICON_SIZES:
                path = os.path.join(self.root, "share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, launcher))
                self.assertEqual(png_size(path), (size, size), path)


class LauncherRefusals(Installed):
    """Each refusal: its exit status, a message that says what to do, and the data folder left as it was."""

    def refused(self, args, env, status, *fragments, user=None, folder=None):
        before = folder_state(folder) if folder else None
        code, output = run_on_terminal(args, env, user=user)
        self.assertEqual(code, status, output)
        for fragment in fragments:
            self.assertIn(fragment, output)
        if folder:
            self.assertEqual(folder_state(folder), before, "a refusal changed the data folder")
        return output

    def launcher(self, name="ostrel"):
        return os.path.join(self.root, "bin", name)

    def test_usage(self):
        cases = [  # (arguments, status, text)
            (["--help"], 0, "OSTREL_DATA_DIR"),
            (["--bogus"], 2, 'unknown argument "--bogus"'),
            (["a", "b"], 2, "Usage: ostrel [--help]"),
        ]
        for args, status, text in cases:
            with self.subTest(args=args):
                self.refused([self.launcher()] + args, launcher_env("/nonexistent"), status, text)

    def test_data_folder_refusals(self):
        plain_file = os.path.join(self.tmp, "a-file")
        write_file(plain_file, "")
        cases = [  # (folder, text)
            (os.path.join(self.tmp, "missing"), "does not exist"),
            (plain_file, "is not a folder"),
        ]
        for folder, text in cases:
            with self.subTest(folder=folder):
                self.refused([self.launcher()], launcher_env(folder), 3, folder, text, "OSTREL_DATA_DIR")
        self.assertFalse(os.path.exists(cases[0][0]))

    def test_folder_and_store_that_the_user_cannot_write(self):
        folder = self.data_folder("not-theirs")
        make_store(self.root, folder)
        os.chmod(folder + "/staff.db", 0o644)
        if IS_ROOT:
            user, user_name = 65534, "nobody"  # root writes anywhere: ask as an ordinary user
        else:
            user, user_name = None, subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
            os.chmod(folder + "/staff.db", 0o444)
        os.chmod(folder, 0o775 if IS_ROOT else 0o555)
        try:
            self.refused([self.launcher()], launcher_env(folder), 3, "cannot be written by user " + user_name,
                         user=user, folder=folder)
            os.chmod(folder, 0o777)
            self.refused([self.launcher()], launcher_env(folder), 5, "staff.db cannot be read and written by user "
                         + user_name, "chmod g+rw '" + folder + "/staff.db'", user=user, folder=folder)
        finally:
            os.chmod(folder, 0o755)

    @unittest.skipUnless(IS_ROOT, "needs a second user, made as root")
    def test_folder_of_a_group_the_user_is_not_in_is_named_with_the_reason(self):
        """The package's data folder (mode 2770) seen by a user outside its group, who cannot even enter it."""
        folder = self.data_folder("group-only")
        make_store(self.root, folder)
        os.chmod(folder, 0o2770)
        try:
            output = self.refused([self.launcher()], launcher_env(folder), 3,
                                  "The data folder %s cannot be written by user nobody" % folder,
                                  "root:root, mode 2770", "user nobody is not in group root",
                                  "sudo adduser nobody root", user=65534, folder=folder)
            self.assertNotIn("can't cd", output)
            self.assertNotIn("unknown owner", output)
        finally:
            os.chmod(folder, 0o755)

    def test_wal_and_shm_files_that_the_user_cannot_write(self):
        """A -wal or -shm file left unwritable keeps the store unusable even when the store itself is fine."""
        folder = self.data_folder("companions")
        make_store(self.root, folder, sample=False)
        store = folder + "/staff.db"
        if IS_ROOT:
            user, user_name, closed = 65534, "nobody", 0o644  # root writes anywhere: ask as an ordinary user
        else:
            user, user_name, closed = None, subprocess.run(["id", "-un"], capture_output=True,
                                                           text=True).stdout.strip(), 0o444
        os.chmod(store, 0o666)
        os.chmod(folder, 0o777)
        try:
            for suffix in ("-wal", "-shm"):
                with self.subTest(suffix):
                    write_file(store + suffix, "")
                    os.chmod(store + suffix, closed)
                    self.refused([self.launcher()], launcher_env(folder, display=False), 5,
                                 "staff.db%s cannot be read and written by user %s" % (suffix, user_name),
                                 "chmod g+rw '%s%s'" % (store, suffix), user=user, folder=folder)
                    os.chmod(store + suffix, 0o666)
            # Both writable: the launcher goes on as far as the display.
            self.refused([self.launcher()], launcher_env(folder, display=False), 7, "no display", user=user)
        finally:
            os.chmod(folder, 0o755)

    def test_no_store_names_the_command_that_makes_it_and_that_command_works(self):
        cases = [  # (name, prepare, mode of the folder, text of the command)
            ("missing", lambda s: None, 0o755, "'{root}/bin/ostrel-setup' init --db '{s}'"),
            ("empty", lambda s: write_file(s, ""), 0o755, "rm '{s}' && '{root}/bin/ostrel-setup' init --db '{s}'"),
            ("shared", lambda s: None, 0o2770, "(umask 007; '{root}/bin/ostrel-setup' init --db '{s}')"),
            ("odd name", lambda s: None, 0o2770,
             "(umask 007; '{root}/bin/ostrel-setup' init --db '{q}')"),
        ]
        for name, prepare, mode, command in cases:
            with self.subTest(name):
                # A folder name with a space, a quote and a dollar sign must reach the tool as it is.
                folder = self.data_folder("nostore-" + name if name != "odd name" else "it's $HOME here")
                os.chmod(folder, mode)
                store = folder + "/staff.db"
                prepare(store)
                output = self.refused([self.launcher()], launcher_env(folder, display=False), 4,
                                      "no store" if name != "empty" else "is empty",
                                      command.format(s=store, root=self.root, q=store.replace("'", "'\\''")),
                                      folder=folder)
                # Doing what the message says makes a store that the launcher accepts.
                line = next(l.strip() for l in output.splitlines() if "ostrel-setup' init" in l)
                line = line[:-1] + " --password-stdin)" if line.endswith(")") else line + " --password-stdin"
                subprocess.run(["sh", "-c", "umask 022; " + line], input=PASSWORD + "\n", text=True,
                               check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, HOME="/elsewhere"))
                self.assertEqual(os.stat(store).st_mode & 0o7777, 0o660 if mode & stat.S_ISGID else 0o640,
                                 "the group writes a shared store, and other users cannot read any")
                self.refused([self.launcher()], launcher_env(folder, display=False), 7, "no display")

    def test_store_conf_stands_for_the_store_file(self):
        """A store on a server leaves no staff.db in the folder: the program itself checks store.conf."""
        folder = self.data_folder("server")
        write_file(folder + "/store.conf", "postgresql://kiosk@db.example/ostrel\n")
        for launcher in LAUNCHERS:
            self.refused([self.launcher(launcher)], launcher_env(folder, display=False), 7,
                         "no display to show " + LAUNCHERS[launcher], folder=folder)

    def test_store_that_is_not_a_store(self):
        cases = [  # (name, make it, text)
            ("folder", lambda s: os.mkdir(s), "is not a file"),
            ("text", lambda s: write_file(s, "punches\n"), "is not an Ostrel store"),
        ]
        for name, make, text in cases:
            with self.subTest(name):
                folder = self.data_folder("bad-" + name)
                make(folder + "/staff.db")
                self.refused([self.launcher()], launcher_env(folder), 5, text, folder=folder)

    def test_no_display(self):
        folder = self.data_folder("nodisplay")
        make_store(self.root, folder, sample=False)
        for launcher in LAUNCHERS:
            self.refused([self.launcher(launcher)], launcher_env(folder, display=False), 7,
                         "no display to show " + LAUNCHERS[launcher], folder=folder)

    def test_incomplete_installation(self):
        folder = self.data_folder("incomplete")
        make_store(self.root, folder, sample=False)
        stray = os.path.join(self.tmp, "stray-bin")
        os.mkdir(stray)
        shutil.copy(self.launcher(), stray)  # a copy away from its installation finds no program
        self.refused([stray + "/ostrel"], launcher_env(folder), 6, "installation is incomplete", folder=folder)

    def test_a_link_to_the_launcher_finds_its_installation(self):
        folder = self.data_folder("linked")
        make_store(self.root, folder, sample=False)
        elsewhere = os.path.join(self.tmp, "links")
        os.mkdir(elsewhere)
        os.symlink(self.launcher(), elsewhere + "/ostrel")
        self.refused([elsewhere + "/ostrel"], launcher_env(folder, display=False), 7, "no display")


def wait_for(condition, seconds=60, what="condition"):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def visible_windows(*query, pid=None):
    result = subprocess.run(["xdotool", "search", "--onlyvisible"] + list(query), capture_output=True, text=True)
    windows = result.stdout.split()
    if pid is None:
        return windows
    # xdotool's --pid together with --name does not always match, so the process is checked window by window.
    return [w for w in windows
            if subprocess.run(["xdotool", "getwindowpid", w], capture_output=True, text=True).stdout.strip() == str(pid)]


class OnDisplay(Installed):
    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs a display (scripts/test runs ctest under Xvfb)")
        self.procs = []

    def tearDown(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            proc.wait(timeout=10)
        if getattr(self, "stderr", None):
            self.stderr.close()

    def start(self, args, env, **kwargs):
        proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    def start_from_menu(self, launcher, folder):
        """Runs the menu entry's Exec line as a desktop does: through the PATH, with no terminal."""
        command = desktop_exec(self.root, launcher)["Exec"].split()
        env = launcher_env(folder, GDK_BACKEND="x11", PATH=self.root + "/bin:" + os.environ["PATH"])
        self.stderr = open(os.path.join(self.tmp, launcher + ".stderr"), "w+")
        return self.start(command, env, cwd=self.tmp, stdout=subprocess.DEVNULL, stderr=self.stderr)


class LauncherStartsPrograms(OnDisplay):
    def windows_of_menu_class(self, launcher):
        """The windows a desktop groups under the menu entry (its StartupWMClass)."""
        return visible_windows("--class", "^%s$" % desktop_exec(self.root, launcher)["StartupWMClass"])

    def test_kiosk_from_its_menu_entry_punches_into_the_data_folders_store(self):
        folder = self.data_folder("kiosk")
        make_store(self.root, folder)
        # The administrator's own picture stays; a link left by an earlier installation is renewed.
        write_file(folder + "/level3", "own picture")
        os.symlink("/nonexistent/share/ostrel/ostrel.chm", folder + "/ostrel.chm")

        kiosk = self.start_from_menu("ostrel", folder)
        window = wait_for(lambda: visible_windows("--name", "^Ostrel$", pid=kiosk.pid),
                          what="the kiosk window")[0]
        self.assertIsNone(kiosk.poll())
        self.assertIn(window, self.windows_of_menu_class("ostrel"))
        self.assertEqual(os.readlink("/proc/%d/cwd" % kiosk.pid), folder)  # the launcher became the kiosk
        with open("/proc/%d/status" % kiosk.pid) as status:
            self.assertIn("Umask:\t0007\n", status.read(), "files the kiosk makes are closed to other users")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        subprocess.run(["xdotool", "type", "--delay", "50", "1001"], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)

        def punches():
            with sqlite3.connect("file:%s/staff.db?mode=ro" % folder, uri=True) as db:
                return db.execute("SELECT id, date_in, time_in, date_out FROM logs_time_io").fetchall()
        rows = wait_for(punches, what="the punch in " + folder + "/staff.db")
        self.assertEqual(len(rows), 1)
        self.assertEqual(rows[0][0], "1001")
        self.assertNotEqual(rows[0][1:3], ("", ""))
        self.assertEqual(rows[0][3], "")

        for name in SHIPPED:
            if name == "level3":
                continue
            link = os.path.join(folder, name)
            self.assertEqual(os.readlink(link), os.path.join(self.root, "share/ostrel", name))
        with open(folder + "/level3") as own:
            self.assertEqual(own.read(), "own picture")

    @unittest.skipUnless(HAS_ADMIN, "the console is not built")
    def test_console_from_its_menu_entry_asks_the_password_then_opens(self):
        folder = self.data_folder("console")
        make_store(self.root, folder)
        console = self.start_from_menu("ostrel-admin", folder)
        prompt = wait_for(lambda: visible_windows("--name", "^Ostrel Admin$", pid=console.pid),
                          what="the console's password prompt")[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", prompt], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", PASSWORD], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        window = wait_for(lambda: visible_windows("--name", "^OstrelAdmin$", pid=console.pid),
                          what="the console window")[0]
        self.assertIn(window, self.windows_of_menu_class("ostrel-admin"))
        self.assertEqual(os.readlink("/proc/%d/cwd" % console.pid), folder)


class LauncherMessageBox(OnDisplay):
    """Started from the menu there is no terminal: a refusal must show on the screen."""

    def test_refusal_without_terminal_shows_a_message_box_until_answered(self):
        if not (shutil.which("zenity") or shutil.which("xmessage")):
            self.skipTest("neither zenity nor xmessage is installed")
        folder = self.data_folder("menu-nostore")
        launcher = self.start_from_menu("ostrel", folder)
        box = wait_for(lambda: visible_windows("--name", "^Ostrel$"), what="the message box")[0]
        self.assertIsNone(launcher.poll(), "the launcher must wait until the message is read")
        subprocess.run(["xdotool", "windowfocus", "--sync", box], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        self.assertEqual(launcher.wait(timeout=10), 4)
        self.stderr.seek(0)
        self.assertIn("ostrel-setup init --db '" + folder + "/staff.db'", self.stderr.read())
        self.assertEqual(os.listdir(folder), [])


class KioskSession(Installed):
    """The session a display manager lists, run as it would: the kiosk alone in cage, on a headless output."""

    def test_kiosk_runs_in_cage_and_says_once_that_it_locks_nothing_itself(self):
        for tool in ("cage", "Xwayland"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        folder = self.data_folder("session")
        make_store(self.root, folder)
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        command = desktop_entry(os.path.join(self.root, SESSION))["Exec"].split()
        if IS_ROOT:
            # cage refuses to run as root: the session runs as an ordinary user, as a login would.
            for path in (folder, folder + "/staff.db", runtime):
                os.chown(path, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        env = launcher_env(folder, display=False, PATH=self.root + "/bin:" + os.environ["PATH"], HOME=folder,
                           XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1")
        env.pop("GDK_BACKEND", None)
        line = "the desktop cannot be locked in this session: "
        with open(os.path.join(self.tmp, "session.stderr"), "w+") as errors:
            session = subprocess.Popen(command, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=errors, start_new_session=True)
            try:
                def said():
                    errors.seek(0)
                    return line in errors.read()
                wait_for(said, 60, "the kiosk's line in the session")
                time.sleep(2)
                errors.seek(0)
                self.assertIsNone(session.poll(), "the session ended: " + errors.read())
                errors.seek(0)
                self.assertEqual(errors.read().count(line), 1)
            finally:
                if session.poll() is None:
                    os.killpg(session.pid, 15)
                try:
                    session.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(session.pid, 9)
                    session.wait(timeout=10)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ostrel-deb-")
        subprocess.run(["cpack", "-G", "DEB", "-B", cls.tmp], cwd=BUILD, check=True, stdout=subprocess.DEVNULL)
        debs = [n for n in os.listdir(cls.tmp) if n.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.tmp, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_fields(self):
        self.assertRegex(os.path.basename(self.deb), r"^ostrel_[0-9.]+_[a-z0-9]+\.deb$")
        self.assertEqual(self.field("Package"), "ostrel")
        self.assertTrue(self.field("Description").startswith("staff time clock"))
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        # Found by dpkg-shlibdeps from the programs' libraries, what the maintainer scripts run, and the zone files.
        for package in ["libc6", "libstdc++6", "libsqlite3-0", "libsodium23", "libmspack0",
                        "libwxbase3.2-1", "libwxgtk3.2-1", "libpq5", "adduser", "tzdata"]:
            self.assertIn(package, depends)
        self.assertNotIn("-dev", self.field("Depends"))
        # The kiosk session's compositor is offered, never forced on a desktop.
        self.assertNotIn("cage", self.field("Depends"))
        suggests = [s.strip() for s in self.field("Suggests").split(",")]
        self.assertIn("cage", suggests)
        self.assertIn("xwayland", suggests)
        # A server store needs a server on the network, not on each kiosk: at most a suggestion.
        for field in ["Depends", "Recommends"]:
            self.assertNotIn("postgresql", self.field(field))
        self.assertIn("postgresql", suggests)
        info = subprocess.run(["dpkg-deb", "-I", self.deb], capture_output=True, text=True, check=True).stdout
        self.assertIn(" postinst", info)
        self.assertIn(" postrm", info)

    def test_contents(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        entries = {}
        for line in listing:
            fields = line.split()
            if not fields[0].startswith("d"):
                entries[fields[5]] = fields[0]
        self.assertFalse([p for p in entries if not p.startswith(("./usr/bin/", "./usr/libexec/", "./usr/share/"))])
        entries = {p[len("./usr/"):]: mode for p, mode in entries.items()}
        for rel, executable in expected_files().items():
            with self.subTest(rel):
                self.assertIn(rel, entries)
                mode = entries[rel]
                if rel.startswith("share/doc/") and rel.endswith(".chm"):
                    self.assertEqual(mode[0], "l")
                else:
                    self.assertEqual(mode, "-rwxr-xr-x" if executable else "-rw-r--r--")

    def test_postinst_makes_the_data_folder_for_the_group_only(self):
        """The package's own postinst, run on a folder of the test's: only the group may enter the store's folder."""
        control = os.path.join(self.tmp, "control")
        subprocess.run(["dpkg-deb", "-e", self.deb, control], check=True)
        with open(control + "/postinst") as f:
            script = f.read()
        self.assertIn('"/var/lib/ostrel"', script)
        stubs = os.path.join(self.tmp, "stubs")
        os.makedirs(stubs, exist_ok=True)
        # The group "ostrel" is not made on the test machine: getent says it is there, and install keeps the
        # folder's owner and group as the test's own.
        drop_owner = """n=$#
while [ "$n" -gt 0 ]; do
  a=$1; shift; n=$((n - 1))
  case $a in
    -o | -g) shift; n=$((n - 1)) ;;
    *) set -- "$@" "$a" ;;
  esac
done
exec /usr/bin/install "$@"
"""
        for name, body in [("getent", "exit 0\n"), ("install", drop_owner)]:
            write_file(os.path.join(stubs, name), "#!/bin/sh\n" + body)
            os.chmod(os.path.join(stubs, name), 0o755)
        env = dict(os.environ, PATH=stubs + ":" + os.environ["PATH"])
        cases = [  # (what, mode before or None for no folder, arguments, mode after)
            ("first install", None, ["configure", ""], 0o2770),
            ("upgrade from the open mode", 0o2775, ["configure", "1.02"], 0o2770),
            ("the administrator's own mode", 0o2750, ["configure", "1.02"], 0o2750),
            ("a fresh install keeps a folder already there", 0o2775, ["configure", ""], 0o2775),
        ]
        for what, before, args, after in cases:
            with self.subTest(what):
                data = os.path.join(self.tmp, "data-" + what.replace(" ", "-").replace("'", ""))
                if before is not None:
                    os.mkdir(data)
                    os.chmod(data, before)
                postinst = os.path.join(self.tmp, "postinst")
                write_file(postinst, script.replace("/var/lib/ostrel", data))
                subprocess.run(["sh", postinst] + args, check=True, env=env)
                self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), after)

    def test_programs_are_stripped(self):
        extracted = os.path.join(self.tmp, "x")
        subprocess.run(["dpkg-deb", "-x", self.deb, extracted], check=True)
        for program in ["bin/ostrel-setup"] + ["libexec/ostrel/" + p for p in LAUNCHERS.values()]:
            sections = subprocess.run(["readelf", "-S", "-W", extracted + "/usr/" + program],
                                      capture_output=True, text=True, check=True).stdout
            self.assertNotIn(".debug_info", sections, program)


if __name__ == "__main__":
    unittest.main(verbosity=2)
