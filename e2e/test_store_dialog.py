"""frmSetup through the real host: its controls, its buttons, and what "Update Store
Properties" writes into the web and the per-user settings."""
import os
import unittest

from fphost_driver import TOLVARIFP, events_of
from test_store_check import (APP, BASE, BLANK_SECTION, LOG_IN, STORE_PROPS, VIEW_CART,
                              StoreHostMixin, addresses, messages, properties_bytes, scramble,
                              shown_forms)

INSTALL_FOLDER = os.path.dirname(os.path.abspath(TOLVARIFP))
FILTER = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"
UPDATE_FAILED = {"type": "msgbox", "text": "An error occured.  Please try again.",
                 "title": "Error", "icon": "critical", "buttons": "ok"}

CONTROLS = [  # (name, kind, caption)
    ("Frame1", "frame", "Store Properties "),
    ("Frame2", "frame", "Connection Details "),
    ("Frame3", "frame", "Item File Setup"),
    ("Frame4", "frame", "Connect Item File "),
    ("Label1", "label", "Step 1: No merchant ID yet?  Click here:"),
    ("Label2", "label", "Step 2: Enter Merchant ID"),
    ("Label3", "label", "Enter Password"),
    ("Label4", "label", "Step 3: Download Item File"),
    ("Label5", "label", "Step 4: Edit Item File"),
    ("Label6", "label", "Step 5: Upload Item File"),
    ("Label7", "label", "Step 6: Login to Tolvari"),
    ("Label9", "label", "Select Item File"),
    ("Label10", "label", "Item File element separator"),
    ("Check1", "checkbox", "&Save"),
    ("Check2", "checkbox", "Remove &Header Line (first line)"),
    ("Check3", "checkbox", "&Remove Quotes"),
    ("Option1", "option", "Tab"),
    ("Option2", "option", "Semicolon"),
    ("Option3", "option", "Comma"),
    ("Command1", "button", "&Sign-Up"),
    ("Command2", "button", "&Help"),
    ("Command3", "button", "&Download"),
    ("Command4", "button", "Help"),
    ("Command5", "button", "&Upload"),
    ("Command6", "button", "&Login"),
    ("Command7", "button", "&Browse"),
    ("Command8", "button", "&Cancel"),
    ("Command9", "button", "Update Store &Properties"),
]

# Windows-1252 characters whose scrambled form under the test key is CR or LF at that place.
SCRAMBLES_TO_CR_FIRST = bytes([(13 - ord("q")) % 256]).decode("cp1252")
SCRAMBLES_TO_LF_SECOND = "a" + bytes([(10 - ord("3")) % 256]).decode("cp1252")


class SetupDialog(StoreHostMixin, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.url = self.open_web()

    def open_setup(self):
        reply = self.click(STORE_PROPS)
        self.assertEqual(messages(reply), [])
        return reply

    def controls(self):
        return {c["name"]: c for c in self.host.ok("form.get", form="frmSetup")["controls"]}

    def visible(self):
        return self.host.ok("form.get", form="frmSetup")["visible"]

    def fill(self, Text1="", Text2="", Text4="", Check1=0, Check2=0, Check3=0, option=None):
        for box, value in (("Text1", Text1), ("Text2", Text2), ("Text4", Text4)):
            self.host.ok("form.set", form="frmSetup", control=box, text=value)
        for box, value in (("Check1", Check1), ("Check2", Check2), ("Check3", Check3)):
            self.host.ok("form.set", form="frmSetup", control=box, value=value)
        if option:
            self.host.ok("form.set", form="frmSetup", control=option, value=True)

    def section_without_password(self):
        values = self.section(self.url)
        values.pop("strPassword", None)
        return values

    def update(self):
        return self.host.ok("form.click", form="frmSetup", control="Command9")

    def save(self, **fields):
        self.open_setup()
        self.fill(**fields)
        reply = self.update()
        self.assertEqual(messages(reply), [])
        self.assertIn("frmSetup", [e["form"] for e in events_of(reply, "form-hidden")])
        return reply

    def test_controls_and_captions(self):
        self.open_setup()
        form = self.host.ok("form.get", form="frmSetup")
        self.assertEqual(form["caption"], "Tolvari Store Properties")
        controls = self.controls()
        for name, kind, caption in CONTROLS:
            with self.subTest(name):
                self.assertEqual((controls[name]["kind"], controls[name]["caption"]), (kind, caption))
        self.assertEqual([controls[t]["kind"] for t in ("Text1", "Text2", "Text4")], ["textbox"] * 3)
        self.assertEqual([controls[t]["password"] for t in ("Text1", "Text2", "Text4")],
                         [False, True, False])
        self.assertFalse(controls["Label8"]["visible"])
        self.assertEqual(controls["Image1"]["kind"], "label")

    def test_update_writes_the_file_byte_for_byte_and_the_settings(self):
        self.save(Text1="10442", Text2="typed", Text4="C:\\shop\\items.txt", Check2=1,
                  option="Option2")
        expected = b"10442\r\n\r\nC:\\shop\\items.txt\r\nSemicolon\r\n"
        self.assertEqual(self.web_file_bytes(), expected)
        self.assertEqual(self.store_values(self.url),
                         {"strUserName": "10442", "strPassword": "", "ItemFile": "C:\\shop\\items.txt",
                          "ItemFileType": "Semicolon", "RemoveHeaders": "1", "RemoveQuotes": "0"})
        # the next command's check mirrors the file back
        reply = self.click(VIEW_CART)
        self.assertEqual(shown_forms(reply), ["frmViewCart"])
        self.assertEqual(self.setting(self.url, "ItemFile"), "C:\\shop\\items.txt")
        # the typed password lives on in memory, with Save clear
        self.open_setup()
        controls = self.controls()
        self.assertEqual((controls["Text1"]["text"], controls["Text2"]["text"], controls["Check1"]["value"]),
                         ("10442", "typed", 0))
        self.assertEqual([controls[o]["value"] for o in ("Option1", "Option2", "Option3")],
                         [False, True, False])
        self.assertEqual((controls["Check2"]["value"], controls["Check3"]["value"]), (1, 0))
        self.assertEqual(controls["Text4"]["text"], "C:\\shop\\items.txt")
        self.assertTrue(self.log_in_address().endswith("nccust=10442&password=typed"))

    def test_an_unsaved_password_is_gone_after_a_restart(self):
        self.save(Text1="10442", Text2="typed")
        self.host.quit()
        self.host = self.start_host()
        self.open_web()
        self.open_setup()
        controls = self.controls()
        self.assertEqual((controls["Text2"]["text"], controls["Check1"]["value"]), ("", 0))

    def test_a_saved_password_is_scrambled_in_the_file_and_protected_in_the_settings(self):
        self.save(Text1=" 10442 ", Text2="Se&cret9", Text4="/home/ann/items \u00e9.txt", Check1=1,
                  Check3=1, option="Option3")
        self.assertEqual(self.web_file_bytes(),
                         properties_bytes(" 10442 ", scramble("Se&cret9"), "/home/ann/items \u00e9.txt",
                                          "Comma"))
        stored = self.setting(self.url, "strPassword")
        self.assertNotIn(stored, ("", "Se&cret9"))
        self.assertEqual(self.setting(self.url, "strUserName"), " 10442 ")
        self.assertEqual(self.setting(self.url, "RemoveQuotes"), "1")
        # the check rewrites it from the file, still protected
        self.click(VIEW_CART)
        self.assertNotIn(self.setting(self.url, "strPassword"), ("", "Se&cret9"))
        self.open_setup()
        controls = self.controls()
        self.assertEqual((controls["Text1"]["text"], controls["Text2"]["text"], controls["Check1"]["value"]),
                         ("10442", "Se&cret9", 1))
        self.assertTrue(controls["Option3"]["value"])

    def test_save_ticked_with_an_empty_password_saves_none(self):
        self.save(Text1="10442", Text2="", Check1=1)
        self.assertEqual(self.web_file_bytes(), b"10442\r\n\r\n\r\nTab\r\n")
        self.assertEqual(self.setting(self.url, "strPassword"), "")
        self.open_setup()
        self.assertEqual(self.controls()["Check1"]["value"], 0)

    def test_a_stored_password_that_cannot_be_unprotected_counts_as_none(self):
        self.host.ok("settings.set", app=APP, section=self.url, key="strUserName", value="10442")
        self.host.ok("settings.set", app=APP, section=self.url, key="strPassword", value="bm90IGEgc2VjcmV0")
        self.assertTrue(self.log_in_address().endswith("nccust=10442&password="))

    def test_values_the_file_cannot_hold_are_refused_and_nothing_is_written(self):
        self.save(Text1="10442", Text2="pw", Check1=1, Text4="C:\\items.txt")
        before_file = self.web_file_bytes()
        before_settings = self.section_without_password()
        cases = [
            ("merchant id outside Windows-1252", dict(Text1="\u5546\u5e97", Text2="pw", Check1=1)),
            ("password outside Windows-1252", dict(Text1="10442", Text2="\u043f\u0430\u0440", Check1=1)),
            ("password scrambling to CR", dict(Text1="10442", Text2=SCRAMBLES_TO_CR_FIRST, Check1=1)),
            ("password scrambling to LF", dict(Text1="10442", Text2=SCRAMBLES_TO_LF_SECOND, Check1=1)),
            ("item file outside Windows-1252", dict(Text1="10442", Text4="/home/\u5546.txt")),
            ("merchant id with a line break", dict(Text1="104\r\n42")),
            ("item file with a line break", dict(Text1="10442", Text4="/home/a\nb.txt")),
        ]
        for name, fields in cases:
            with self.subTest(name):
                self.open_setup()
                self.fill(Check2=1, **fields)
                reply = self.update()
                (box,) = events_of(reply, "msgbox")
                self.assertEqual((box["title"], box["icon"], box["buttons"]), ("TolvariFP", "critical", "ok"))
                self.assertNotEqual(box["text"], UPDATE_FAILED["text"])
                self.assertTrue(self.visible())
                self.assertEqual(self.web_file_bytes(), before_file)
                self.assertEqual(self.section_without_password(), before_settings)
                self.assertTrue(self.log_in_address().endswith("nccust=10442&password=pw"))
                self.host.ok("form.click", form="frmSetup", control="Command8")

    def test_an_unsaved_password_need_not_fit_the_file(self):
        self.save(Text1="10442", Text2="\u043f\u0430\u0440")
        self.assertEqual(self.web_file_bytes(), b"10442\r\n\r\n\r\nTab\r\n")
        self.assertTrue(self.log_in_address().endswith("&password=\u043f\u0430\u0440"))

    def test_a_failed_update_leaves_the_web_copy_whole(self):
        self.save(Text1="10442", Text2="pw", Check1=1, Text4="C:\\items.txt")
        before = self.web_file_bytes()
        self.open_setup()
        self.fill(Text1="99999", Text2="other", Check1=1, Check2=1)
        # the working copy cannot be written: a folder that is not empty stands in its place
        os.remove(self.working_copy())
        os.makedirs(os.path.join(self.working_copy(), "inside"))
        reply = self.update()
        self.assertEqual(messages(reply), [UPDATE_FAILED])
        self.assertFalse(self.visible())
        self.assertEqual(self.web_file_bytes(), before)
        self.assertEqual(self.setting(self.url, "strUserName"), "10442")
        # what was written before the failure stays written
        self.assertEqual(self.setting(self.url, "RemoveHeaders"), "1")

    def test_an_update_after_the_web_was_closed_fails_and_writes_nothing(self):
        self.open_setup()
        self.fill(Text1="10442")
        self.host.ok("web.close")
        reply = self.update()
        self.assertEqual(messages(reply), [UPDATE_FAILED])
        self.assertFalse(self.visible())
        self.assertFalse(os.path.exists(self.web_file()))

    def test_cancel_and_close_write_nothing(self):
        self.save(Text1="10442", Text2="pw", Check1=1)
        before_file, before_settings = self.web_file_bytes(), self.section_without_password()
        for cmd, where in (("form.click", {"control": "Command8"}), ("form.close", {})):
            with self.subTest(cmd):
                self.open_setup()
                self.fill(Text1="77777", Text2="changed", Check2=1, option="Option3")
                reply = self.host.ok(cmd, form="frmSetup", **where)
                self.assertIn("frmSetup", [e["form"] for e in events_of(reply, "form-hidden")])
                self.assertEqual(self.web_file_bytes(), before_file)
                self.assertEqual(self.section_without_password(), before_settings)
                self.assertTrue(self.log_in_address().endswith("nccust=10442&password=pw"))
                self.open_setup()
                self.assertEqual(self.controls()["Text1"]["text"], "10442")
                self.host.ok("form.click", form="frmSetup", control="Command8")

    def test_buttons_open_their_addresses_from_the_typed_values(self):
        help_folder = os.path.join(INSTALL_FOLDER, "help")
        cases = [
            ("Command1", BASE + "/dwos-bin/signup?REFID=FPEXT"),
            ("Command2", os.path.join(help_folder, "setup.htm")),
            ("Command4", os.path.join(help_folder, "Item File QuickHelp.htm")),
            ("Command3", BASE + "/dwos-bin/tvadmin.pl?nccust=a&b&password=p w"
                                "&page=splitdisplay&option=prompt_dlitems"),
            ("Command5", BASE + "/dwos-bin/tvadmin.pl?nccust=a&b&password=p w"
                                "&page=splitdisplay&option=itemfile"),
            ("Command6", BASE + "/dwos-bin/tvadmin.pl?nccust=a&b&password=p w"),
        ]
        self.open_setup()
        self.fill(Text1="a&b", Text2="p w")
        for control, address in cases:
            with self.subTest(control):
                reply = self.host.ok("form.click", form="frmSetup", control=control)
                self.assertEqual(addresses(reply), [address])
        for page in ("setup.htm", "Item File QuickHelp.htm"):
            self.assertTrue(os.path.isfile(os.path.join(help_folder, page)), page)
        self.assertFalse(os.path.exists(self.web_file()))

    def test_a_failing_button_shows_its_error_and_the_dialog_stays(self):
        self.host.quit()
        self.host = self.start_host(TOLVARI_STORE_BASE=BASE + "/")
        self.open_web()
        self.open_setup()
        for control in ("Command1", "Command3", "Command5", "Command6"):
            with self.subTest(control):
                reply = self.host.ok("form.click", form="frmSetup", control=control)
                (box,) = events_of(reply, "msgbox")
                self.assertEqual((box["title"], box["icon"], box["buttons"]), ("TolvariFP", "critical", "ok"))
                self.assertIn("StoreBaseAddress", box["text"])
                self.assertEqual(addresses(reply), [])
                self.assertTrue(self.visible())

    def test_browse_fills_the_item_file_box_and_a_cancel_keeps_it(self):
        self.open_setup()
        chosen = os.path.join(self.profile.root, "items.txt")
        self.host.ok("filedialog.queue", path=chosen)
        reply = self.host.ok("form.click", form="frmSetup", control="Command7")
        self.assertEqual([(e["filter"], e["result"]) for e in events_of(reply, "filedialog")],
                         [(FILTER, chosen)])
        self.assertEqual(self.controls()["Text4"]["text"], chosen)
        self.host.ok("filedialog.queue", cancel=True)
        reply = self.host.ok("form.click", form="frmSetup", control="Command7")
        self.assertEqual([e["result"] for e in events_of(reply, "filedialog")], [None])
        self.assertEqual(self.controls()["Text4"]["text"], chosen)

    def test_an_unknown_type_name_is_mirrored_and_leaves_the_options(self):
        self.save(Text1="10442", option="Option3")
        self.put_web_file(properties_bytes("10442", b"", "", "Pipe"))
        self.open_setup()
        self.assertEqual(self.setting(self.url, "ItemFileType"), "Pipe")
        controls = self.controls()
        self.assertEqual([controls[o]["value"] for o in ("Option1", "Option2", "Option3")],
                         [False, False, True])

    def test_a_web_without_file_shows_blank_properties_after_another_was_saved(self):
        self.save(Text1="10442", Text2="pw", Check1=1, Check2=1, Text4="C:\\items.txt", option="Option3")
        other = self.make_web("other")
        other_url = self.open_web(other)
        self.open_setup()
        self.assertEqual(self.store_values(other_url), BLANK_SECTION)
        controls = self.controls()
        self.assertEqual([controls[t]["text"] for t in ("Text1", "Text2", "Text4")], ["", "", ""])
        self.assertEqual([controls[c]["value"] for c in ("Check1", "Check2", "Check3")], [0, 0, 0])
        self.assertTrue(controls["Option1"]["value"])


if __name__ == "__main__":
    unittest.main()
