#!/usr/bin/env python3
"""Two kiosks and the console as the programs they are, each in a working folder of its own whose
store.conf names one store on a PostgreSQL server, used from the keyboard: both entrances' punches and the
console's changes meet in that store; the server stopped under a running kiosk and started again, the scans
kept meanwhile sent once, also by a kiosk started again after it was killed; a
store.conf that must not be used stops the program with a message and no password.

    OSTREL_BUILD_DIR=build python3 tests/server_programs_test.py [Case]
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shared_store_test import (PASSWORD, RUN, SETUP, Console, Kiosk, Program, wait_for, window_of,  # noqa: E402
                               windows_of, xdotool)

IS_ROOT = os.geteuid() == 0


def pg_bin():
    return sorted(glob.glob("/usr/lib/postgresql/*/bin"), key=lambda p: int(p.split("/")[-2]))[-1]


def as_server_user(args):
    """The server's programs refuse to run as root."""
    return (["runuser", "-u", "postgres", "--"] if IS_ROOT else []) + args


class Server:
    """A throwaway server listening only on a Unix socket in its own folder."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="ostrel-pg-programs-")
        if IS_ROOT:
            shutil.chown(self.folder, "postgres", "postgres")
        subprocess.run(as_server_user([pg_bin() + "/initdb", "-D", self.folder + "/data", "-A", "trust", "-U",
                                       "postgres", "--no-sync"]), cwd="/", check=True, stdout=subprocess.DEVNULL)
        with open(self.folder + "/data/postgresql.auto.conf", "a") as conf:
            conf.write("listen_addresses = ''\nunix_socket_directories = '%s'\nfsync = off\n" % self.folder)
        self.start()

    def pg_ctl(self, *args):
        subprocess.run(as_server_user([pg_bin() + "/pg_ctl", "-D", self.folder + "/data", "-l",
                                       self.folder + "/server.log", "-w"] + list(args)),
                       cwd="/", check=True, stdout=subprocess.DEVNULL)

    def start(self):
        self.pg_ctl("start")

    def stop(self):
        self.pg_ctl("-m", "fast", "stop")

    def remove(self):
        subprocess.run(as_server_user([pg_bin() + "/pg_ctl", "-D", self.folder + "/data", "-m", "immediate",
                                       "stop"]), cwd="/", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)

    def uri(self, database, user="postgres"):
        return "postgresql:///%s?host=%s&user=%s" % (database, self.folder, user)

    def sql(self, statement, database="postgres"):
        result = subprocess.run(["psql", "-X", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d", self.uri(database),
                                 "-c", statement], capture_output=True, text=True, check=True)
        return [line.split("|") for line in result.stdout.splitlines() if line]


class ServerPrograms(unittest.TestCase):
    databases = 0

    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.remove()

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs a display (scripts/test runs ctest under Xvfb)")
        self.tmp = tempfile.mkdtemp(prefix="ostrel-server-programs-")
        self.programs = []
        ServerPrograms.databases += 1
        self.database = "ostrel_%d" % self.databases
        self.server.sql("CREATE DATABASE %s" % self.database)
        self.store = self.server.uri(self.database)
        result = subprocess.run([SETUP, "init", "--db", self.store, "--password-stdin", "--sample-data"],
                                input=PASSWORD + "\n", capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)

    def tearDown(self):
        for program in self.programs:
            program.kill()
        if not os.path.exists(self.server.folder + "/data/postmaster.pid"):
            self.server.start()  # a test that failed with the server stopped
        self.server.sql("DROP DATABASE %s WITH (FORCE)" % self.database)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def folder(self, name, conf, mode=0o644):
        """A working folder with the run folder's pictures and help files and this store.conf."""
        folder = os.path.join(self.tmp, name)
        os.mkdir(folder)
        for shipped in ["level%d" % n for n in range(1, 9)] + ["ostrel.chm", "ostrel_admin.chm"]:
            os.symlink(os.path.join(RUN, shipped), os.path.join(folder, shipped))
        with open(os.path.join(folder, "store.conf"), "w") as f:
            f.write(conf + "\n")
        os.chmod(os.path.join(folder, "store.conf"), mode)
        return folder

    def start(self, kind, folder, *args):
        program = kind(folder, *args)
        self.programs.append(program)
        return program

    def punched(self):
        return sorted(row[0] for row in self.server.sql("SELECT id FROM logs_time_io", self.database))

    def test_two_entrances_and_the_console_share_one_store_on_the_server(self):
        # The kiosks log in as a kiosk's own role, the console as the tables' owner.
        self.server.sql("DROP ROLE IF EXISTS entrance; CREATE ROLE entrance LOGIN")
        granted = subprocess.run([SETUP, "kiosk-role", "entrance", "--db", self.store], capture_output=True,
                                 text=True, timeout=60)
        self.assertEqual(granted.returncode, 0, granted.stderr)
        kiosk_store = self.server.uri(self.database, user="entrance")
        front = self.start(Kiosk, self.folder("front", kiosk_store))
        back = self.start(Kiosk, self.folder("back", kiosk_store))
        console = self.start(Console, self.folder("office", self.store))

        front.punch("1001")
        back.punch("1002")
        wait_for(lambda: self.punched() == ["1001", "1002"], "both entrances' punches")
        console.add_staff("2001")
        wait_for(lambda: self.server.sql("SELECT name FROM staff WHERE id = '2001'", self.database),
                 "the console's new employee")
        back.punch("2001")
        front.punch("1003")
        wait_for(lambda: self.punched() == ["1001", "1002", "1003", "2001"], "the punches after the add")
        self.assertEqual(self.server.sql("SELECT count(*) FROM time_io WHERE date_in <> '' AND date_out = ''",
                                         self.database), [["4"]])
        self.assertEqual(console.exit(), 0)
        self.assertEqual(front.shut_down(PASSWORD), 0)
        self.assertEqual(back.shut_down(PASSWORD), 0)
        self.server.sql("DROP OWNED BY entrance", self.database)
        self.server.sql("DROP ROLE entrance")

    def test_a_punch_while_the_server_is_stopped_is_kept_and_sent_after_its_start(self):
        folder = self.folder("entrance", self.store)
        kiosk = self.start(Kiosk, folder)
        kiosk.punch("1001")
        wait_for(lambda: self.punched() == ["1001"], "the first punch")

        self.server.stop()
        kiosk.punch("1002")
        journal = os.path.join(folder, "punch.journal")
        wait_for(lambda: os.path.exists(journal), "the scan kept while the server is away")
        self.assertIsNone(kiosk.proc.poll(), "the kiosk keeps running")
        self.server.start()
        wait_for(lambda: self.punched() == ["1001", "1002"], "the kept scan sent after the server's start")
        wait_for(lambda: not os.path.exists(journal), "the journal emptied")
        kiosk.punch("1003")
        wait_for(lambda: self.punched() == ["1001", "1002", "1003"], "the punch after the server's start")
        self.assertEqual(kiosk.shut_down(PASSWORD), 0)
        with open(os.path.join(folder, "Ostrel.log")) as log:
            said = log.read()
        self.assertEqual(said.count("Can't open database"), 1, said)
        self.assertEqual(said.count("Database available again"), 1, said)

    def test_a_kiosk_killed_with_kept_scans_sends_them_once_when_started_again(self):
        folder = self.folder("entrance", self.store)
        kiosk = self.start(Kiosk, folder)
        kiosk.punch("1001")
        wait_for(lambda: self.punched() == ["1001"], "the first punch")

        self.server.stop()
        kiosk.punch("1002")
        journal = os.path.join(folder, "punch.journal")
        wait_for(lambda: os.path.exists(journal), "the scan kept while the server is away")
        kiosk.kill()
        check = subprocess.run([SETUP, "check"], cwd=folder, capture_output=True, text=True, timeout=60)
        self.assertIn("the scan of ID '1002'", check.stderr)
        self.assertIn("is not yet sent", check.stderr)
        self.assertEqual(check.returncode, 1)

        self.server.start()
        again = self.start(Kiosk, folder)
        wait_for(lambda: not os.path.exists(journal), "the kept scan sent by the next start")
        self.assertEqual(self.punched(), ["1001", "1002"])
        again.punch("1003")
        wait_for(lambda: self.punched() == ["1001", "1002", "1003"], "the next punch")
        self.assertEqual(again.shut_down(PASSWORD), 0)

    def test_a_store_conf_with_a_password_others_can_read_stops_the_program_with_a_message(self):
        with_password = self.store + "&password=Sesame42"
        for name in ["Ostrel", "OstrelAdmin"]:
            with self.subTest(name):
                folder = self.folder(name + "-readable", with_password, 0o640)
                program = Program(name, folder)
                self.programs.append(program)
                box = window_of(program.proc, "Error")
                program.focus(box)
                xdotool("key", "Return")
                self.assertNotEqual(program.wait_ended(), 0)
                self.assertEqual(windows_of(program.proc, name), [])
                with open(os.path.join(folder, name + ".log")) as log:
                    self.assertNotIn("Sesame42", log.read())
        # The same store.conf that only its owner can read is used.
        kiosk = self.start(Kiosk, self.folder("private", with_password, 0o600))
        kiosk.punch("1004")
        wait_for(lambda: self.punched() == ["1004"], "the punch through the private store.conf")

if __name__ == "__main__":
    unittest.main(verbosity=2)
