#!/usr/bin/env python3
"""scripts/run as a new owner uses it: the first start with sample data, --sample-data on a store that
exists, and --fresh. The build and the package installation are stood in for (the script's own steps
around them are what is tested); the store is made by the real ostrel-setup.

OSTREL_BUILD_DIR names the build folder that holds run/ostrel-setup.
"""
import glob
import os
import shutil
import sqlite3
import subprocess
import tempfile
import unittest
from contextlib import closing

BUILD = os.environ["OSTREL_BUILD_DIR"]
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE_IDS = ["1001", "1002", "1003", "1004", "1005"]


def write_script(path, text):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, 0o755)


class RunScript(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ostrel-run-")
        os.makedirs(self.root + "/scripts")
        os.makedirs(self.root + "/build/run")
        os.makedirs(self.root + "/bin")
        shutil.copy(SOURCE + "/scripts/run", self.root + "/scripts/run")
        write_script(self.root + "/scripts/install-deps", "exit 0\n")
        write_script(self.root + "/bin/cmake", "exit 0\n")
        os.symlink(BUILD + "/run/ostrel-setup", self.root + "/build/run/ostrel-setup")
        # The kiosk stands in as a program that notes where it was started.
        write_script(self.root + "/build/run/Ostrel", 'pwd > started\n')
        self.run_folder = self.root + "/build/run"
        self.store = self.run_folder + "/staff.db"

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run_script(self, *args):
        env = dict(os.environ, PATH=self.root + "/bin:" + os.environ["PATH"], DISPLAY=":0")
        return subprocess.run([self.root + "/scripts/run", "kiosk"] + list(args), input="first-pw\n", text=True,
                              capture_output=True, env=env, timeout=120)

    def ids(self, path=None):
        # Closed at once: an open connection keeps a -wal file beside the store, as a running program does.
        with closing(sqlite3.connect(path or self.store)) as db:
            return [row[0] for row in db.execute("select id from staff order by id")]

    def started(self):
        path = self.run_folder + "/started"
        if not os.path.exists(path):
            return False
        os.remove(path)
        return True

    def test_first_start_with_sample_data_makes_the_sample_staff_and_starts(self):
        done = self.run_script("--sample-data")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.ids(), SAMPLE_IDS)
        self.assertTrue(self.started())

    def test_sample_data_on_an_existing_store_says_it_did_nothing_and_how_to_start_over(self):
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(self.ids(), [])
        self.started()
        again = self.run_script("--sample-data")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn("--sample-data did nothing", again.stderr)
        self.assertIn("scripts/run kiosk --fresh --sample-data", again.stderr)
        self.assertEqual(self.ids(), [], "the existing store is left as it was")
        self.assertTrue(self.started(), "the program starts all the same")

    def test_fresh_keeps_the_old_store_beside_the_new_one(self):
        self.assertEqual(self.run_script().returncode, 0)
        with closing(sqlite3.connect(self.store)) as db, db:
            db.execute("insert into staff values ('77', 'Old Hand', 'Stores')")
        fresh = self.run_script("--fresh", "--sample-data")
        self.assertEqual(fresh.returncode, 0, fresh.stderr)
        kept = glob.glob(self.store + ".before-fresh-*")
        self.assertEqual(len(kept), 1, fresh.stdout)
        self.assertIn(kept[0], fresh.stdout)
        self.assertEqual(self.ids(kept[0]), ["77"])
        self.assertEqual(self.ids(), SAMPLE_IDS)

    def test_fresh_refuses_a_store_in_use(self):
        self.assertEqual(self.run_script("--sample-data").returncode, 0)
        self.started()
        open(self.store + "-wal", "wb").close()  # what an open connection keeps beside the store
        before = sorted(os.listdir(self.run_folder))
        refused = self.run_script("--fresh")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("close the kiosk and the console first", refused.stderr)
        self.assertEqual(sorted(os.listdir(self.run_folder)), before)
        self.assertFalse(self.started())


if __name__ == "__main__":
    unittest.main()
