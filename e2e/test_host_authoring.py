"""The host as a web author's tool, with the add-in: pastes that the page refuses, the
rendered Preview and the live folder list."""
import os
import shutil
import time
import unittest

from dav_server import DavServer
from fphost_driver import DEMO_WEB, TOLVARIFP, Host, Profile, events_of
from store_web import StoreWebCase, write_properties
from test_picker import write
from test_snippet_dialogs import DIALOGS
from tolvari_names import APP, INSERT_FAILED, MENU, PROPERTIES_FILE, VIEW_CART

ITEMS = "Item1\tWidget\t9.99\r\n"


class PasteRefusedTest(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")

    def test_a_snippet_is_not_pasted_into_a_page_that_is_not_html(self):
        for name in ("items.txt", "notes.TXT"):
            with self.subTest(name):
                path = os.path.join(self.web, name)
                with open(path, "wb") as f:
                    f.write(ITEMS.encode())
                self.host.ok("web.open", path=self.web)
                self.host.ok("page.open", path=name)
                self.open_dialog(VIEW_CART)
                reply = self.click("frmViewCart", "Command4")
                self.assertEqual(self.messages(reply), [(INSERT_FAILED, APP, "critical", "ok")])
                self.assertEqual(self.page_text(), ITEMS)
                self.host.ok("page.save")
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), ITEMS.encode())
                self.host.ok("form.close", form="frmViewCart")


# The fields of each form the snippets insert, in page order: Add To Cart, Quick Search (text
# forms), Quick Form (an image button).
FORM_FIELDS = [["nccust", "A100", "order"], ["nccust", "Name", "Submit"], ["nccust", "func", "Config"]]
FORMS_AND_FIELDS = ("Array.from(document.forms).map(f => Array.from(f.querySelectorAll('input')).map(e => e.name))")
ROLL_OVER = ("(() => { const a = document.querySelector('a[onmouseover]'); const img = a.querySelector('img');"
             " a.dispatchEvent(new MouseEvent('mouseover')); const over = img.src;"
             " a.dispatchEvent(new MouseEvent('mouseout')); return [over, img.src]; })()")


class PreviewTest(StoreWebCase, unittest.TestCase):
    """The demo web with every snippet inserted, rendered in the Preview view."""

    def setUp(self):
        self.start_host()
        self.web = os.path.join(self.profile.root, "demo")
        shutil.copytree(DEMO_WEB, self.web)
        write_properties(self.web, "demo123", "NONE", "Tab")
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        self.host.ok("page.select", after="<body>")

    def insert(self, command, tick=0, typed=None, chosen=None):
        menu, form = command
        self.host.ok("bars.click", bar="", path=["&Tolvari E-Commerce", menu])
        self.tick(form, tick)
        for control, entry in (chosen or {}).items():
            self.host.ok("form.choose", form=form, control=control, text=entry)
        self.type_into(form, **(typed or {}))
        self.assertEqual(self.messages(self.click(form, "Command4")), [], form)

    def insert_all_six(self):
        """View Cart and Quick Form as pictures (a roll-over, an image button), the others as text."""
        for dialog in DIALOGS:
            tick, (typed, chosen, _) = ((1, dialog.image_example) if dialog.form in ("frmViewCart", "frmQuickForm")
                                        else (0, dialog.text_example))
            self.insert((dialog.menu, dialog.form), tick, typed, chosen)

    def test_the_snippets_render_with_their_forms_and_roll_over_pictures(self):
        self.insert_all_six()
        self.host.ok("page.view", mode="preview")
        self.assertEqual(self.host.ok("preview.eval", expression=FORMS_AND_FIELDS)["value"], FORM_FIELDS)
        base = "file://" + self.web + "/images/"
        self.assertEqual(self.host.ok("preview.eval", expression=ROLL_OVER)["value"],
                         [base + "cart_on.gif", base + "cart.gif"])
        loaded = "Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)"
        self.assertEqual(self.host.ok("preview.eval", expression="document.images.length")["value"], 3)
        self.assertTrue(self.host.ok("preview.eval", expression=loaded)["value"], "a picture did not load")

    def test_the_preview_gives_no_text_range_and_answers_script_errors(self):
        self.host.ok("page.view", mode="preview")
        menu, form = VIEW_CART
        self.host.ok("bars.click", bar="", path=["&Tolvari E-Commerce", menu])
        reply = self.click(form, "Command4")
        self.assertEqual(self.messages(reply), [(INSERT_FAILED, APP, "critical", "ok")])
        failed = self.host.send("preview.eval", expression="no_such_name.x")
        self.assertFalse(failed["ok"])
        self.assertIn("ReferenceError", failed["error"])
        self.host.ok("page.view", mode="normal")
        self.assertFalse(self.host.send("preview.eval", expression="1")["ok"])

    def host_until(self, done, events=()):
        """Asks `host` until done(reply, events so far) holds: the engine navigates in its own time."""
        events = list(events)
        for _ in range(250):
            reply = self.host.ok("host")
            events += reply["events"]
            if done(reply, events):
                return reply, events
            time.sleep(0.02)
        self.fail(f"never came: last {reply}, events {events}")

    def test_links_open_pages_of_the_web_and_hand_other_addresses_to_the_opener(self):
        self.host.ok("page.view", mode="preview")
        self.host.ok("preview.click", selector='a[href="products.htm"]')
        reply, _ = self.host_until(lambda r, e: r["activePage"] == "products.htm")
        self.assertEqual(reply["view"], "preview")
        elsewhere = "https://store.example.com/elsewhere"
        self.host.ok("preview.eval", expression="(() => { const a = document.createElement('a'); a.id = 'elsewhere';"
                     f" a.href = '{elsewhere}'; a.textContent = 'elsewhere'; document.body.appendChild(a); }})()")
        clicked = self.host.ok("preview.click", selector="#elsewhere")
        reply, events = self.host_until(lambda r, e: any(x["type"] == "open-address" for x in e),
                                        clicked["events"])
        self.assertEqual(reply["activePage"], "products.htm")
        self.assertEqual([x["address"] for x in events if x["type"] == "open-address"], [elsewhere])

    def test_as_root_the_sandbox_is_turned_off_and_said_so_once(self):
        self.host.ok("page.view", mode="preview")
        self.host.ok("page.open", path="about.htm")
        self.host.ok("page.view", mode="preview")
        notice = "fphost: running as root, so the preview's renderer runs without its sandbox.\n"
        self.assertEqual(self.host.stderr().count(notice), 1 if os.geteuid() == 0 else 0)


class AddInWritesShowInTheFolderList:
    """The add-in's writes into the web show in the window's folder list at once, whatever the
    web's kind, and what the author expanded stays expanded. `self.web` is the folder served as
    the web, `open_web` opens it."""

    def write_web(self):
        write(os.path.join(self.web, "index.htm"), b"<html><body>Shop</body></html>\n")
        write(os.path.join(self.web, "images", "logo.gif"))
        write(os.path.join(self.web, "news", "old", "a.htm"))

    def start_host(self):
        self.host = Host(self.profile, TOLVARI_SCRAMBLER_KEY="Kq3!zP8w", TOLVARI_STORE_BASE="https://store.example.test")
        self.addCleanup(self.host.quit)
        self.open_web()

    def rows(self):
        return {r["path"]: r for r in self.host.ok("window.folders")["rows"]}

    def expanded(self):
        return sorted(path for path, row in self.rows().items() if row["expanded"])

    def test_the_properties_file_and_an_imported_picture_show_at_once(self):
        self.host.ok("window.expand", path="images")
        self.host.ok("window.expand", path="news")
        self.host.ok("bars.click", bar="", path=[MENU, "&Store Properties"])
        self.host.ok("form.set", form="frmSetup", control="Text1", text="10442")
        self.host.ok("form.click", form="frmSetup", control="Command9")
        self.assertIn(PROPERTIES_FILE, self.rows())
        self.assertEqual(self.expanded(), ["", "images", "news"])

        local = os.path.join(self.profile.root, "pics", "cart.gif")
        write(local, b"GIF89a")
        self.host.ok("bars.click", bar="", path=[MENU, "&View Cart"])
        self.host.ok("form.click", form="frmViewCart", control="Command3")
        self.host.ok("filedialog.queue", path=local)
        self.host.ok("form.click", form="frmFolderList", control="Command3")
        self.assertIn("images/cart.gif", self.rows())
        self.assertEqual(self.expanded(), ["", "images", "news"])


class FolderListTest(AddInWritesShowInTheFolderList, unittest.TestCase):
    """The folder list of a web on disk also follows the disk, and keeps what the author expanded."""

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.web = os.path.join(self.profile.root, "shop")
        self.write_web()
        self.start_host()

    def open_web(self):
        self.host.ok("web.open", path=self.web)

    def test_rows_come_in_host_order_with_their_state(self):
        self.host.ok("window.expand", path="news/old")
        self.host.ok("window.expand", path="news/old", expanded=False)
        self.host.ok("page.open", path="index.htm")
        self.assertEqual(self.host.ok("window.folders")["rows"], [
            {"path": "", "folder": True, "expanded": True, "open": False},
            {"path": "images", "folder": True, "expanded": False, "open": False},
            {"path": "news", "folder": True, "expanded": False, "open": False},
            {"path": "news/old", "folder": True, "expanded": False, "open": False},
            {"path": "news/old/a.htm", "folder": False, "expanded": False, "open": False},
            {"path": "index.htm", "folder": False, "expanded": False, "open": True},
        ])
        self.assertFalse(self.host.send("window.expand", path="index.htm")["ok"])

    def test_changes_on_disk_from_outside_show_and_saving_keeps_the_list(self):
        for folder in ("images", "news", "news/old"):
            self.host.ok("window.expand", path=folder)
        self.host.ok("page.open", path="news/old/a.htm")
        write(os.path.join(self.web, "news", "old", "b.htm"))
        write(os.path.join(self.web, "fresh", "c.htm"))
        os.remove(os.path.join(self.web, "images", "logo.gif"))
        rows = self.rows()
        self.assertIn("news/old/b.htm", rows)
        self.assertIn("fresh", rows)
        self.assertNotIn("images/logo.gif", rows)
        self.host.ok("page.save")
        self.assertEqual(self.rows(), rows)
        self.assertTrue(rows["news/old/a.htm"]["open"])
        self.assertEqual(self.expanded(), ["", "images", "news", "news/old"])
        self.host.ok("window.expand", path="fresh")
        self.assertIn("fresh/c.htm", self.rows())


class ServerFolderListTest(AddInWritesShowInTheFolderList, unittest.TestCase):
    """A web on a server has no watcher: the list follows the host's own writes there."""

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.web = os.path.join(self.profile.root, "served")
        self.write_web()
        self.server = DavServer(self.web, prefix="shop").start()
        self.addCleanup(self.server.stop)
        self.start_host()

    def open_web(self):
        self.host.ok("web.open", url=self.server.url)


if __name__ == "__main__":
    unittest.main()
