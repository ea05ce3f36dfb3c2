"""What one command writes to the per-user settings is one commit of the registry database,
and a command that changes no value commits nothing."""
import os
import struct
import unittest

from store_web import StoreWebCase
from tolvari_names import MENU, VIEW_CART

STORE_PROPS = ("&Store Properties", "frmSetup")


class OneCommitPerCommand(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")
        self.url = self.open_web(self.web)

    def commits(self):
        """The database's write transactions so far: the "iChange" counter of the WAL index
        header, which SQLite raises at each commit."""
        with open(os.path.join(self.profile.config, "fphost", "registry.db-shm"), "rb") as index:
            return struct.unpack("=I", index.read(12)[8:12])[0]

    def commits_of(self, action):
        before = self.commits()
        reply = action()
        self.assertEqual(self.messages(reply), [])
        return self.commits() - before

    def test_each_command_commits_once_and_an_unchanged_one_not_at_all(self):
        open_view_cart = lambda: self.open_dialog(VIEW_CART)  # noqa: E731
        self.assertEqual(self.commits_of(open_view_cart), 1, "the mirror of the properties file")
        self.assertEqual(self.setting(self.url, "strUserName"), "demo123")
        self.assertEqual(self.commits_of(open_view_cart), 0)

        self.type_into("frmViewCart", Text2="images/cart.gif", Text3="images/over.gif")
        self.tick("frmViewCart")
        ok = lambda: self.click("frmViewCart", "Command4")  # noqa: E731
        self.assertEqual(self.commits_of(ok), 1, "the four remembered values")
        self.assertEqual([self.setting(self.url, k) for k in ("VCImg", "VCROImg", "VOCImg", "VOCCheck")],
                         ["images/cart.gif", "images/over.gif", "", "1"])
        self.host.ok("page.select", after="<p>")
        self.assertEqual(self.commits_of(open_view_cart), 0)
        self.assertEqual(self.commits_of(ok), 0, "the same values again")

        open_setup = lambda: self.open_dialog(STORE_PROPS)  # noqa: E731
        self.assertEqual(self.commits_of(open_setup), 0)
        self.host.ok("form.set", form="frmSetup", control="Check2", value=1)
        self.host.ok("form.set", form="frmSetup", control="Text2", text="pw")
        self.host.ok("form.set", form="frmSetup", control="Check1", value=1)
        update = lambda: self.click("frmSetup", "Command9")  # noqa: E731
        self.assertEqual(self.commits_of(update), 1, "the flags and the four properties")
        self.assertEqual(self.setting(self.url, "RemoveHeaders"), "1")
        stored_password = self.setting(self.url, "strPassword")
        self.assertNotIn(stored_password, ("", "pw"))
        self.assertEqual(self.commits_of(open_setup), 0, "the saved password is kept as protected")
        self.assertEqual(self.commits_of(update), 0)
        self.assertEqual(self.setting(self.url, "strPassword"), stored_password)

    def test_blanking_a_web_without_properties_file_commits_once(self):
        os.remove(os.path.join(self.web, "TolvariPropertiesFP.tvx"))
        for key in ("strUserName", "RemoveHeaders"):
            self.host.ok("settings.set", app="TolvariFP", section=self.url, key=key, value="old")
        click = lambda: self.host.ok("bars.click", bar="", path=[MENU, VIEW_CART[0]])  # noqa: E731
        self.assertEqual(self.commits_of(click), 1)
        self.assertEqual((self.setting(self.url, "strUserName"), self.setting(self.url, "RemoveHeaders")),
                         ("", "0"))
        self.assertEqual(self.commits_of(click), 0)


if __name__ == "__main__":
    unittest.main()
