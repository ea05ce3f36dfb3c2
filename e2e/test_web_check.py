"""Tools > Check Web through fphost --automation: the host's rows and the test add-in's, by page
and place, on a web on disk and the same web on a server; a row's fix, and a row shown in its page."""
import os
import unittest

from dav_server import DavServer
from fphost_driver import TESTADDIN, Host, Profile
from test_real_window import SANITIZER_OPTIONS, Desktop, wait_for

ADDIN = "Test Add-In"
MARKER = b"fptestaddin-check-marker"
MARKER_ROW = "The test add-in's marker is in the page."
REMOVE_MARKER = "Remove the marker"
CHECK_WEB = ["&Tools", "Check &Web..."]
TEST_BAR, PASTE = "TestBar", "Paste"
PASTED = "<b>pasted by the test add-in</b>\r\n"

# Each page, its bytes, and the rows it gives: (marked bytes, severity, text, source).
PAGES = {
    "index.htm": (
        b"<html><body>\r\n<p>Caf\xc3\xa9 <a href=\"shop/List.htm\">list</a> <a href=\"shop/list.htm#top\">ok</a></p>\r\n"
        b"<p>" + MARKER + b" <img src=\"pics/logo.gif\"><img src=\"/pics/none%20here.gif\"></p>\r\n"
        b"<a href=\"mailto:ann@example.com\">mail</a><a href=\"http://example.com/gone.htm\">away</a>\r\n"
        b"</body></html>\r\n",
        [(b"shop/List.htm", "error", "The link leads to a page that is not in the web: shop/List.htm", "host"),
         (MARKER, "warning", MARKER_ROW, ADDIN),
         (b"/pics/none%20here.gif", "error", "The picture is not in the web: /pics/none%20here.gif", "host")]),
    "shop/list.htm": (
        b"<html><head><link rel=\"stylesheet\" href=\"/style/site.css\"></head>\n"
        b"<body><form action=\"../order.asp\"><input type=\"submit\"></form>\n"
        b"<script>var cart = 1;\n<p>the rest</p>\n",
        [(b"/style/site.css", "error", "The style sheet is not in the web: /style/site.css", "host"),
         (b"../order.asp", "error", "The form sends to a page that is not in the web: ../order.asp", "host"),
         (b"<script>", "error", "The <script> element is not closed: it swallows the rest of the page.", "host")]),
    "ansi.htm": (
        b"<p>Gr\xfc\xdfe aus K\xf6ln</p>\r\n<!-- <p>gone</p>\r\n",
        [(b"<!--", "error", "The comment is not closed: it hides the rest of the page.", "host")]),
    "pics/logo.gif": (b"GIF89a", []),
}


def line_of(data, offset):
    return data[:offset].replace(b"\r\n", b"\n").replace(b"\r", b"\n").count(b"\n") + 1


def expected_rows():
    rows = []
    for page in ("ansi.htm", "index.htm", "shop/list.htm"):  # the walk's order: files, then folders
        data, marks = PAGES[page]
        for marked, severity, text, source in marks:
            start = data.find(marked)
            rows.append({"page": page, "line": line_of(data, start), "start": start, "length": len(marked),
                         "severity": severity, "text": text, "source": source,
                         "fix": REMOVE_MARKER if source == ADDIN else None})
    return rows


def write_web(root):
    for page, (data, _) in PAGES.items():
        os.makedirs(os.path.dirname(os.path.join(root, page)), exist_ok=True)
        with open(os.path.join(root, page), "wb") as f:
            f.write(data)


class CheckWeb(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TESTADDIN)
        self.web = os.path.join(self.profile.root, "web")
        write_web(self.web)
        self.host = Host(self.profile)
        # The report's fixes are the add-in's code: the host drops them before unloading it.
        self.addCleanup(lambda: self.assertEqual(self.host.quit(), 0))

    def test_the_report_gives_the_hosts_rows_and_the_addins_by_page_and_place(self):
        self.host.ok("web.open", path=self.web)
        self.assertEqual(self.host.ok("web.check")["rows"], expected_rows())

    def test_tools_check_web_fills_the_report_and_says_so(self):
        self.host.ok("web.open", path=self.web)
        reply = self.host.ok("bars.click", bar="", path=CHECK_WEB)
        self.assertIn({"type": "status", "text": "Checked the web: %d rows." % len(expected_rows())},
                      reply["events"])
        [tools] = [m for m in self.host.ok("window.menus")["menus"] if m["caption"] == "&Tools"]
        self.assertEqual([i["caption"] for i in tools["items"]], ["Check &Web..."])

    def test_a_fix_is_applied_and_the_report_rebuilt_without_its_row(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        rows = self.host.ok("web.check")["rows"]
        marker_row = [r["source"] for r in rows].index(ADDIN)
        after = self.host.ok("report.fix", row=marker_row)["rows"]
        self.assertEqual(after, self.host.ok("web.check")["rows"])
        self.assertNotIn(ADDIN, [r["source"] for r in after])
        with open(os.path.join(self.web, "index.htm"), "rb") as f:
            self.assertEqual(f.read(), PAGES["index.htm"][0].replace(MARKER, b""))
        # The page open without edits shows what the fix wrote.
        self.assertEqual(self.host.ok("page.text")["text"], PAGES["index.htm"][0].replace(MARKER, b"").decode())
        # The host's rows of the page moved with its bytes.
        self.assertEqual(after[2]["start"], expected_rows()[3]["start"] - len(MARKER))

    def paste_in_editor(self, after):
        """The open page changed in its editor, and not saved: the test add-in's paste after `after`."""
        self.host.ok("page.select", after=after)
        self.host.ok("bars.click", bar=TEST_BAR, path=[PASTE])
        text = self.host.ok("page.text")["text"]
        self.assertIn(PASTED, text)
        return text

    def test_a_fix_of_a_page_changed_in_its_editor_is_made_there_as_one_undoable_edit(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        edited = self.paste_in_editor(after="mail</a>")
        self.host.ok("page.open", path="ansi.htm")  # the changed page's tab is not the current one
        rows = self.host.ok("web.check")["rows"]
        after = self.host.ok("report.fix", row=[r["source"] for r in rows].index(ADDIN))["rows"]
        self.assertNotIn(ADDIN, [r["source"] for r in after], "the report is of the page in its editor")
        index = os.path.join(self.web, "index.htm")
        with open(index, "rb") as f:
            self.assertEqual(f.read(), PAGES["index.htm"][0], "nothing is written under the editor")
        self.host.ok("tab.select", path="index.htm")
        fixed = edited.replace(MARKER.decode(), "")
        self.assertEqual(self.host.ok("page.text")["text"], fixed)
        self.assertIn({"path": "index.htm", "changed": True, "current": True}, self.host.ok("window.tabs")["tabs"])
        self.host.ok("page.save")
        with open(index, "rb") as f:
            self.assertEqual(f.read(), fixed.encode(), "the save keeps both the author's edit and the fix")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.host.ok("page.text")["text"], edited, "the fix is one undo step")

    def test_a_fix_that_no_longer_fits_a_page_changed_in_its_editor_is_refused_naming_the_page(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        rows = self.host.ok("web.check")["rows"]
        edited = self.paste_in_editor(after="<p>")  # since the check, before the marker
        reply = self.host.send("report.fix", row=[r["source"] for r in rows].index(ADDIN))
        self.assertEqual(reply.get("error"), "The fix could not be made in index.htm: The marker has moved since the check.")
        with open(os.path.join(self.web, "index.htm"), "rb") as f:
            self.assertEqual(f.read(), PAGES["index.htm"][0])
        self.assertEqual(self.host.ok("page.text")["text"], edited)

    def test_a_row_without_a_fix_or_past_the_end_is_refused(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("web.check")
        self.assertEqual(self.host.send("report.fix", row=0)["error"], "Row 0 of the report offers no fix.")
        self.assertEqual(self.host.send("report.fix", row=99)["error"], "The report has no row 99.")
        # The rows were of the web that was open: none is left to fix once it is closed.
        self.host.ok("web.close")
        self.assertEqual(self.host.send("report.fix", row=2)["error"], "The report has no row 2.")

    def test_no_web_no_check(self):
        self.assertEqual(self.host.send("web.check")["error"], "No web is open.")

    def test_a_row_shown_opens_its_page_with_its_bytes_selected_as_characters(self):
        self.host.ok("web.open", path=self.web)
        rows = self.host.ok("web.check")["rows"]
        for index, row in enumerate(rows):
            with self.subTest(row=row["text"]):
                self.host.ok("report.show", row=index)
                self.assertEqual(self.host.ok("host")["activePage"], row["page"])
                data = PAGES[row["page"]][0]
                encoding = "cp1252" if row["page"] == "ansi.htm" else "utf-8"
                text = data.decode(encoding)
                before = data[:row["start"]].decode(encoding)
                marked = data[row["start"]:row["start"] + row["length"]].decode("ascii")
                selection = self.host.ok("page.selection")
                self.assertEqual(text[selection["start"]:selection["end"]], marked)
                self.assertEqual(selection["start"], len(before))


class CheckByKey(unittest.TestCase):
    def test_f7_in_the_real_window_checks_the_web(self):
        desktop = Desktop()
        self.addCleanup(desktop.close)
        profile = Profile()
        self.addCleanup(profile.cleanup)
        web = os.path.join(profile.root, "shop")
        write_web(web)
        host = Host(profile, QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, **SANITIZER_OPTIONS)
        self.addCleanup(host.quit)
        host.ok("web.open", path=web)
        desktop.activate("shop \u2013 fphost")
        desktop.xdotool("key", "F7")
        rows = len([r for r in expected_rows() if r["source"] == "host"])
        wait_for(lambda: host.ok("window.status")["text"] == "Checked the web: %d rows." % rows, "F7 to check the web")


class CheckServerWeb(unittest.TestCase):
    def test_a_server_web_gives_the_rows_of_the_same_web_on_disk(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        profile.register(TESTADDIN)
        served = os.path.join(profile.root, "served")
        write_web(served)
        server = DavServer(served, prefix="shop web").start()
        self.addCleanup(server.stop)
        host = Host(profile)
        self.addCleanup(host.quit)
        host.ok("web.open", url=server.url.replace(" ", "%20"))
        self.assertEqual(host.ok("web.check")["rows"], expected_rows())

        # A fix of a page changed in its editor is made there, nothing sent to the server.
        host.ok("page.open", path="index.htm")
        host.ok("page.select", after="mail</a>")
        host.ok("bars.click", bar=TEST_BAR, path=[PASTE])
        edited = host.ok("page.text")["text"]
        rows = host.ok("web.check")["rows"]
        host.ok("report.fix", row=[r["source"] for r in rows].index(ADDIN))
        with open(os.path.join(served, "index.htm"), "rb") as f:
            self.assertEqual(f.read(), PAGES["index.htm"][0])
        self.assertEqual(host.ok("page.text")["text"], edited.replace(MARKER.decode(), ""))


if __name__ == "__main__":
    unittest.main()
