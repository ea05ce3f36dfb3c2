"""The View Cart and Add To Cart dialogs in the real host: the snippets they paste at the
caret, their messages, their remembered values per web and their lifecycle."""
import os
import re
import sqlite3
import unittest
from contextlib import closing

from fphost_driver import TOLVARIFP, Host, Profile, events_of, find_control
from tolvari_names import APP, MENU, PROPERTIES_FILE

BASE = "http://127.0.0.1:9"
PAGE = "index.htm"
PAGE_TEXT = "<html>\r\n<body>\r\n<p>HERE</p>\r\n</body>\r\n</html>\r\n"
CARET_AFTER = "<p>"

INSERT_FAILED = "An error occured!  Please be sure you are working in Normal View."
SELECT_IMAGE = "Please select an image first."
NO_PRODUCT = "You must select a product!"

VIEW_CART = ("&View Cart", "frmViewCart")
ADD_TO_CART = ("&Add To Cart", "frmAddToCart")
VIEW_CART_KEYS = ["VCImg", "VCROImg", "VOCImg", "VOCCheck"]
ADD_TO_CART_KEYS = ["AddCartImage", "AddCartImageCh"]


class StoreWebCase:
    """A running host with the add-in and webs that carry a store properties file."""

    def start_host(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)

    def make_web(self, name, merchant="demo123", item_file="NONE", item_type="Tab"):
        web = os.path.join(self.profile.root, name)
        os.makedirs(web)
        with open(os.path.join(web, PROPERTIES_FILE), "wb") as f:
            f.write(f"{merchant}\r\n\r\n{item_file}\r\n{item_type}\r\n".encode("cp1252"))
        with open(os.path.join(web, PAGE), "wb") as f:
            f.write(PAGE_TEXT.encode("cp1252"))
        return web

    def open_web(self, web):
        url = self.host.ok("web.open", path=web)["url"]
        self.host.ok("page.open", path=PAGE)
        self.host.ok("page.select", after=CARET_AFTER)
        return url

    def open_dialog(self, command):
        menu, form = command
        reply = self.host.ok("bars.click", bar="", path=[MENU, menu])
        self.assertIn(form, [f["form"] for f in self.host.ok("forms")["forms"] if f["visible"]])
        return reply

    def controls(self, form):
        reply = self.host.ok("form.get", form=form)
        return {c["name"]: c for c in reply["controls"]}, reply

    def type_into(self, form, **texts):
        for control, text in texts.items():
            self.host.ok("form.set", form=form, control=control, text=text)

    def tick(self, form, value=1):
        self.host.ok("form.set", form=form, control="Check1", value=value)

    def click(self, form, control):
        return self.host.ok("form.click", form=form, control=control)

    def page_text(self):
        return self.host.ok("page.text")["text"]

    def pasted(self):
        """The text pasted at the caret of the test page."""
        text = self.page_text()
        head, tail = PAGE_TEXT.split(CARET_AFTER, 1)
        head += CARET_AFTER
        self.assertTrue(text.startswith(head) and text.endswith(tail), text)
        return text[len(head):len(text) - len(tail)]

    def messages(self, reply):
        return [(b["text"], b["title"], b["icon"], b["buttons"]) for b in events_of(reply, "msgbox")]

    def setting(self, section, key):
        return self.host.ok("settings.get", app=APP, section=section, key=key)["value"]

    def form_exists(self, form):
        return form in [f["form"] for f in self.host.ok("forms")["forms"]]

    def registry(self):
        return closing(sqlite3.connect(os.path.join(self.profile.config, "fphost", "registry.db")))

    def log_setting_writes(self):
        """From now on the registry database itself notes every value written, in order."""
        with self.registry() as db:
            db.executescript(
                "CREATE TABLE write_log(key TEXT NOT NULL, name TEXT NOT NULL);"
                "CREATE TRIGGER log_insert AFTER INSERT ON registry_values"
                " BEGIN INSERT INTO write_log VALUES (NEW.key, NEW.name); END;"
                "CREATE TRIGGER log_update AFTER UPDATE ON registry_values"
                " BEGIN INSERT INTO write_log VALUES (NEW.key, NEW.name); END;")

    def take_setting_writes(self, section):
        """The names written into the settings section since the last call, in order."""
        with self.registry() as db, db:
            rows = db.execute("SELECT key, name FROM write_log ORDER BY rowid").fetchall()
            db.execute("DELETE FROM write_log")
        return [name for key, name in rows if key.endswith(f"\\{APP}\\{section}")]


def image_name_in(test, snippet, prefix):
    """The one image name that stands everywhere in an image link."""
    names = set(re.findall(prefix + r"(\d+)\b", snippet))
    test.assertEqual(len(names), 1, snippet)
    number = names.pop()
    test.assertRegex(number, r"^(0|[1-9]\d{0,3})$")
    return prefix + number


class ViewCartTest(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")
        self.url = self.open_web(self.web)

    def test_controls(self):
        self.open_dialog(VIEW_CART)
        controls, form = self.controls("frmViewCart")
        self.assertEqual(form["caption"], "Tolvari View Cart")
        expected = {
            "Text1": ("textbox", "text", "View Cart"), "Text2": ("textbox", "text", ""),
            "Text3": ("textbox", "text", ""), "Text4": ("textbox", "text", ""),
            "Check1": ("checkbox", "caption", "Use &Image"),
            "Command4": ("button", "caption", "&OK"), "Command5": ("button", "caption", "&Cancel"),
            "Command6": ("button", "caption", "&Help"),
            "Command1": ("button", "caption", ""), "Command2": ("button", "caption", ""),
            "Command3": ("button", "caption", ""),
            "Label1": ("label", "caption", "Link Text:"), "Label2": ("label", "caption", "Image:"),
            "Label3": ("label", "caption", "Roll Over Image:"),
            "Label4": ("label", "caption", "On Click Image:"),
        }
        for name, (kind, field, value) in expected.items():
            with self.subTest(control=name):
                self.assertEqual((controls[name]["kind"], controls[name][field]), (kind, value))
        self.assertEqual(controls["Check1"]["value"], 0)
        self.assertIn("Image1", controls)

    def test_text_form_is_pasted_at_the_caret_and_the_dialog_is_discarded(self):
        self.open_dialog(VIEW_CART)
        reply = self.click("frmViewCart", "Command4")
        self.assertEqual(self.messages(reply), [])
        self.assertEqual(self.pasted(),
                         f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-mdemo123+-t">View Cart</a>\r\n')
        self.assertIn("frmViewCart", [e["form"] for e in events_of(reply, "form-unloaded")])
        self.assertFalse(self.form_exists("frmViewCart"))
        # Written even for the text form.
        self.assertEqual([self.setting(self.url, k) for k in VIEW_CART_KEYS], ["", "", "", "0"])

    def test_image_forms(self):
        cases = [
            ("roll-over", {"Text2": "images/cart.gif", "Text3": "images/cart_on.gif"},
             ' onmouseover= "{N}.src=\'images/cart_on.gif\';" onmouseout= "{N}.src=\'images/cart.gif\';"'),
            ("roll-over and on-click",
             {"Text2": "images/cart.gif", "Text3": "images/cart_on.gif", "Text4": "images/cart_down.gif"},
             ' onmouseover= "{N}.src=\'images/cart_on.gif\';" onmouseout= "{N}.src=\'images/cart.gif\';"'
             ' onMouseDown="{N}.src=\'images/cart_down.gif\';"'),
            ("image alone", {"Text2": "images/cart.gif", "Text3": "", "Text4": ""},
             ' onmouseout= "{N}.src=\'images/cart.gif\';"'),
        ]
        for number, (what, fields, scripts) in enumerate(cases):
            with self.subTest(what):
                url = self.open_web(self.make_web(f"shop{number}"))
                self.open_dialog(VIEW_CART)
                self.tick("frmViewCart")
                self.type_into("frmViewCart", Text1="ignored in the image form", **fields)
                reply = self.click("frmViewCart", "Command4")
                self.assertEqual(self.messages(reply), [])
                snippet = self.pasted()
                name = image_name_in(self, snippet, "ViewCartImage")
                self.assertEqual(snippet,
                                 f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-mdemo123+-t"'
                                 + scripts.replace("{N}", name) + ">\r\n"
                                 f'<img src="images/cart.gif" name="{name}" border="0">\r\n</a>\r\n')
                self.assertFalse(self.form_exists("frmViewCart"))
                self.assertEqual([self.setting(url, k) for k in VIEW_CART_KEYS],
                                 [fields.get("Text2", ""), fields.get("Text3", ""),
                                  fields.get("Text4", ""), "1"])

    def test_image_required_when_use_image_is_ticked(self):
        self.open_dialog(VIEW_CART)
        self.tick("frmViewCart")
        self.type_into("frmViewCart", Text3="images/on.gif")
        reply = self.click("frmViewCart", "Command4")
        self.assertEqual(self.messages(reply), [(SELECT_IMAGE, APP, "critical", "ok")])
        controls, form = self.controls("frmViewCart")
        self.assertEqual(form["focus"], "Text2")
        self.assertTrue(form["visible"])
        self.assertEqual(self.page_text(), PAGE_TEXT)
        self.assertEqual([self.setting(self.url, k) for k in VIEW_CART_KEYS],
                         ["", "images/on.gif", "", "1"])
        # The tick stays remembered for the next opening.
        self.click("frmViewCart", "Command5")
        self.open_dialog(VIEW_CART)
        controls, _ = self.controls("frmViewCart")
        self.assertEqual((controls["Check1"]["value"], controls["Text2"]["text"],
                          controls["Text3"]["text"]), (1, "", "images/on.gif"))

    def test_failed_insertion_leaves_the_dialog_as_it_was(self):
        for break_page in ({"cmd": "page.view", "mode": "preview"}, {"cmd": "page.close"}):
            with self.subTest(break_page["cmd"]):
                self.open_web(self.web)
                self.open_dialog(VIEW_CART)
                self.type_into("frmViewCart", Text1="My cart")
                self.host.ok(**break_page)
                reply = self.click("frmViewCart", "Command4")
                self.assertEqual(self.messages(reply), [(INSERT_FAILED, APP, "critical", "ok")])
                controls, form = self.controls("frmViewCart")
                self.assertTrue(form["visible"])
                self.assertEqual(controls["Text1"]["text"], "My cart")
                self.assertEqual(events_of(reply, "form-unloaded"), [])
                self.host.send("page.close")

    def test_cancel_keeps_other_fields_and_restores_remembered_ones(self):
        self.open_dialog(VIEW_CART)
        self.type_into("frmViewCart", Text1="Basket", Text2="typed.gif")
        reply = self.click("frmViewCart", "Command5")
        self.assertIn("frmViewCart", [e["form"] for e in events_of(reply, "form-hidden")])
        self.assertIsNone(self.setting(self.url, "VCImg"))
        self.open_dialog(VIEW_CART)
        controls, _ = self.controls("frmViewCart")
        self.assertEqual((controls["Text1"]["text"], controls["Text2"]["text"]), ("Basket", ""))
        self.click("frmViewCart", "Command4")
        self.assertEqual(self.pasted(),
                         f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-mdemo123+-t">Basket</a>\r\n')

    def test_remembered_values_belong_to_their_web(self):
        other = self.make_web("other", merchant="  m 2  ")
        self.open_dialog(VIEW_CART)
        self.tick("frmViewCart")
        self.type_into("frmViewCart", Text2="a.gif", Text3="b.gif", Text4="c.gif")
        self.click("frmViewCart", "Command4")

        other_url = self.open_web(other)
        self.open_dialog(VIEW_CART)
        controls, _ = self.controls("frmViewCart")
        self.assertEqual([controls[n]["text"] for n in ("Text2", "Text3", "Text4")], ["", "", ""])
        self.assertEqual(controls["Check1"]["value"], 0)
        self.click("frmViewCart", "Command4")
        # The merchant ID is trimmed.
        self.assertEqual(self.pasted(),
                         f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-mm 2+-t">View Cart</a>\r\n')
        self.assertEqual(self.setting(other_url, "VOCCheck"), "0")

        self.open_web(self.web)
        self.open_dialog(VIEW_CART)
        controls, _ = self.controls("frmViewCart")
        self.assertEqual([controls[n]["text"] for n in ("Text2", "Text3", "Text4")],
                         ["a.gif", "b.gif", "c.gif"])
        self.assertEqual(controls["Check1"]["value"], 1)

    def test_empty_merchant_id(self):
        self.host.ok("page.close")
        blank = self.make_web("blank", merchant="")
        self.open_web(blank)
        self.open_dialog(VIEW_CART)
        self.type_into("frmViewCart", Text1="")
        self.click("frmViewCart", "Command4")
        self.assertEqual(self.pasted(), f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-m+-t"></a>\r\n')

    def test_help_opens_the_dialog_page(self):
        self.open_dialog(VIEW_CART)
        reply = self.click("frmViewCart", "Command6")
        page = os.path.join(os.path.dirname(os.path.abspath(TOLVARIFP)), "help", "ViewCart QuickHelp.htm")
        self.assertEqual([e["address"] for e in events_of(reply, "open-address")], [page])
        self.assertTrue(os.path.isfile(page))
        self.assertTrue(self.controls("frmViewCart")[1]["visible"])

    def test_browse_ticks_use_image_and_shows_the_picker(self):
        for button in ("Command3", "Command1", "Command2"):
            with self.subTest(button):
                self.open_dialog(VIEW_CART)
                self.tick("frmViewCart", 0)
                self.click("frmViewCart", button)
                controls, form = self.controls("frmViewCart")
                self.assertEqual(controls["Check1"]["value"], 1)
                self.assertTrue(form["visible"])
                self.assertIn("frmFolderList",
                              [f["form"] for f in self.host.ok("forms")["forms"] if f["visible"]])
                self.host.ok("form.close", form="frmFolderList")


class AddToCartTest(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")
        self.url = self.open_web(self.web)
        self.open_dialog(ADD_TO_CART)

    def head(self, merchant="demo123", product="A100"):
        return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
                f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
                f'<input type="hidden" name="{product}" value="1">\r\n')

    def test_controls(self):
        controls, form = self.controls("frmAddToCart")
        self.assertEqual(form["caption"], "Tolvari Add To Cart")
        expected = {
            "Text1": ("textbox", "text", ""), "Text2": ("textbox", "text", "Add To Cart"),
            "Text3": ("textbox", "text", ""),
            "Check1": ("checkbox", "caption", "Use &Image"),
            "Command1": ("button", "caption", "&-30 Items"),
            "Command2": ("button", "caption", "&+30 Items"),
            "Command3": ("button", "caption", ""), "Command4": ("button", "caption", "&OK"),
            "Command5": ("button", "caption", "&Cancel"), "Command6": ("button", "caption", "&Help"),
            "Label1": ("label", "caption", "Product Code"), "Label2": ("label", "caption", "Button Text:"),
            "Combo1": ("combobox", "items", []), "Combo2": ("combobox", "items", []),
        }
        for name, (kind, field, value) in expected.items():
            with self.subTest(control=name):
                self.assertEqual((controls[name]["kind"], controls[name][field]), (kind, value))
        self.assertTrue(controls["Combo1"]["visible"])
        self.assertFalse(controls["Combo2"]["visible"])
        self.assertFalse(controls["Command1"]["enabled"])
        self.assertFalse(controls["Command2"]["enabled"])

    def test_text_form(self):
        self.type_into("frmAddToCart", Text1="A100")
        reply = self.click("frmAddToCart", "Command4")
        self.assertEqual(self.messages(reply), [])
        self.assertEqual(self.pasted(), self.head()
                         + '<input type="submit" name="order" value="Add To Cart">\r\n</form>\r\n')
        self.assertFalse(self.form_exists("frmAddToCart"))
        self.assertEqual([self.setting(self.url, k) for k in ADD_TO_CART_KEYS], ["", "0"])

    def test_image_form(self):
        self.type_into("frmAddToCart", Text1="A100", Text3="images/add.gif")
        self.tick("frmAddToCart")
        self.click("frmAddToCart", "Command4")
        self.assertEqual(self.pasted(), self.head()
                         + '<input type="hidden" name="order" value="Add To Cart">\r\n'
                         '<input type="image" src="images/add.gif" border="0">\r\n</form>\r\n')
        self.assertEqual([self.setting(self.url, k) for k in ADD_TO_CART_KEYS],
                         ["images/add.gif", "1"])
        self.open_dialog(ADD_TO_CART)
        controls, _ = self.controls("frmAddToCart")
        self.assertEqual((controls["Text3"]["text"], controls["Check1"]["value"], controls["Text1"]["text"]),
                         ("images/add.gif", 1, ""))

    def test_typed_values_go_in_unchanged(self):
        self.type_into("frmAddToCart", Text1=" B 7 ", Text2="")
        self.click("frmAddToCart", "Command4")
        self.assertEqual(self.pasted(), self.head(product=" B 7 ")
                         + '<input type="submit" name="order" value="">\r\n</form>\r\n')

    def test_product_check_comes_first(self):
        self.tick("frmAddToCart")
        reply = self.click("frmAddToCart", "Command4")
        self.assertEqual(self.messages(reply), [(NO_PRODUCT, "Error", "critical", "ok")])
        self.assertEqual([self.setting(self.url, k) for k in ADD_TO_CART_KEYS], [None, None])
        self.assertEqual(self.page_text(), PAGE_TEXT)
        self.assertTrue(self.controls("frmAddToCart")[1]["visible"])

    def test_image_required_after_the_product(self):
        self.type_into("frmAddToCart", Text1="A100")
        self.tick("frmAddToCart")
        reply = self.click("frmAddToCart", "Command4")
        self.assertEqual(self.messages(reply), [(SELECT_IMAGE, APP, "critical", "ok")])
        self.assertEqual(self.controls("frmAddToCart")[1]["focus"], "Text3")
        self.assertEqual([self.setting(self.url, k) for k in ADD_TO_CART_KEYS], ["", "1"])
        self.assertEqual(self.page_text(), PAGE_TEXT)

    def test_failed_insertion(self):
        self.type_into("frmAddToCart", Text1="A100")
        self.host.ok("page.view", mode="preview")
        reply = self.click("frmAddToCart", "Command4")
        self.assertEqual(self.messages(reply), [(INSERT_FAILED, APP, "critical", "ok")])
        controls, form = self.controls("frmAddToCart")
        self.assertTrue(form["visible"])
        self.assertEqual(controls["Text1"]["text"], "A100")

    def test_cancel_keeps_product_and_button_text(self):
        self.type_into("frmAddToCart", Text1="A9", Text2="Buy", Text3="typed.gif")
        self.click("frmAddToCart", "Command5")
        self.open_dialog(ADD_TO_CART)
        controls, _ = self.controls("frmAddToCart")
        self.assertEqual([controls[n]["text"] for n in ("Text1", "Text2", "Text3")], ["A9", "Buy", ""])

    def test_help_and_browse(self):
        reply = self.click("frmAddToCart", "Command6")
        page = os.path.join(os.path.dirname(os.path.abspath(TOLVARIFP)), "help", "AddtoCart QuickHelp.htm")
        self.assertEqual([e["address"] for e in events_of(reply, "open-address")], [page])
        self.assertTrue(os.path.isfile(page))
        self.click("frmAddToCart", "Command3")
        self.assertEqual(self.controls("frmAddToCart")[0]["Check1"]["value"], 1)
        self.assertIn("frmFolderList", [f["form"] for f in self.host.ok("forms")["forms"] if f["visible"]])


if __name__ == "__main__":
    unittest.main()
