"""The everyday page commands on both kinds of web: New Page, Save As, Save All, Select All, Word
Wrap, and the status bar's caret, encoding and line ends."""
import os
import unittest

from dav_server import DavServer
from fphost_driver import Host, Profile, events_of
from test_host_webs import read, write

PAGES = {"index.htm": b"<p>home</p>\r\n", "a.htm": b"<p>first</p>\r\n<p>second</p>\r\n",
         "news/b.htm": b"<p>news</p>\n", "news/old/c.htm": b"<p>old</p>\n"}


class PageCommands:
    """`open_web` opens the folder `self.web` as a web of one kind."""

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        for name, data in PAGES.items():
            write(os.path.join(self.web, name), data)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def file(self, name):
        return read(os.path.join(self.web, name))

    def click(self, *path):
        return self.host.ok("bars.click", bar="", path=list(path))

    def test_a_new_page_is_a_starter_page_in_the_webs_encoding(self):
        cases = [("utf-8", b"<p>caf\xc3\xa9</p>\r\n", "", "new.htm"),
                 ("windows-1252", b"<p>caf\xe9</p>\r\n", "news/old", "new.html")]
        for encoding, home, folder, name in cases:
            with self.subTest(encoding):
                write(os.path.join(self.web, "index.htm"), home)
                self.open_web()
                reply = self.host.ok("page.new", folder=folder, name=name)
                path = folder + "/" + name if folder else name
                self.assertEqual((reply["path"], reply["encoding"]), (path, encoding))
                self.assertEqual(self.status()[1:], ({"utf-8": "UTF-8"}.get(encoding, "Windows-1252"), "CRLF"))
                made = self.file(path)
                self.assertIn(b"charset=" + encoding.encode(), made)
                self.assertEqual(self.host.ok("page.text")["text"].encode(), made)
                self.assertIn({"path": path, "changed": False, "current": True}, self.host.ok("window.tabs")["tabs"])
                if folder:
                    self.host.ok("window.expand", path=folder)
                self.assertIn(path, self.folder_rows(), "the folder list shows it")
                self.host.ok("web.close")

    def test_new_page_and_save_as_refuse_what_is_not_a_new_name_inside_the_web(self):
        self.open_web()
        self.host.ok("page.open", path="a.htm")
        refused = [("", "a.htm", "The web already has a.htm."),
                   ("nowhere", "x.htm", "The web has no folder nowhere."),
                   ("", "../x.htm", "\"../x.htm\" is not the name of a page (such as page.htm)."),
                   ("", "notes.txt", "\"notes.txt\" is not the name of a page (such as page.htm).")]
        for folder, name, error in refused:
            with self.subTest(folder=folder, name=name):
                self.assertEqual(self.host.send("page.new", folder=folder, name=name)["error"], error)
        for path, error in [("index.htm", "The web already has index.htm."),
                            ("news", "The web already has news."),
                            ("../out.htm", "\"../out.htm\" is not a path below the web's root."),
                            ("/tmp/out.htm", "\"/tmp/out.htm\" is not a path below the web's root."),
                            ("news//x.htm", "\"news//x.htm\" is not a path below the web's root."),
                            ("gone/x.htm", "The web has no folder gone.")]:
            with self.subTest(path=path):
                self.assertEqual(self.host.send("page.saveAs", path=path)["error"], error)
        self.assertFalse(os.path.exists(os.path.join(self.profile.root, "out.htm")))
        self.assertEqual(self.host.ok("window.tabs")["tabs"], [{"path": "a.htm", "changed": False, "current": True}])

    def test_save_as_writes_the_edited_page_under_the_new_name_and_keeps_it_there(self):
        self.open_web()
        self.host.ok("page.open", path="a.htm")
        self.host.ok("page.select", start=0, end=3)
        self.click("&Edit", "Cu&t")
        self.assertEqual(self.host.ok("page.saveAs", path="news/copy.htm")["path"], "news/copy.htm")
        self.assertEqual(self.file("news/copy.htm"), PAGES["a.htm"][3:])
        self.assertEqual(self.file("a.htm"), PAGES["a.htm"], "the page it came from is left as it was")
        self.assertEqual(self.host.ok("window.tabs")["tabs"],
                         [{"path": "news/copy.htm", "changed": False, "current": True}])
        self.host.ok("page.select", start=0, end=0)
        self.click("&Edit", "&Paste")
        self.host.ok("page.save")
        self.assertEqual(self.file("news/copy.htm"), PAGES["a.htm"])
        self.host.ok("window.expand", path="news")
        self.assertIn("news/copy.htm", self.folder_rows())

        self.host.ok("filedialog.queue", path="copy2.htm")
        [asked] = events_of(self.click("&File", "Save &As..."), "filedialog")
        self.assertEqual((asked["filter"], asked["offered"]), ("Save As", ["news/copy.htm"]))
        self.assertEqual(self.file("copy2.htm"), PAGES["a.htm"])
        self.assertEqual(self.host.ok("host")["activePage"], "copy2.htm")

    def test_save_all_saves_every_changed_page(self):
        self.open_web()
        for path in ("a.htm", "news/b.htm", "index.htm"):
            self.host.ok("page.open", path=path)
            if path != "index.htm":
                self.host.ok("page.select", start=0, end=3)
                self.click("&Edit", "Cu&t")
        self.click("&File", "Save A&ll")
        self.assertEqual(self.file("a.htm"), PAGES["a.htm"][3:])
        self.assertEqual(self.file("news/b.htm"), PAGES["news/b.htm"][3:])
        self.assertEqual([t["changed"] for t in self.host.ok("window.tabs")["tabs"]], [False, False, False])

    def test_the_status_bar_shows_the_caret_the_encoding_and_the_line_ends(self):
        self.assertEqual(self.status(), ("", "", ""))
        self.open_web()
        write(os.path.join(self.web, "ansi.htm"), b"<p>caf\xe9</p>\n<p>x</p>\n")
        cases = [("a.htm", 17, ("Ln 2, Col 4", "UTF-8", "CRLF")),
                 ("ansi.htm", 6, ("Ln 1, Col 7", "Windows-1252", "LF"))]
        for path, caret, expected in cases:
            with self.subTest(path):
                self.host.ok("page.open", path=path)
                self.host.ok("page.select", start=caret, end=caret)
                self.assertEqual(self.status(), expected)
        self.host.ok("tab.select", path="a.htm")
        self.assertEqual(self.status(), cases[0][2], "the current tab's")

    def test_select_all_and_word_wrap(self):
        self.open_web()
        self.host.ok("page.open", path="a.htm")
        self.click("&Edit", "Select A&ll")
        selection = self.host.ok("page.selection")
        self.assertEqual((selection["start"], selection["end"]), (0, len(PAGES["a.htm"].decode())))
        for checked in (True, False):
            self.click("&View", "&Word Wrap")
            [view] = [m for m in self.host.ok("window.menus")["menus"] if m["caption"] == "&View"]
            [wrap] = [i for i in view["items"] if i["caption"] == "&Word Wrap"]
            self.assertEqual(wrap["checked"], checked)

    def folder_rows(self):
        return [row["path"] for row in self.host.ok("window.folders")["rows"]]

    def status(self):
        reply = self.host.ok("window.status")
        return reply["caret"], reply["encoding"], reply["lineEnds"]


class DiskWebPagesTest(PageCommands, unittest.TestCase):
    def open_web(self):
        self.host.ok("web.open", path=self.web)


class ServerWebPagesTest(PageCommands, unittest.TestCase):
    def open_web(self):
        if not hasattr(self, "server"):
            self.server = DavServer(self.web).start()
            self.addCleanup(self.server.stop)
        self.host.ok("web.open", url=self.server.url)


if __name__ == "__main__":
    unittest.main()
