"""The add-in's commands in the real host: dialogs behind the open-web check, the account
pages, help, and the host's new-web event."""
import os
import unittest

from fphost_driver import TOLVARIFP, Host, Profile, events_of
from store_web import write_properties
from tolvari_names import MENU, NO_WEB_TEXT, SNIPPET_COMMANDS, TOOLBAR

PROG_ID = "TolvariFP.AddInDesigner1"
BASE = "http://127.0.0.1:9"
STORE_KEYS = ["ItemFile", "ItemFileType", "RemoveHeaders", "RemoveQuotes", "strPassword",
              "strUserName"]

# (menu caption, toolbar caption or None, the dialog it opens)
DIALOG_COMMANDS = SNIPPET_COMMANDS + [("&Store Properties", None, "frmSetup")]
CAPTIONS = {
    "frmAddToCart": "Tolvari Add To Cart",
    "frmViewCart": "Tolvari View Cart",
    "frmSearch": "Tolvari Search",
    "frmQuickSearch": "Tolvari Quick Search",
    "frmDrivenSearch": "Tolvari Driven Search",
    "frmQuickForm": "Tolvari Quick Form",
    "frmSetup": "Tolvari Store Properties",
}


def clicks_of(menu, button):
    """The bars.click arguments of a command's menu item and toolbar button."""
    yield {"bar": "", "path": [MENU, menu]}
    if button:
        yield {"bar": TOOLBAR, "path": [button]}


class CommandsTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)

    def click(self, menu_item):
        return self.host.ok("bars.click", bar="", path=[MENU, menu_item])

    def new_web(self, name):
        return self.host.ok("web.new", path=os.path.join(self.profile.root, name))["url"]

    def assert_only_message(self, reply, title):
        boxes = events_of(reply, "msgbox")
        self.assertEqual([(b["text"], b["title"], b["icon"], b["buttons"]) for b in boxes],
                         [(NO_WEB_TEXT, title, "critical", "ok")])
        self.assertEqual(events_of(reply, "form-shown"), [])
        self.assertEqual(events_of(reply, "open-address"), [])

    def test_no_web_open(self):
        for menu, button, _ in DIALOG_COMMANDS:
            for click in clicks_of(menu, button):
                with self.subTest(click=click):
                    self.assert_only_message(self.host.ok("bars.click", **click), "Error")
        self.assert_only_message(self.click("&Log in"), "Error")

        reply = self.click("Si&gn Up")
        self.assertEqual([e["address"] for e in events_of(reply, "open-address")],
                         [BASE + "/dwos-bin/signup?REFID=FPEXT"])
        help_page = os.path.join(os.path.dirname(TOLVARIFP), "help", "GettingStarted.htm")
        reply = self.click("&Help")
        self.assertEqual([e["address"] for e in events_of(reply, "open-address")], [help_page])
        self.assertTrue(os.path.isfile(help_page))

    def test_sign_up_uses_the_referral_setting(self):
        self.host.ok("settings.set", app="TolvariFP", section="Referral", key="RefID",
                     value="R&D 7")
        for _ in range(2):  # nothing is remembered between openings
            reply = self.click("Si&gn Up")
            self.assertEqual([e["address"] for e in events_of(reply, "open-address")],
                             [BASE + "/dwos-bin/signup?REFID=R&D 7"])

    def test_web_without_properties_file_opens_store_properties_from_every_command(self):
        self.new_web("shop")
        for menu, button, _ in DIALOG_COMMANDS:
            for click in clicks_of(menu, button):
                with self.subTest(click=click):
                    reply = self.host.ok("bars.click", **click)
                    self.assertEqual(events_of(reply, "msgbox"), [])
                    visible = {f["form"]: f["caption"] for f in self.host.ok("forms")["forms"]
                               if f["visible"]}
                    self.assertEqual(visible, {"frmSetup": CAPTIONS["frmSetup"]},
                                     "Store Properties in place of the requested dialog")
                    self.host.ok("form.close", form="frmSetup")

    def test_web_with_properties_file_opens_each_dialog(self):
        web = os.path.join(self.profile.root, "shop")
        write_properties(web, merchant="M100", item_file="items.txt")
        self.host.ok("web.open", path=web)
        for menu, button, form in DIALOG_COMMANDS:
            for click in clicks_of(menu, button):
                with self.subTest(click=click):
                    self.host.ok("bars.click", **click)
                    visible = {f["form"]: f["caption"] for f in self.host.ok("forms")["forms"]
                               if f["visible"]}
                    self.assertEqual(visible, {form: CAPTIONS[form]})
                    self.host.ok("form.close", form=form)
        self.assertEqual(self.host.quit(), 0, "the host ends cleanly with the forms alive")

    def test_log_in_opens_the_administration_page_with_the_web_account(self):
        url = self.new_web("shop")
        # A stored value that cannot be unprotected counts as no stored password.
        for key, value in [("strUserName", "a&b c"), ("strPassword", "not protected")]:
            self.host.ok("settings.set", app="TolvariFP", section=url, key=key, value=value)
        reply = self.click("&Log in")
        self.assertEqual(events_of(reply, "msgbox"), [])
        self.assertEqual([e["address"] for e in events_of(reply, "open-address")],
                         [BASE + "/dwos-bin/tvadmin.pl?nccust=a&b c&password="])

    def test_new_web_event_reaches_the_add_in_only_while_connected(self):
        first = self.new_web("first")
        self.assertEqual(sorted(k for k in self.host.ok(
            "settings.section", app="TolvariFP", section=first)["values"]), STORE_KEYS,
            "the open-web check ran for the new web")

        self.host.ok("addin.disconnect", progId=PROG_ID)
        reply = self.host.ok("web.new", path=os.path.join(self.profile.root, "second"))
        self.assertEqual(len(events_of(reply, "web-new")), 1)
        self.assertEqual(self.host.ok("settings.section", app="TolvariFP",
                                      section=reply["url"])["values"], {})

    def test_after_disconnection_the_menu_stays_and_host_commands_say_so(self):
        self.host.ok("addin.disconnect", progId=PROG_ID)
        reply = self.click("&Add To Cart")
        self.assertEqual([(b["text"], b["title"], b["icon"]) for b in events_of(reply, "msgbox")],
                         [("The add-in is not connected to the host.", "TolvariFP", "critical")])
        self.assertEqual(events_of(reply, "form-shown"), [])
        self.assertEqual(len(events_of(self.click("&Help"), "open-address")), 1)

    def test_a_broken_configuration_is_told_as_itself_once(self):
        self.host.quit()
        with Host(self.profile, TOLVARI_STORE_BASE="store.example/") as host:
            host.ok("web.new", path=os.path.join(self.profile.root, "shop"))
            # Log In traps its errors as "no web open"; the installation's fault is not that.
            for item in ["Si&gn Up", "&Log in"]:
                with self.subTest(item=item):
                    reply = host.ok("bars.click", bar="", path=[MENU, item])
                    self.assertEqual(events_of(reply, "open-address"), [])
                    boxes = events_of(reply, "msgbox")
                    self.assertEqual([(b["title"], b["icon"], b["buttons"]) for b in boxes],
                                     [("TolvariFP", "critical", "ok")])
                    self.assertIn("store.example/", boxes[0]["text"])


if __name__ == "__main__":
    unittest.main()
