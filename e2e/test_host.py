"""fphost with the test add-in, driven through the automation protocol: loading, command bars,
clicks that paste into the page, the new-web event and disconnection."""
import os
import shutil
import signal
import time
import unittest
from unittest import mock

import fphost_driver
from fphost_driver import TESTADDIN, Host, Profile, events_of

PROG_ID = "FpTestAddin.Connect"
DESCRIPTION = "Add-in used by the host's tests"
MENU = "&Test Add-In"
MENU_BUTTON = "&Paste Marker"
BAR = "TestBar"
BAR_BUTTON = "Paste"
PASTED = "<b>pasted by the test add-in</b>\r\n"
PAGE = "<html>\r\n<body>\r\n<p>Hello, caf\u00e9</p>\r\n</body>\r\n</html>\r\n"
COUNTS = dict(app="FpTestAddin", section="Counts")
SIGNAL_POLLS = 250


def make_web(profile, name="web"):
    root = os.path.join(profile.root, name)
    os.makedirs(os.path.join(root, "images"))
    with open(os.path.join(root, "index.htm"), "w", encoding="utf-8", newline="") as page:
        page.write(PAGE)
    return root


def count(host, key):
    value = host.ok("settings.get", key=key, **COUNTS)["value"]
    return int(value) if value is not None else 0


class HostWithTestAddin(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.profile.register(TESTADDIN)
        self.web = make_web(self.profile)
        self.host = Host(self.profile)

    def tearDown(self):
        self.assertEqual(self.host.quit(), 0)
        self.profile.cleanup()

    def open_page(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")

    def bar(self, name):
        return [b for b in self.host.ok("bars")["bars"] if b["name"] == name]

    def test_the_test_addin_is_listed_as_connected(self):
        self.assertEqual(self.host.ok("addins")["addins"],
                         [{"progId": PROG_ID, "description": DESCRIPTION, "connected": True}])

    def test_the_network_library_is_loaded_only_by_a_call_that_needs_it(self):
        self.host.ok("addins")
        self.open_page()
        with open(f"/proc/{self.host.proc.pid}/maps") as maps:
            loaded = {line.split()[-1] for line in maps if "libneon" in line}
        self.assertEqual(loaded, set())

    def test_page_spelling_gives_the_misspelt_words_of_the_text_in_characters(self):
        page = ("<html lang=\"en\">\r\n<body class=\"wrongg\">\r\n<p title=\"b\u00e4dd\">Thiss &amp; teh</p>"
                "<script>var zzq;</script><!-- commnt -->\r\n<p lang=\"fr\">maison</p>\r\n</body>\r\n</html>\r\n")
        with open(os.path.join(self.web, "index.htm"), "w", encoding="utf-8", newline="") as f:
            f.write(page)
        self.open_page()

        def expected(text):
            return [{"start": text.index(w), "length": len(w), "word": w} for w in ("Thiss", "teh", "maison")]

        self.assertEqual(self.host.ok("page.spelling")["words"], expected(page))
        self.host.ok("page.select", after="\r\n<body class=\"wrongg\">")
        self.host.ok("bars.click", bar="", path=[MENU, MENU_BUTTON])
        pasted = self.host.ok("page.text")["text"]
        self.assertIn(PASTED, pasted)
        self.assertEqual(self.host.ok("page.spelling")["words"], expected(pasted))

    def test_its_menu_and_button_appear_with_every_property(self):
        [menu_bar] = self.bar("Menu Bar")
        self.assertEqual([c["caption"] for c in menu_bar["controls"]],
                         ["&File", "&Edit", "&View", "&Tools", MENU, "&Help"])
        popup = menu_bar["controls"][-2]
        self.assertEqual({k: v for k, v in popup.items() if k != "controls"},
                         {"type": 10, "id": 1, "caption": MENU, "tooltip": "", "tag": "", "style": None,
                          "beginGroup": False, "onAction": "", "temporary": True, "picture": None})
        self.assertEqual(popup["controls"], [
            {"type": 1, "id": 1, "caption": MENU_BUTTON, "tooltip": "Pastes the test marker",
             "tag": "fptestaddin-menu", "style": 2, "beginGroup": True, "onAction": "PasteMarker_Click",
             "temporary": False, "picture": None, "controls": []},
            {"type": 1, "id": 1, "caption": "Show &Form", "tooltip": "", "tag": "", "style": 2, "beginGroup": False,
             "onAction": "", "temporary": False, "picture": None, "controls": []}])
        [bar] = self.bar(BAR)
        self.assertEqual((bar["visible"], bar["temporary"]), (True, True))
        self.assertEqual(bar["controls"], [
            {"type": 1, "id": 1, "caption": BAR_BUTTON, "tooltip": "Paste the test marker",
             "tag": "fptestaddin-bar", "style": 3, "beginGroup": False, "onAction": "", "temporary": True,
             "picture": os.path.join(os.path.dirname(TESTADDIN), "fptestaddin.gif"), "controls": []}])

    def test_a_click_pastes_the_exact_text_at_the_selection(self):
        hello = PAGE.index("Hello")
        cases = [
            ("caret set by offsets", dict(start=hello, end=hello), PAGE[:hello] + PASTED + PAGE[hello:]),
            ("selection replaced", dict(start=hello, end=hello + len("Hello")),
             PAGE[:hello] + PASTED + PAGE[hello + len("Hello"):]),
            ("caret after a text past a non-ASCII character", dict(after="caf\u00e9"),
             PAGE.replace("caf\u00e9", "caf\u00e9" + PASTED)),
            ("caret before a text", dict(before="</body>"), PAGE.replace("</body>", PASTED + "</body>")),
        ]
        self.open_page()
        clicks = 0
        for what, selection, expected in cases:
            for bar, path in (("", [MENU, MENU_BUTTON]), (BAR, [BAR_BUTTON])):
                with self.subTest(what, bar=bar):
                    self.host.ok("page.open", path="index.htm")
                    self.host.ok("page.select", **selection)
                    reply = self.host.ok("bars.click", bar=bar, path=path)
                    clicks += 1
                    self.assertEqual(events_of(reply, "msgbox"), [])
                    self.assertEqual(self.host.ok("page.text")["text"], expected)
                    self.assertEqual(count(self.host, "Clicks"), clicks)
                    self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
                    self.assertEqual(self.host.ok("page.text")["text"], PAGE, "one undo takes the paste back")

    def test_the_caret_ends_after_the_pasted_text(self):
        self.open_page()
        self.host.ok("page.select", start=0, end=0)
        self.host.ok("bars.click", bar=BAR, path=[BAR_BUTTON])
        self.host.ok("bars.click", bar=BAR, path=[BAR_BUTTON])
        self.assertEqual(self.host.ok("page.text")["text"], PASTED + PASTED + PAGE)

    def test_the_paste_fails_in_the_preview_view_or_with_no_page_open(self):
        self.host.ok("web.open", path=self.web)
        reply = self.host.ok("bars.click", bar=BAR, path=[BAR_BUTTON])
        [box] = events_of(reply, "msgbox")
        self.assertEqual((box["icon"], box["buttons"], box["text"]),
                         ("critical", "ok", "Paste failed: No page is open."))
        self.host.ok("page.open", path="index.htm")
        self.host.ok("page.view", mode="preview")
        self.assertEqual(self.host.ok("host")["view"], "preview")
        reply = self.host.ok("bars.click", bar="", path=[MENU, MENU_BUTTON])
        [box] = events_of(reply, "msgbox")
        self.assertEqual(box["text"], "Paste failed: The selection gives no text range.")
        self.host.ok("page.view", mode="normal")
        self.assertEqual(self.host.ok("page.text")["text"], PAGE)
        self.assertEqual(count(self.host, "Clicks"), 2)

    def test_a_new_web_reaches_the_new_web_handler_after_it_exists(self):
        folder = os.path.join(self.profile.root, "fresh", "shop")
        reply = self.host.ok("web.new", path=folder)
        url = "file://" + folder
        self.assertEqual(reply["url"], url)
        self.assertEqual(events_of(reply, "web-new"), [{"type": "web-new", "url": url}])
        self.assertEqual((count(self.host, "WebNew"), self.host.ok("settings.get", key="LastWebNew", **COUNTS)["value"]),
                         (1, url))
        self.assertEqual(self.host.ok("host")["activeWeb"], url)
        self.assertEqual(self.host.ok("web.files")["files"], [{"path": "index.htm", "folder": False}])
        refused = self.host.send("web.new", path=folder)
        self.assertFalse(refused["ok"])
        self.assertEqual(count(self.host, "WebNew"), 1)

    def test_disconnection_stops_the_addins_events_and_connection_brings_them_back(self):
        self.open_page()
        self.host.ok("addin.disconnect", progId=PROG_ID)
        self.assertEqual(self.host.ok("addins")["addins"][0]["connected"], False)
        self.host.ok("bars.click", bar=BAR, path=[BAR_BUTTON])
        reply = self.host.ok("web.new", path=os.path.join(self.profile.root, "second"))
        self.assertEqual(len(events_of(reply, "web-new")), 1, "the host still raises the event")
        self.assertEqual((count(self.host, "Clicks"), count(self.host, "WebNew")), (0, 0))
        self.assertFalse(self.host.send("addin.disconnect", progId=PROG_ID)["ok"])

        self.host.ok("addin.connect", progId=PROG_ID)
        self.assertEqual(self.host.ok("addins")["addins"][0]["connected"], True)
        [menu_bar] = self.bar("Menu Bar")
        self.assertEqual([c["caption"] for c in menu_bar["controls"]].count(MENU), 1)
        self.host.ok("bars.click", bar="", path=[MENU, MENU_BUTTON])
        self.assertEqual(count(self.host, "Clicks"), 1)
        self.assertFalse(self.host.send("addin.connect", progId="No.Such")["ok"])


class PreviewWithoutItsEngine(unittest.TestCase):
    """A host whose browser engine module is missing: it starts and edits all the same, and the
    Preview view says why it shows nothing."""

    def test_the_preview_tells_that_its_engine_did_not_load(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        # The program and its platform library as they are installed, without lib/fphost/.
        installed = os.path.join(profile.root, "installed")
        libraries = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(fphost_driver.FPHOST))), "lib")
        os.makedirs(os.path.join(installed, "bin"))
        os.makedirs(os.path.join(installed, "lib"))
        shutil.copy2(fphost_driver.FPHOST, os.path.join(installed, "bin"))
        for name in os.listdir(libraries):
            if name.startswith("libfpplatform.so"):
                shutil.copy2(os.path.join(libraries, name), os.path.join(installed, "lib"), follow_symlinks=False)
        web = make_web(profile)
        with mock.patch.object(fphost_driver, "FPHOST", os.path.join(installed, "bin", "fphost")):
            host = Host(profile)
        self.addCleanup(host.quit)
        host.ok("web.open", path=web)
        host.ok("page.open", path="index.htm")
        host.ok("page.view", mode="preview")
        failed = host.send("preview.eval", expression="1")
        self.assertFalse(failed["ok"])
        self.assertIn("The preview cannot be shown: its browser engine did not load: ", failed["error"])
        host.ok("page.view", mode="normal")
        self.assertEqual(host.ok("page.text")["text"], PAGE)


class EndedBySignal(unittest.TestCase):
    """SIGTERM and SIGINT end the host as File > Exit does: the unsaved page is asked about (in
    automation it takes the default answer and is saved) and the add-ins are disconnected."""

    def changed_page(self):
        """A host with the test add-in whose open page has a paste not saved yet; its web."""
        profile = Profile()
        self.addCleanup(profile.cleanup)
        profile.register(TESTADDIN)
        web = make_web(profile)
        host = Host(profile)
        host.ok("web.open", path=web)
        host.ok("page.open", path="index.htm")
        host.ok("bars.click", bar=BAR, path=[BAR_BUTTON])
        return profile, host, web

    def test_the_unsaved_page_is_saved_and_the_addin_disconnected(self):
        for sent in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(sent.name):
                profile, host, web = self.changed_page()
                host.proc.send_signal(sent)
                self.assertEqual(host.proc.wait(timeout=30), 0, host.stderr())
                with open(os.path.join(web, "index.htm"), encoding="utf-8", newline="") as page:
                    self.assertEqual(page.read(), PASTED + PAGE)
                with Host(profile) as after:
                    self.assertEqual(count(after, "Disconnections"), 1)

    def test_cancel_to_the_question_keeps_the_host_running_with_its_page(self):
        profile, host, web = self.changed_page()
        self.addCleanup(host.quit)
        host.ok("msgbox.queue", button="cancel")
        host.proc.send_signal(signal.SIGTERM)
        boxes = []
        for _ in range(SIGNAL_POLLS):
            boxes = events_of(host.ok("host"), "msgbox")
            if boxes:
                break
            time.sleep(0.02)
        self.assertEqual([(b["text"], b["answer"]) for b in boxes], [("Save changes to index.htm?", "cancel")])
        self.assertEqual(host.ok("page.text")["text"], PASTED + PAGE)
        with open(os.path.join(web, "index.htm"), encoding="utf-8", newline="") as page:
            self.assertEqual(page.read(), PAGE)


if __name__ == "__main__":
    unittest.main()
