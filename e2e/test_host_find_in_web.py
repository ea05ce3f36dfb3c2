"""Find in Web and Replace All in the web, on a web on disk and on a server: the matches of each
kind of search, the confirmation, the open page changed in its editor, every other byte kept."""
import os
import unittest

from dav_server import DavServer
from fphost_driver import Host, Profile, events_of

# A UTF-8 page with CRLF line ends, a Windows-1252 page with bare LF, a style sheet, and files that
# are no text pages but hold the word too.
PAGES = {
    "index.htm": b"<p>Cart</p>\r\n<p>carts and a cart</p>\r\n",
    "shop/b.html": b"<p>caf\xe9 cart</p>\n<p>Caf\xe9</p>\n",
    "style.css": b"/* cart */\n",
    "images/cart.gif": b"GIF89a cart",
    "cart.bin": b"cart",
}

# The same lines with each kind of line end, and with them mixed: line 3 (4 in the mix) holds the word.
LINE_END_PAGES = {
    "crlf.htm": b"<p>a</p>\r\n\r\n<p>b cart</p>\r\n",
    "lf.htm": b"<p>a</p>\n\n<p>b cart</p>\n",
    "cr.htm": b"<p>a</p>\r\r<p>b cart</p>\r",
    "mix.htm": b"<p>a</p>\r\n\r<p>b</p>\n<p>c cart</p>\r",
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class FindInWebCase:
    """The web of PAGES and a host that has it open; results come in the web's order, each
    folder's subfolders before its files."""
    pages = PAGES

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.folder = os.path.join(self.profile.root, "web")
        for name, data in self.pages.items():
            write(os.path.join(self.folder, name), data)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.open_web()

    def open_web(self):
        self.host.ok("web.open", path=self.folder)

    def find(self, text, **options):
        return [(m["path"], m["line"], m["column"], m["text"]) for m in self.host.ok("web.find", text=text, **options)["matches"]]


class FindAndReplaceOnDisk(FindInWebCase, unittest.TestCase):
    def test_each_kind_of_search_finds_its_matches_in_text_pages_only(self):
        cases = [
            ("plain, any case", "cart", {}, [
                ("shop/b.html", 1, 9, "<p>caf\u00e9 cart</p>"), ("index.htm", 1, 4, "<p>Cart</p>"),
                ("index.htm", 2, 4, "<p>carts and a cart</p>"), ("index.htm", 2, 16, "<p>carts and a cart</p>"),
                ("style.css", 1, 4, "/* cart */")]),
            ("match case", "Cart", {"case": True}, [("index.htm", 1, 4, "<p>Cart</p>")]),
            ("whole words", "cart", {"word": True, "case": True}, [
                ("shop/b.html", 1, 9, "<p>caf\u00e9 cart</p>"), ("index.htm", 2, 16, "<p>carts and a cart</p>"),
                ("style.css", 1, 4, "/* cart */")]),
            ("a pattern in Windows-1252", "caf\u00e9\\b", {"regex": True}, [
                ("shop/b.html", 1, 4, "<p>caf\u00e9 cart</p>"), ("shop/b.html", 2, 4, "<p>Caf\u00e9</p>")]),
        ]
        for name, text, options, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.find(text, **options), expected)

    def test_a_pattern_that_does_not_compile_is_refused(self):
        reply = self.host.send("web.find", text="(cart", regex=True)
        self.assertFalse(reply["ok"])
        self.assertIn("The regular expression (cart is not valid", reply["error"])

    def test_replace_all_asks_then_changes_the_open_pages_in_their_editors_and_rewrites_the_others(self):
        self.host.ok("page.open", path="shop/b.html")
        self.host.ok("page.open", path="index.htm")
        self.host.ok("msgbox.queue", button="yes")
        reply = self.host.ok("web.replace", text="cart", word=True, **{"with": "basket \u20ac"})
        self.assertEqual((reply["pages"], reply["count"]), (["shop/b.html", "index.htm", "style.css"], 4))
        [box] = events_of(reply, "msgbox")
        self.assertIn("Replace 4 matches of \"cart\" with \"basket \u20ac\" in 3 pages?", box["text"])
        for page in ("index.htm", "shop/b.html", "style.css"):
            self.assertIn("\n" + page, box["text"])
        self.assertEqual(box["answer"], "yes")
        # The open pages changed in their editors, each as one undoable edit, and not on disk.
        self.assertEqual(sorted((t["path"], t["changed"]) for t in self.host.ok("window.tabs")["tabs"]),
                         [("index.htm", True), ("shop/b.html", True)])
        self.assertEqual(self.host.ok("page.text")["text"], "<p>basket \u20ac</p>\r\n<p>carts and a basket \u20ac</p>\r\n")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.host.ok("page.text")["text"], PAGES["index.htm"].decode())
        self.host.ok("tab.select", path="shop/b.html")
        self.assertEqual(self.host.ok("page.text")["text"], "<p>caf\u00e9 basket \u20ac</p>\n<p>Caf\u00e9</p>\n")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.host.ok("page.text")["text"], PAGES["shop/b.html"].decode("cp1252"))
        for name in ("index.htm", "shop/b.html", "images/cart.gif", "cart.bin"):
            self.assertEqual(read(os.path.join(self.folder, name)), PAGES[name])
        # A closed page, byte for byte but the matches, in its own encoding and line ends.
        self.assertEqual(read(os.path.join(self.folder, "style.css")), "/* basket \u20ac */\n".encode())

    def test_a_closed_windows_1252_page_is_rewritten_in_its_encoding(self):
        self.host.ok("msgbox.queue", button="yes")
        self.host.ok("web.replace", text="caf\u00e9", **{"with": "\u20ac"})
        self.assertEqual(read(os.path.join(self.folder, "shop/b.html")), b"<p>\x80 cart</p>\n<p>\x80</p>\n")

    def test_replace_all_answered_no_changes_nothing(self):
        self.host.ok("msgbox.queue", button="no")
        reply = self.host.ok("web.replace", text="cart", **{"with": "x"})
        self.assertEqual((reply["pages"], reply["count"]), ([], 0))
        self.assertEqual(len(events_of(reply, "msgbox")), 1)
        for name, data in PAGES.items():
            self.assertEqual(read(os.path.join(self.folder, name)), data)

    def test_a_double_click_on_a_result_opens_the_page_at_the_match(self):
        self.host.ok("bars.click", bar="", path=["&Edit", "Find in &Web..."])
        self.host.ok("form.set", form="frmFindInWeb", control="FindWhat", text="cart")
        self.host.ok("form.set", form="frmFindInWeb", control="WholeWord", value=1)
        self.host.ok("form.click", form="frmFindInWeb", control="Find")
        form = self.host.ok("form.get", form="frmFindInWeb")
        [results] = [c for c in form["controls"] if c["name"] == "Results"]
        self.assertEqual([(n["text"], [c["text"] for c in n["children"]]) for n in results["nodes"]],
                         [("shop/b.html", ["1:9"]), ("index.htm", ["1:4", "2:16"]), ("style.css", ["1:4"])])
        self.host.ok("tree.select", form="frmFindInWeb", control="Results", path="index.htm\\2:16", double=True)
        self.assertEqual(self.host.ok("host")["activePage"], "index.htm")
        selection = self.host.ok("page.selection")
        self.assertEqual((selection["start"], selection["end"]), (28, 32))


class LineEndsOfEveryKind(FindInWebCase, unittest.TestCase):
    pages = LINE_END_PAGES

    def test_lines_end_at_crlf_lf_and_a_lone_cr_and_a_double_click_goes_to_the_match(self):
        self.assertEqual(sorted(self.find("cart")), [
            ("cr.htm", 3, 6, "<p>b cart</p>"), ("crlf.htm", 3, 6, "<p>b cart</p>"),
            ("lf.htm", 3, 6, "<p>b cart</p>"), ("mix.htm", 4, 6, "<p>c cart</p>")])
        self.host.ok("bars.click", bar="", path=["&Edit", "Find in &Web..."])
        self.host.ok("form.set", form="frmFindInWeb", control="FindWhat", text="cart")
        self.host.ok("form.click", form="frmFindInWeb", control="Find")
        for node, start in [("cr.htm\\3:6", 15), ("crlf.htm\\3:6", 17), ("mix.htm\\4:6", 25)]:
            with self.subTest(node):
                self.host.ok("tree.select", form="frmFindInWeb", control="Results", path=node, double=True)
                selection = self.host.ok("page.selection")
                self.assertEqual((selection["start"], selection["end"]), (start, start + 4))


class FindAndReplaceOnAServer(FindInWebCase, unittest.TestCase):
    def open_web(self):
        self.server = DavServer(self.folder).start()
        self.addCleanup(self.server.stop)
        self.host.ok("web.open", url=self.server.url)

    def test_a_server_web_is_searched_and_rewritten_over_webdav(self):
        self.assertEqual([m[:2] for m in self.find("cart", word=True)],
                         [("shop/b.html", 1), ("index.htm", 1), ("index.htm", 2), ("style.css", 1)])
        self.host.ok("msgbox.queue", button="yes")
        reply = self.host.ok("web.replace", text="caf\u00e9", **{"with": "th\u00e9"})
        self.assertEqual((reply["pages"], reply["count"]), (["shop/b.html"], 2))
        self.assertEqual(read(os.path.join(self.folder, "shop/b.html")), b"<p>th\xe9 cart</p>\n<p>th\xe9</p>\n")
        self.assertEqual(read(os.path.join(self.folder, "images/cart.gif")), PAGES["images/cart.gif"])


if __name__ == "__main__":
    unittest.main()
