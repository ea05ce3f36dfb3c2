"""The desktop's conventions a new user meets, through the automation mode: the menus' order
and check marks, the About box's version, the page a new web opens on, the Store Properties
dialog's focus and the status it leaves, the keyboard in dialogs, and the names a screen reader
announces."""
import os
import re
import unittest

from fphost_driver import Host, Profile, events_of
from store_web import StoreWebCase
from tolvari_names import ADD_TO_CART, MENU, VIEW_CART

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STORE_PROPS = ("&Store Properties", "frmSetup")
VIEW = "&View"


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)


def checks(host, menu):
    """{caption: checked} of the checkable items of one menu, as the window shows it."""
    [shown] = [m for m in host.ok("window.menus")["menus"] if m["caption"] == menu]
    return {i["caption"]: i["checked"] for i in shown["items"] if i["checkable"]}


def names(host, form):
    return {c["name"]: c["accessibleName"] for c in host.ok("form.get", form=form)["controls"]}


class WithTheAddin(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")
        self.url = self.open_web(self.web)

    def open_setup(self):
        self.open_dialog(STORE_PROPS)
        return self.host.ok("form.get", form="frmSetup")

    def test_help_is_the_last_menu_after_the_addins(self):
        captions = [m["caption"] for m in self.host.ok("window.menus")["menus"]]
        self.assertEqual(captions, ["&File", "&Edit", VIEW, "&Tools", MENU, "&Help"])
        [menu_bar] = [b for b in self.host.ok("bars")["bars"] if b["name"] == "Menu Bar"]
        self.assertEqual([c["caption"] for c in menu_bar["controls"]], captions)

    def test_store_properties_opens_in_the_merchant_id_box_each_time(self):
        self.assertEqual(self.open_setup()["focus"], "Text1")
        for key in ["Tab"] * 4:  # on to the Step 4 button
            self.host.ok("form.key", form="frmSetup", key=key)
        self.assertEqual(self.host.ok("form.get", form="frmSetup")["focus"], "Command4")
        self.click("frmSetup", "Command8")
        self.assertEqual(self.open_setup()["focus"], "Text1")

    def test_saving_store_properties_says_so_in_the_status_bar(self):
        self.open_setup()
        self.type_into("frmSetup", Text1="10442")
        before = self.host.ok("window.status")["text"]
        self.click("frmSetup", "Command9")
        self.assertNotEqual(before, self.host.ok("window.status")["text"])
        self.assertEqual(self.host.ok("window.status")["text"], "Store properties saved for " + self.url + ".")

    def test_return_in_store_properties_updates_and_escape_cancels(self):
        self.open_setup()
        self.host.ok("form.key", form="frmSetup", key="Escape")
        self.assertFalse(self.host.ok("form.get", form="frmSetup")["visible"])
        self.open_setup()
        self.type_into("frmSetup", Text1="20551")
        self.host.ok("form.key", form="frmSetup", key="Return")
        self.assertFalse(self.host.ok("form.get", form="frmSetup")["visible"])
        self.assertEqual(self.host.ok("window.status")["text"], "Store properties saved for " + self.url + ".")

    def test_escape_closes_the_picker_as_cancel_does(self):
        self.open_dialog(VIEW_CART)
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="typed")
        self.click("frmViewCart", "Command3")
        picker = self.host.ok("form.get", form="frmFolderList")
        self.assertEqual((picker["visible"], picker["caption"]), (True, "Select File"))
        reply = self.host.ok("form.key", form="frmFolderList", key="Escape")
        self.assertIn({"type": "form-hidden", "form": "frmFolderList"}, reply["events"])
        self.assertEqual(self.controls("frmViewCart")[0]["Text2"]["text"], "typed")
        self.assertFalse(self.host.send("form.key", form="frmViewCart", key="NoSuchKey")["ok"])

    def test_fields_are_announced_by_their_labels_and_picture_buttons_by_their_tooltips(self):
        self.open_setup()
        setup = names(self.host, "frmSetup")
        self.assertEqual((setup["Text1"], setup["Text2"], setup["Text4"]),
                         ("Step 2: Enter Merchant ID", "Enter Password", "Select Item File"))
        self.click("frmSetup", "Command8")

        self.open_dialog(ADD_TO_CART)
        form = self.host.ok("form.get", form="frmAddToCart")
        cart = {c["name"]: c for c in form["controls"]}
        self.assertEqual(cart["Text1"]["accessibleName"], "Product Code")
        for name in ("Combo1", "Image1", "Command3"):
            self.assertNotEqual(cart[name]["accessibleName"], "", name)
        self.click("frmAddToCart", "Command3")
        picker = {c["name"]: c for c in self.host.ok("form.get", form="frmFolderList")["controls"]}
        self.assertEqual(cart["Command3"]["accessibleName"], "Choose an image from the web")
        self.assertEqual((picker["Command4"]["accessibleName"], picker["Command3"]["accessibleName"]),
                         ("Refresh the folder list", "Copy an image from this computer into the web"))

    def test_snippet_dialogs_and_store_properties_open_centred_on_the_window(self):
        window = self.host.ok("window.geometry")
        for form in ("frmSetup", "frmViewCart"):
            with self.subTest(form):
                self.open_dialog(STORE_PROPS if form == "frmSetup" else VIEW_CART)
                dialog = self.host.ok("form.geometry", form=form)
                for axis, size in (("x", "width"), ("y", "height")):
                    self.assertAlmostEqual(dialog[axis] + dialog[size] / 2, window[axis] + window[size] / 2,
                                           delta=2)


class HostOnly(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)

    def start(self, **env):
        host = Host(self.profile, **env)
        self.addCleanup(host.quit)
        return host

    def test_view_menu_checks_the_current_view_also_when_automation_changes_it(self):
        host = self.start()
        web = os.path.join(self.profile.root, "web")
        os.makedirs(web)
        with open(os.path.join(web, "a.htm"), "w") as f:
            f.write("<p>a</p>")
        host.ok("web.open", path=web)

        def views():  # the exclusive group alone, without View's other checkable items
            return {caption: checked for caption, checked in checks(host, VIEW).items()
                    if caption in ("&Normal", "&Design", "&Split", "&Preview")}

        def only(checked=None):
            return {view: view == checked for view in ("&Normal", "&Design", "&Split", "&Preview")}

        self.assertEqual(views(), only())
        host.ok("page.open", path="a.htm")
        self.assertEqual(views(), only("&Normal"))
        host.ok("page.view", mode="preview")
        self.assertEqual(views(), only("&Preview"))
        host.ok("view.set", view="design")
        self.assertEqual((host.ok("host")["view"], views()), ("design", only("&Design")))
        host.ok("bars.click", bar="", path=[VIEW, "&Split"])
        self.assertEqual((host.ok("host")["view"], views()), ("split", only("&Split")))
        host.ok("bars.click", bar="", path=[VIEW, "&Normal"])
        self.assertEqual((host.ok("host")["view"], views()), ("normal", only("&Normal")))
        host.ok("page.close")
        self.assertEqual(views(), only())

    def test_about_shows_the_programs_version(self):
        host = self.start()
        [box] = events_of(host.ok("bars.click", bar="", path=["&Help", "&About fphost"]), "msgbox")
        self.assertIn("Version " + project_version(), box["text"])

    def test_a_new_web_opens_on_its_starter_page(self):
        host = self.start()
        folder = os.path.join(self.profile.root, "fresh")
        host.ok("filedialog.queue", path=folder)
        host.ok("bars.click", bar="", path=["&File", "&New Web..."])
        self.assertEqual(host.ok("host")["activePage"], "index.htm")
        with open(os.path.join(folder, "index.htm"), encoding="utf-8", newline="") as f:
            self.assertEqual(host.ok("page.text")["text"], f.read())
        self.assertTrue(host.ok("window.status")["text"].startswith("Opened index.htm"))

    def test_the_window_fits_the_screen_at_a_double_scale(self):
        for scale in ("1", "2"):
            with self.subTest(scale=scale):
                host = self.start(QT_SCALE_FACTOR=scale)
                frame = host.ok("window.geometry")
                screen = frame["screen"]
                self.assertGreaterEqual(frame["x"], screen["x"])
                self.assertGreaterEqual(frame["y"], screen["y"])
                self.assertLessEqual(frame["x"] + frame["width"], screen["x"] + screen["width"])
                self.assertLessEqual(frame["y"] + frame["height"], screen["y"] + screen["height"])
                host.quit()


if __name__ == "__main__":
    unittest.main()
