"""The add-in module in the real host: registration, connection, the menu and the toolbar."""
import os
import re
import shutil
import tempfile
import time
import unittest

from fphost_driver import TESTADDIN, TOLVARIFP, Host, HostError, Profile, events_of
from tolvari_names import MENU, TOOLBAR

PROG_ID = "TolvariFP.AddInDesigner1"
CLASS_ID = "{491C0D0C-F258-4B5D-9125-A4E5281E18D6}"
CLASSES = "HKEY_CURRENT_USER\\Software\\Classes"
ADDIN_KEY = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\\" + PROG_ID

MENU_ITEMS = [
    ("&Add To Cart", "Insert code to add an item to shopping cart."),
    ("&View Cart", "Insert code to view shopping cart."),
    ("&Search", "Insert code for search link."),
    ("&Quick Search", "Insert code for a quick search link."),
    ("&Driven Search", "Insert code for a driven search link."),
    ("Quick &Form", "Insert code for a quick form."),
    ("&Store Properties", "Store Properties."),
    ("Si&gn Up", "Sign Up."),
    ("&Log in", "Log In."),
    ("&Help", "Help."),
]
TOOLBAR_BUTTONS = [
    ("Add To Cart", "addtocart.gif"),
    ("View Cart", "viewcart.gif"),
    ("Search", "search.gif"),
    ("Quick Search", "quicksearch.gif"),
    ("Driven Search", "drivensearch.gif"),
    ("Quick Form", "quickform.gif"),
]


def registry_entries(module):
    """Every (key, name, value) the registration writes."""
    clsid_key = CLASSES + "\\CLSID\\" + CLASS_ID
    return [
        (CLASSES + "\\" + PROG_ID, "", PROG_ID),
        (CLASSES + "\\" + PROG_ID + "\\CLSID", "", CLASS_ID),
        (clsid_key, "", PROG_ID),
        (clsid_key + "\\ProgID", "", PROG_ID),
        (clsid_key + "\\InprocServer32", "", module),
        (clsid_key + "\\InprocServer32", "ThreadingModel", "Apartment"),
        (ADDIN_KEY, "FriendlyName", "Tolvari E-Commerce Add-In"),
        (ADDIN_KEY, "Description",
         "Tolvari E-Commerce Add-In For Microsoft FrontPage 2002 and Microsoft FrontPage 2002"),
        (ADDIN_KEY, "LoadBehavior", 3),
    ]


def menus_named(bars, caption):
    """Every control with that caption on any bar, with the bar it is on."""
    return [(bar, c) for bar in bars for c in bar["controls"] if c["caption"] == caption]


def bars_named(bars, name):
    return [bar for bar in bars if bar["name"] == name]


class AddinTestCase(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)

    def start(self, *args, **env):
        host = Host(self.profile, *args, **env)
        self.addCleanup(host.quit)
        return host

    def the_menu(self, host):
        bars = host.ok("bars")["bars"]
        found = menus_named(bars, MENU)
        self.assertEqual(len(found), 1, f"menus {MENU!r}: {found}")
        return found[0]


class RegistrationTest(AddinTestCase):
    def test_register_writes_every_entry_and_unregister_removes_them(self):
        self.profile.register(TOLVARIFP)
        with self.start() as host:
            for key, name, value in registry_entries(TOLVARIFP):
                with self.subTest(key=key, name=name):
                    self.assertEqual(host.ok("registry.get", key=key, name=name)["value"], value)

        done = self.profile.run_host("--unregister", TOLVARIFP)
        self.assertEqual(done.returncode, 0, done.stderr)
        with self.start() as host:
            for key, name, _ in registry_entries(TOLVARIFP):
                with self.subTest(key=key, name=name):
                    self.assertIsNone(host.ok("registry.get", key=key, name=name)["value"])
            self.assertEqual([a for a in host.ok("addins")["addins"] if a["progId"] == PROG_ID], [])
            self.assertEqual(menus_named(host.ok("bars")["bars"], MENU), [])

    def test_register_fails_cleanly_when_the_registry_cannot_be_opened(self):
        blocked = os.path.join(self.profile.root, "not-a-folder")
        with open(blocked, "w") as f:
            f.write("x")
        done = self.profile.run_host("--register", TOLVARIFP, XDG_CONFIG_HOME=blocked)
        self.assertGreater(done.returncode, 0, "a failed registration exits non-zero, no crash")


class MenuAndToolbarTest(AddinTestCase):
    def setUp(self):
        super().setUp()
        self.profile.register(TOLVARIFP)

    def test_connected_host_shows_the_menu_and_the_toolbar(self):
        host = self.start()
        addins = [a for a in host.ok("addins")["addins"] if a["progId"] == PROG_ID]
        self.assertEqual(len(addins), 1)
        self.assertTrue(addins[0]["connected"])

        menu_bar, popup = self.the_menu(host)
        self.assertIs(menu_bar["controls"][-2], popup, "the menu goes last but for Help")
        self.assertEqual(menu_bar["controls"][-1]["caption"], "&Help")
        self.assertEqual((popup["type"], popup["temporary"]), (10, True))
        items = popup["controls"]
        self.assertEqual([(i["caption"], i["tooltip"]) for i in items], MENU_ITEMS)
        stamps = set()
        for number, item in enumerate(items, start=1):
            with self.subTest(item=item["caption"]):
                self.assertEqual((item["type"], item["id"], item["style"]), (1, 1, 2))
                self.assertFalse(item["temporary"])
                self.assertEqual(item["beginGroup"], number == 7)
                stamp, _, tail = item["tag"].rpartition(" ")
                self.assertEqual(tail, str(number))
                self.assertRegex(stamp, r"\d")
                stamps.add(stamp)
        self.assertLessEqual(len(stamps), 2, "one moment of building (at most a second's turn)")

        toolbars = bars_named(host.ok("bars")["bars"], TOOLBAR)
        self.assertEqual(len(toolbars), 1)
        toolbar = toolbars[0]
        self.assertTrue(toolbar["visible"])
        self.assertTrue(toolbar["temporary"])
        icons = os.path.join(os.path.dirname(TOLVARIFP), "icons")
        self.assertEqual([(b["caption"], b["picture"]) for b in toolbar["controls"]],
                         [(c, os.path.join(icons, f)) for c, f in TOOLBAR_BUTTONS])
        for number, button in enumerate(toolbar["controls"], start=1):
            with self.subTest(button=button["caption"]):
                self.assertEqual((button["type"], button["temporary"]), (1, True))
                self.assertEqual(button["onAction"], "AddToCart_Click" if number == 1 else "")
                self.assertEqual((button["tag"], button["tooltip"]), ("", ""))

    def test_toolbar_follows_the_leading_number_of_the_host_version(self):
        cases = [("4.0", False), ("4.99", False), ("5.0", True), ("10.0", True),
                 ("5.0.2.1234", True), ("abc", False)]
        for version, has_toolbar in cases:
            with self.subTest(version=version):
                with Host(self.profile, "--host-version", version) as host:
                    self.assertEqual(host.ok("host")["version"], version)
                    bars = host.ok("bars")["bars"]
                    self.assertEqual(len(menus_named(bars, MENU)), 1)
                    self.assertEqual(len(menus_named(bars, MENU)[0][1]["controls"]), 10)
                    self.assertEqual(len(bars_named(bars, TOOLBAR)), 1 if has_toolbar else 0)

    def test_second_connection_replaces_the_menu_and_the_toolbar(self):
        host = self.start()
        _, first = self.the_menu(host)
        time.sleep(1.1)  # so that the new tags carry a later time
        host.ok("addin.disconnect", progId=PROG_ID)
        self.assertEqual(len(menus_named(host.ok("bars")["bars"], MENU)), 1,
                         "disconnection leaves the menu")
        host.ok("addin.connect", progId=PROG_ID)

        bars = host.ok("bars")["bars"]
        _, second = self.the_menu(host)
        self.assertEqual(len(second["controls"]), 10)
        self.assertNotEqual([i["tag"] for i in first["controls"]],
                            [i["tag"] for i in second["controls"]])
        toolbars = bars_named(bars, TOOLBAR)
        self.assertEqual(len(toolbars), 1)
        self.assertEqual(len(toolbars[0]["controls"]), 6)

        for bar, path in [("", [MENU, "&Help"]), (TOOLBAR, ["Add To Cart"])]:
            with self.subTest(path=path):
                reply = host.ok("bars.click", bar=bar, path=path)
                self.assertEqual(len(events_of(reply, "open-address")) +
                                 len(events_of(reply, "msgbox")), 1,
                                 f"one command ran once: {reply['events']}")


class MissingPictureTest(AddinTestCase):
    def test_missing_picture_leaves_an_empty_toolbar_and_a_working_menu(self):
        built = os.path.dirname(TOLVARIFP)
        copy = os.path.join(tempfile.mkdtemp(prefix="tolvarifp-copy-"), "tolvarifp")
        self.addCleanup(shutil.rmtree, os.path.dirname(copy), True)
        shutil.copytree(built, copy)
        # The last picture: every picture is loaded before the first button is added.
        os.remove(os.path.join(copy, "icons", "quickform.gif"))
        module = os.path.join(copy, os.path.basename(TOLVARIFP))
        self.profile.register(module)

        host = self.start()
        self.assertEqual(host.ok("registry.get", key=CLASSES + "\\CLSID\\" + CLASS_ID +
                                 "\\InprocServer32", name="")["value"], module)
        toolbars = bars_named(host.ok("bars")["bars"], TOOLBAR)
        self.assertEqual(len(toolbars), 1)
        self.assertTrue(toolbars[0]["visible"])
        self.assertEqual(toolbars[0]["controls"], [])
        _, popup = self.the_menu(host)
        self.assertEqual(len(popup["controls"]), 10)

        reply = host.ok("bars.click", bar="", path=[MENU, "&Help"])
        self.assertEqual([e["address"] for e in events_of(reply, "open-address")],
                         [os.path.join(copy, "help", "GettingStarted.htm")])


class RefusedToolbarTest(AddinTestCase):
    def test_a_toolbar_the_host_refuses_gets_no_buttons_and_the_menu_works(self):
        # The test add-in connects first and takes the name "Tolvari" for its own bar, so the
        # host refuses the add-in's bar of that name.
        self.profile.register(TESTADDIN)
        self.profile.register(TOLVARIFP)
        host = self.start(FP_TESTADDIN_BAR=TOOLBAR)

        [addin] = [a for a in host.ok("addins")["addins"] if a["progId"] == PROG_ID]
        self.assertIn(TOOLBAR, addin.get("error", ""), "the failed connection is reported")
        [toolbar] = bars_named(host.ok("bars")["bars"], TOOLBAR)
        self.assertEqual([b["caption"] for b in toolbar["controls"]], ["Paste"],
                         "no button is added to a bar the add-in did not make")
        _, popup = self.the_menu(host)
        self.assertEqual(len(popup["controls"]), 10)
        reply = host.ok("bars.click", bar="", path=[MENU, "&Help"])
        self.assertEqual(len(events_of(reply, "open-address")), 1)


if __name__ == "__main__":
    unittest.main()
