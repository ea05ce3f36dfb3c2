"""The per-user settings database when it fails: damaged, locked by another program past the
wait, on a full disk. Each failure reaches the user as a clear message, the host goes on,
and nothing that was stored before is lost."""
import os
import shutil
import sqlite3
import subprocess
import sys
import unittest
from contextlib import closing

from fphost_driver import TOLVARIFP, Host, Profile
from store_web import StoreWebCase, write_properties
from tolvari_names import APP, MENU, NO_WEB_TEXT, VIEW_CART

UPDATE_FAILED = "An error occured.  Please try again."

# Runs in a mount namespace of its own: puts a small file system over the folder, fills it with
# the folder's files, then becomes the host.
SMALL_DISK = """
import os, shutil, subprocess, sys
folder, files = sys.argv[1], sys.argv[2]
subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", folder], check=True)
for name in os.listdir(files):
    shutil.copy2(os.path.join(files, name), folder)
os.execvp(sys.argv[3], sys.argv[3:])
"""


def small_disk_possible():
    done = subprocess.run(["unshare", "--mount", "mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", "/mnt"],
                          capture_output=True)
    return done.returncode == 0


class BadRegistryCase(StoreWebCase):
    def web_with_page(self):
        self.web = self.make_web("shop", merchant="first")
        self.url = self.open_web(self.web)

    def db_path(self, root="/"):
        return os.path.join(root, self.profile.config.lstrip("/"), "fphost", "registry.db")

    def set_merchant_in_web_file(self, merchant):
        write_properties(self.web, merchant)

    def view_cart(self):
        return self.host.ok("bars.click", bar="", path=[MENU, VIEW_CART[0]])

    def texts(self, reply):
        return [text for text, *_ in self.messages(reply)]

    def assert_the_check_fails_clearly(self):
        self.set_merchant_in_web_file("second")
        reply = self.view_cart()
        self.assertEqual(self.texts(reply), [NO_WEB_TEXT])
        self.assertEqual([e for e in reply["events"] if e["type"] == "form-shown"], [])
        self.set_merchant_in_web_file("first")

    def assert_ok_fails_clearly(self, why):
        self.release()
        self.open_dialog(VIEW_CART)
        self.block()
        self.type_into("frmViewCart", Text1="Basket", Text2="images/new.gif")
        (text,) = self.texts(self.click("frmViewCart", "Command4"))
        self.assertIn(self.db_path(), text)
        self.assertIn(why, text)
        self.assertTrue(self.host.ok("form.get", form="frmViewCart")["visible"])
        self.assertNotIn("Basket", self.page_text())

    def assert_the_update_fails_clearly(self):
        self.release()
        self.open_dialog(("&Store Properties", "frmSetup"))
        self.block()
        self.host.ok("form.set", form="frmSetup", control="Check2", value=1)
        self.assertEqual(self.texts(self.click("frmSetup", "Command9")), [UPDATE_FAILED])

    def assert_nothing_lost(self, root="/"):
        self.release()
        with closing(sqlite3.connect(self.db_path(root))) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone(), ("ok",))
        self.assertEqual(self.setting(self.url, "strUserName"), "first")
        self.assertEqual(self.setting(self.url, "VCImg"), "images/old.gif")
        self.assertNotEqual(self.setting(self.url, "RemoveHeaders"), "1", "a failed update's flag")
        # And the next commands work again.
        self.set_merchant_in_web_file("second")
        self.open_dialog(VIEW_CART)
        self.assertEqual(self.setting(self.url, "strUserName"), "second")
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="images/new.gif")
        self.assertEqual(self.texts(self.click("frmViewCart", "Command4")), [])
        self.assertEqual(self.setting(self.url, "VCImg"), "images/new.gif")

    def remember_old_values(self):
        self.open_dialog(VIEW_CART)
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="images/old.gif")
        self.assertEqual(self.texts(self.click("frmViewCart", "Command4")), [])
        self.host.ok("page.select", after="<p>")


class LockedPastTheWait(BadRegistryCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web_with_page()
        self.remember_old_values()
        self.holder = None

    def block(self):
        self.holder = sqlite3.connect(self.db_path(), isolation_level=None)
        self.holder.execute("BEGIN EXCLUSIVE")

    def release(self):
        if self.holder:
            self.holder.execute("ROLLBACK")
            self.holder.close()
            self.holder = None

    def test_a_registry_another_program_keeps_locked(self):
        # Each write waits the whole time before it fails: one command is enough here.
        self.addCleanup(self.release)
        self.assert_ok_fails_clearly("locked by another program")
        self.assert_nothing_lost()


@unittest.skipUnless(small_disk_possible(), "no mount namespace for a small file system here")
class FullDisk(BadRegistryCase, unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        folder = os.path.join(self.profile.config, "fphost")
        files = os.path.join(self.profile.root, "registry-files")
        shutil.copytree(folder, files)
        self.host = Host(self.profile, TOLVARI_STORE_BASE="http://127.0.0.1:9",
                         launcher=["unshare", "--mount", "--propagation", "private",
                                   sys.executable, "-c", SMALL_DISK, folder, files])
        self.addCleanup(self.host.quit)
        self.web_with_page()
        self.remember_old_values()
        # The host's own view of its files, through its mount namespace.
        self.root = f"/proc/{self.host.proc.pid}/root"
        self.filler = os.path.join(self.root, self.profile.config.lstrip("/"), "fphost", "filler")

    def block(self):
        with open(self.filler, "ab") as filler:
            try:
                while True:
                    filler.write(b"\0" * 65536)
                    filler.flush()
            except OSError:
                pass

    def release(self):
        if os.path.exists(self.filler):
            os.remove(self.filler)

    def test_a_registry_on_a_full_disk(self):
        self.block()
        self.assert_the_check_fails_clearly()
        self.assert_ok_fails_clearly("the disk is full")
        self.assert_the_update_fails_clearly()
        self.assert_nothing_lost(self.root)


class Damaged(unittest.TestCase):
    def test_a_damaged_registry_is_told_and_left_as_it_is(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        path = os.path.join(profile.config, "fphost", "registry.db")
        os.makedirs(os.path.dirname(path))
        damaged = b"SQLite format 3\0" + bytes(range(256)) * 16
        with open(path, "wb") as f:
            f.write(damaged)
        host = Host(profile)
        reply = host.send("settings.get", app=APP, section="s", key="k")
        self.assertFalse(reply["ok"])
        self.assertIn(path, reply["error"])
        self.assertIn("damaged or not a registry database", reply["error"])
        self.assertTrue(host.ok("host"))
        self.assertEqual(host.quit(), 0)
        self.assertIn("damaged or not a registry database", host.stderr())
        with open(path, "rb") as f:
            self.assertEqual(f.read(), damaged)


if __name__ == "__main__":
    unittest.main()
