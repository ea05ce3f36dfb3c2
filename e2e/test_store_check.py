"""The open-web check through the real host: no web, a web without store properties file,
a web with one (on disk and on a server), damaged files and a new web."""
import os
import unittest

from dav_server import DavServer
from fphost_driver import TOLVARIFP, Host, Profile, events_of
from tolvari_names import APP, MENU, NO_WEB_TEXT, SNIPPET_COMMANDS
from tolvari_names import PROPERTIES_FILE as PROPERTIES

KEY = "Kq3!zP8w"
BASE = "https://store.example.test"
STORE_PROPS = ("", [MENU, "&Store Properties"])
LOG_IN = ("", [MENU, "&Log in"])
SNIPPETS = SNIPPET_COMMANDS
SNIPPET_COMMANDS = ([(("", [MENU, item]), form) for item, _, form in SNIPPETS]
                    + [(("Tolvari", [button]), form) for _, button, form in SNIPPETS])
VIEW_CART = ("", [MENU, "&View Cart"])

NO_WEB_BOX = {"type": "msgbox",
              "text": NO_WEB_TEXT,
              "title": "Error", "icon": "critical", "buttons": "ok"}
STORE_KEYS = ["strUserName", "strPassword", "ItemFile", "ItemFileType", "RemoveHeaders",
              "RemoveQuotes"]
BLANK_SECTION = {"strUserName": "", "strPassword": "", "ItemFile": "", "ItemFileType": "",
                 "RemoveHeaders": "0", "RemoveQuotes": "0"}


def scramble(password):
    """The scrambler on Windows-1252 codes: text position i (from 1) pairs with key position
    (i mod 8) + 1."""
    codes = password.encode("cp1252")
    return bytes((c + ord(KEY[(i + 1) % len(KEY)])) % 256 for i, c in enumerate(codes))


def properties_bytes(merchant, scrambled, item_file, item_type):
    return (merchant.encode("cp1252") + b"\r\n" + scrambled + b"\r\n"
            + item_file.encode("cp1252") + b"\r\n" + item_type.encode("cp1252") + b"\r\n")


def messages(reply):
    return [{k: e.get(k) for k in NO_WEB_BOX} for e in events_of(reply, "msgbox")]


def shown_forms(reply):
    return [e["form"] for e in events_of(reply, "form-shown")]


def addresses(reply):
    return [e["address"] for e in events_of(reply, "open-address")]


class StoreHostMixin:
    """A fresh profile with the add-in registered, a web folder and a running host."""

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.web = self.make_web("shop")
        self.host = self.start_host()

    def start_host(self, **env):
        host = Host(self.profile, **{"TOLVARI_SCRAMBLER_KEY": KEY, "TOLVARI_STORE_BASE": BASE, **env})
        self.addCleanup(host.quit)
        return host

    def make_web(self, name):
        folder = os.path.join(self.profile.root, name)
        os.makedirs(folder)
        with open(os.path.join(folder, "index.htm"), "w") as page:
            page.write("<html><body>Shop</body></html>\n")
        return folder

    def web_file(self, folder=None):
        return os.path.join(folder or self.web, PROPERTIES)

    def put_web_file(self, data, folder=None):
        with open(self.web_file(folder), "wb") as out:
            out.write(data)

    def web_file_bytes(self, folder=None):
        with open(self.web_file(folder), "rb") as source:
            return source.read()

    def working_copy(self):
        return os.path.join(self.profile.state, APP, PROPERTIES)

    def open_web(self, folder=None):
        return self.host.ok("web.open", path=folder or self.web)["url"]

    def click(self, command):
        bar, path = command
        return self.host.ok("bars.click", bar=bar, path=path)

    def section(self, url):
        return self.host.ok("settings.section", app=APP, section=url)["values"]

    def store_values(self, url):
        values = self.section(url)
        return {key: values.get(key) for key in STORE_KEYS}

    def setting(self, url, key):
        return self.host.ok("settings.get", app=APP, section=url, key=key)["value"]

    def fill_section(self, url, **values):
        for key in STORE_KEYS:
            self.host.ok("settings.set", app=APP, section=url, key=key,
                         value=values.get(key, "old-" + key))

    def close_shown_forms(self):
        for form in self.host.ok("forms")["forms"]:
            if form["visible"]:
                self.host.ok("form.close", form=form["form"])

    def log_in_address(self):
        reply = self.click(LOG_IN)
        self.assertEqual(messages(reply), [])
        (address,) = addresses(reply)
        return address


class NoWebOpen(StoreHostMixin, unittest.TestCase):
    def test_store_commands_show_only_the_check_message(self):
        for command, _ in SNIPPET_COMMANDS + [(STORE_PROPS, "frmSetup")]:
            with self.subTest(command=command):
                reply = self.click(command)
                self.assertEqual(messages(reply), [NO_WEB_BOX])
                self.assertEqual(shown_forms(reply), [])
                self.assertEqual(addresses(reply), [])

    def test_log_in_shows_its_own_message_and_opens_nothing(self):
        reply = self.click(LOG_IN)
        self.assertEqual(messages(reply), [NO_WEB_BOX])
        self.assertEqual(addresses(reply), [])

    def test_a_closed_web_fails_the_check_again(self):
        url = self.open_web()
        self.host.ok("web.close")
        self.fill_section(url)
        reply = self.click(VIEW_CART)
        self.assertEqual(messages(reply), [NO_WEB_BOX])
        self.assertEqual(self.store_values(url)["strUserName"], "old-strUserName")


class WebWithoutPropertiesFile(StoreHostMixin, unittest.TestCase):
    def test_every_snippet_command_opens_setup_and_blanks_the_section(self):
        url = self.open_web()
        for command, _ in SNIPPET_COMMANDS:
            with self.subTest(command=command):
                self.fill_section(url)
                reply = self.click(command)
                self.assertEqual(messages(reply), [])
                self.assertEqual(shown_forms(reply), ["frmSetup"])
                self.assertEqual(self.store_values(url), BLANK_SECTION)
                self.close_shown_forms()

    def test_store_properties_opens_setup_with_tab_chosen(self):
        url = self.open_web()
        self.fill_section(url)
        reply = self.click(STORE_PROPS)
        self.assertEqual(shown_forms(reply), ["frmSetup"])
        self.assertEqual(self.store_values(url), BLANK_SECTION)
        controls = {c["name"]: c for c in self.host.ok("form.get", form="frmSetup")["controls"]}
        self.assertEqual([controls[o]["value"] for o in ("Option1", "Option2", "Option3")],
                         [True, False, False])
        self.assertEqual([controls[t]["text"] for t in ("Text1", "Text2", "Text4")], ["", "", ""])

    def test_a_name_differing_in_case_counts_as_no_file(self):
        with open(os.path.join(self.web, PROPERTIES.lower()), "wb") as out:
            out.write(properties_bytes("10442", b"", "", "Tab"))
        url = self.open_web()
        self.fill_section(url)
        reply = self.click(VIEW_CART)
        self.assertEqual(messages(reply), [])
        self.assertEqual(shown_forms(reply), ["frmSetup"])
        self.assertEqual(self.store_values(url), BLANK_SECTION)


class WebWithPropertiesFile(StoreHostMixin, unittest.TestCase):
    def test_the_check_mirrors_the_file_and_keeps_the_flags(self):
        data = properties_bytes(" 10442 ", scramble("Se&cret9"), "/home/ann/items \u00e9.txt", "Comma")
        self.put_web_file(data)
        url = self.open_web()
        self.fill_section(url, RemoveHeaders="1", RemoveQuotes="1")
        reply = self.click(VIEW_CART)
        self.assertEqual(messages(reply), [])
        self.assertEqual(shown_forms(reply), ["frmViewCart"])
        values = self.store_values(url)
        stored = values.pop("strPassword")
        self.assertEqual(values, {"strUserName": " 10442 ", "ItemFile": "/home/ann/items \u00e9.txt",
                                  "ItemFileType": "Comma", "RemoveHeaders": "1", "RemoveQuotes": "1"})
        self.assertNotIn(stored, ("", "Se&cret9"))
        self.assertEqual(self.web_file_bytes(), data)
        with open(self.working_copy(), "rb") as copy:
            self.assertEqual(copy.read(), data)
        # the protected value is the password: Log In unprotects it
        self.assertEqual(self.log_in_address(),
                         BASE + "/dwos-bin/tvadmin.pl?nccust= 10442 &password=Se&cret9")

    def test_an_empty_line_two_stores_no_password(self):
        self.put_web_file(properties_bytes("10442", b"", "", "Tab"))
        url = self.open_web()
        self.click(VIEW_CART)
        self.assertEqual(self.setting(url, "strPassword"), "")

    def test_another_authors_change_reaches_the_next_command(self):
        self.put_web_file(properties_bytes("10442", scramble("one"), "", "Tab"))
        url = self.open_web()
        self.click(VIEW_CART)
        self.put_web_file(properties_bytes("20555", scramble("two"), "C:\\x.txt", "Semicolon"))
        self.click(VIEW_CART)
        values = self.store_values(url)
        self.assertEqual((values["strUserName"], values["ItemFile"], values["ItemFileType"]),
                         ("20555", "C:\\x.txt", "Semicolon"))
        self.assertTrue(self.log_in_address().endswith("nccust=20555&password=two"))

    def test_damaged_files(self):
        long_line = b"x" * (1 << 20)
        cases = [  # (name, file bytes, the check passes)
            ("three lines", b"10442\r\n\r\nC:\\x.txt\r\n", False),
            ("empty", b"", False),
            ("lf line ends", b"10442\n\nC:\\x.txt\nTab\n", True),
            ("cr line ends", b"10442\r\rC:\\x.txt\rTab", True),
            ("binary bytes", b"\x00\xff\x81\r\n\x9c\x01\r\n\x7f\r\nTab\r\n", True),
            ("very long line", long_line + b"\r\n\r\n\r\nTab\r\n", True),
        ]
        url = self.open_web()
        for name, data, passes in cases:
            with self.subTest(name):
                self.put_web_file(data)
                reply = self.click(VIEW_CART)
                if passes:
                    self.assertEqual(messages(reply), [])
                    self.assertEqual(shown_forms(reply), ["frmViewCart"])
                    self.assertEqual(self.setting(url, "ItemFileType"), "Tab")
                else:
                    self.assertEqual(messages(reply), [NO_WEB_BOX])
                    self.assertEqual(shown_forms(reply), [])
                self.assertEqual(self.web_file_bytes(), data)
                self.close_shown_forms()

    def test_a_failed_check_stops_store_properties_too(self):
        self.put_web_file(b"10442\r\n")
        self.open_web()
        reply = self.click(STORE_PROPS)
        self.assertEqual(messages(reply), [NO_WEB_BOX])
        self.assertEqual(shown_forms(reply), [])


class ServerWeb(StoreHostMixin, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.web = os.path.join(self.profile.root, "served")
        os.makedirs(self.web)
        with open(os.path.join(self.web, "home.htm"), "w") as page:
            page.write("<html><body>Shop</body></html>\n")
        self.server = DavServer(self.web, prefix="served").start()
        self.addCleanup(self.server.stop)
        self.address = self.server.url

    def put_web_file(self, data, folder=None):
        super().put_web_file(data, folder)
        self.server.adopt(self.web_file(folder))

    def test_the_check_fetches_the_file_from_the_server(self):
        data = properties_bytes("10442", scramble("pw"), "", "Semicolon")
        self.put_web_file(data)
        url = self.host.ok("web.open", url=self.address)["url"]
        reply = self.click(VIEW_CART)
        self.assertEqual(messages(reply), [])
        self.assertEqual(shown_forms(reply), ["frmViewCart"])
        self.assertEqual(self.setting(url, "ItemFileType"), "Semicolon")
        with open(self.working_copy(), "rb") as copy:
            self.assertEqual(copy.read(), data + b"\r\n")

    def test_the_check_asks_for_the_one_file_and_lists_no_folder(self):
        for present in (True, False):
            with self.subTest(present=present):
                if present:
                    self.put_web_file(properties_bytes("10442", b"", "", "Tab"))
                elif os.path.exists(self.web_file()):
                    os.remove(self.web_file())
                self.host.ok("web.open", url=self.address)
                before = len(self.server.requests())
                reply = self.click(VIEW_CART)
                self.assertEqual(messages(reply), [])
                self.assertEqual(shown_forms(reply), ["frmViewCart" if present else "frmSetup"])
                asked = self.server.requests()[before:]
                self.assertIn(f"PROPFIND /served/{PROPERTIES} 0 {207 if present else 404}", asked)
                self.assertEqual([r for r in asked if r.split()[2] != "0" and r.startswith("PROPFIND")], [],
                                 asked)
                self.close_shown_forms()

    def test_an_answer_other_than_success_takes_the_error_path(self):
        self.put_web_file(properties_bytes("10442", b"", "", "Tab"))
        self.host.ok("web.open", url=self.address)
        os.chmod(self.web_file(), 0)  # listed, but the server answers 403 to its GET
        reply = self.click(VIEW_CART)
        self.assertEqual(messages(reply), [NO_WEB_BOX])
        self.assertEqual(shown_forms(reply), [])


class NewWeb(StoreHostMixin, unittest.TestCase):
    def test_a_new_web_blanks_its_section_and_clears_the_account(self):
        self.put_web_file(properties_bytes("10442", scramble("pw"), "", "Tab"))
        self.open_web()
        self.click(VIEW_CART)
        self.assertTrue(self.log_in_address().endswith("nccust=10442&password=pw"))
        fresh = os.path.join(self.profile.root, "fresh")
        reply = self.host.ok("web.new", path=fresh)
        new_url = reply["url"]
        self.assertEqual([e["url"] for e in events_of(reply, "web-new")], [new_url])
        self.assertEqual(messages(reply), [])
        self.assertEqual(self.store_values(new_url), BLANK_SECTION)
        self.assertTrue(self.log_in_address().endswith("nccust=&password="))

    def test_after_disconnection_the_new_web_event_no_longer_reaches_the_add_in(self):
        progs = [a["progId"] for a in self.host.ok("addins")["addins"] if a["connected"]]
        self.assertEqual(len(progs), 1)
        self.host.ok("addin.disconnect", progId=progs[0])
        fresh = os.path.join(self.profile.root, "fresh")
        new_url = self.host.ok("web.new", path=fresh)["url"]
        self.assertEqual(self.section(new_url), {})


if __name__ == "__main__":
    unittest.main()
