"""A new merchant ID written by Store Properties is carried into the snippets of every page of
the web: asked once, open pages changed through the editor, closed pages in their files (on a
server through the server), a page that cannot be written named at the end; No changes nothing."""
import os
import subprocess
import unittest

from dav_server import DavServer
from fphost_driver import TOLVARIFP, Host, Profile, events_of
from test_host_webs import WEB_TOO_LARGE, read, write
from tolvari_names import APP, MENU, PROPERTIES_FILE

BASE = "https://store.example.test"
STORE_PROPS = [MENU, "&Store Properties"]
QUESTION = "5 snippets in 3 pages still use the merchant ID demo123. Change them to shop42?"
NOT_CHANGED = "The merchant ID could not be changed in these pages:"
NOT_LOOKED = "The merchant ID was not changed in the web's pages:"
MAX_WALK_FOLDERS = 10_000


def view_cart(merchant, text="View Cart"):
    return f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-m{merchant}+-t">{text}</a>\r\n'


def add_to_cart(merchant, code):
    return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
            f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
            f'<input type="hidden" name="{code}" value="1">\r\n'
            '<input type="submit" name="order" value="Add To Cart">\r\n'
            "</form>\r\n")


def search_image(merchant):
    return (f'<a href="{BASE}/dwos-bin/gen-srch.pl?{merchant}" '
            "onmouseout = \"SearchImage58.src='images/find.gif';\">\r\n"
            '<img src="images/find.gif" name="SearchImage58" border="0">\r\n'
            "</a>\r\n")


def quick_form(merchant, button):
    return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
            f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
            '<input type="hidden" name="func" value="frontend">\r\n'
            f'<input type="Submit" name="Config" value="{button}">\r\n'
            "</form>\r\n")


def open_page(merchant):
    return ("<html>\r\n<body>\r\n<p>EDIT HERE</p>\r\n" + view_cart(merchant) + add_to_cart(merchant, "A100")
            + view_cart("other") + "</body>\r\n</html>\r\n")


def closed_page(merchant):
    # Windows-1252 with LF line ends outside the snippets, and a link text in Windows-1252.
    return ("<html>\n<p>Caf\xe9</p>\n" + quick_form(merchant, "Bestellen") + view_cart(merchant, "Caf\xe9")
            + "</html>\n").encode("cp1252")


def locked_page(merchant):
    return ("<p>Find</p>\r\n" + search_image(merchant)).encode("utf-8")


EDITED = open_page("demo123").replace("EDIT HERE", "")


class CarryCase(unittest.TestCase):
    """A profile with the add-in, a web folder of store pages, and a host with the web open and an
    unsaved edit on its open page: "EDIT HERE" cut."""

    def make_web(self, folder, pages):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.folder = os.path.join(self.profile.root, folder)
        self.pages = pages
        write(self.path(PROPERTIES_FILE), b"demo123\r\n\r\nNONE\r\nTab\r\n")
        for name, data in pages.items():
            write(self.path(name), data)

    def start_host(self, **web):
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", **web)
        self.host.ok("page.open", path="index.htm")
        start = open_page("demo123").index("EDIT HERE")
        self.host.ok("page.select", start=start, end=start + len("EDIT HERE"))
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])

    def path(self, name):
        return os.path.join(self.folder, name)

    def update_merchant_id(self, merchant):
        self.host.ok("bars.click", bar="", path=STORE_PROPS)
        self.host.ok("form.set", form="frmSetup", control="Text1", text=merchant)
        return self.host.ok("form.click", form="frmSetup", control="Command9")

    def assert_carried_but_into(self, unwritable):
        """Yes to the one question: every page changed but `unwritable`, which is named at the end."""
        boxes = events_of(self.update_merchant_id("shop42"), "msgbox")
        self.assertEqual([(b["text"], b["buttons"], b["title"]) for b in boxes[:1]],
                         [(QUESTION, "yesno", APP)], "asked once")
        self.assertEqual(len(boxes), 2)
        self.assertEqual((boxes[1]["icon"], boxes[1]["buttons"], boxes[1]["title"]), ("critical", "ok", APP))
        self.assertTrue(boxes[1]["text"].startswith(NOT_CHANGED + "\r\n" + unwritable + ": "), boxes[1]["text"])
        self.assertEqual(self.host.ok("page.text")["text"], EDITED.replace("demo123", "shop42"),
                         "the open page changed in the editor, its unsaved edit kept")
        self.assertEqual(read(self.path("index.htm")), self.pages["index.htm"], "and not saved")
        self.assertEqual(read(self.path("news/Closed.HTML")), closed_page("shop42"))
        self.assertEqual(read(self.path(unwritable)), self.pages[unwritable])


class MerchantIdCarry(CarryCase):
    def setUp(self):
        self.make_web("shop", {
            "index.htm": open_page("demo123").encode("utf-8"),
            "news/Closed.HTML": closed_page("demo123"),
            "locked.htm": locked_page("demo123"),
            "plain.htm": b"<p>no snippet</p>\n",
            "notes.txt": view_cart("demo123").encode("utf-8"),
        })
        self.lock(self.path("locked.htm"))
        self.start_host(path=self.folder)

    def lock(self, path):
        """Makes the page immutable: its file cannot be replaced, not even by root."""
        if subprocess.run(["chattr", "+i", path], capture_output=True).returncode != 0:
            self.skipTest("the file system cannot make a file immutable")
        self.addCleanup(subprocess.run, ["chattr", "-i", path], capture_output=True)

    def test_yes_changes_every_snippet_and_names_the_page_it_cannot_write(self):
        self.assert_carried_but_into("locked.htm")
        for name in ("plain.htm", "notes.txt"):
            self.assertEqual(read(self.path(name)), self.pages[name], name)
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(["index.htm", "news", "locked.htm", "plain.htm",
                                                                  "notes.txt", PROPERTIES_FILE]),
                         "no temporary file left behind")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.host.ok("page.text")["text"], EDITED, "one undo takes the change back")

    def test_no_leaves_every_page_as_it_was(self):
        self.host.ok("msgbox.queue", button="no")
        reply = self.update_merchant_id("shop42")
        self.assertEqual([(b["text"], b["answer"]) for b in events_of(reply, "msgbox")], [(QUESTION, "no")])
        self.assertEqual(self.host.ok("page.text")["text"], EDITED)
        for name, data in self.pages.items():
            self.assertEqual(read(self.path(name)), data, name)
        self.assertEqual(self.host.ok("settings.get", app=APP, section="file://" + self.folder,
                                      key="strUserName")["value"], "shop42", "the new ID is written all the same")

    def test_the_same_id_or_one_no_snippet_uses_asks_nothing(self):
        for merchant in ("demo123", " demo123 "):
            with self.subTest(merchant):
                self.assertEqual(events_of(self.update_merchant_id(merchant), "msgbox"), [])
        self.host.ok("msgbox.queue", button="no")
        self.assertEqual([b["text"] for b in events_of(self.update_merchant_id("shop42"), "msgbox")], [QUESTION])
        self.assertEqual(events_of(self.update_merchant_id("shop43"), "msgbox"), [], "no snippet carries shop42")

class MerchantIdCarryOnAServer(CarryCase):
    """The same on a web served over WebDAV, whose server refuses to write one folder."""

    def setUp(self):
        self.make_web("served", {"index.htm": open_page("demo123").encode("utf-8"),
                                 "news/Closed.HTML": closed_page("demo123"),
                                 "kept/locked.htm": locked_page("demo123")})
        self.server = DavServer(self.folder, prefix="shop").start()
        self.addCleanup(self.server.stop)
        # The server may read the folder kept/ but not write into it.
        kept = self.path("kept")
        if os.geteuid() == 0:
            os.chown(kept, 0, 0)
        os.chmod(kept, 0o555)
        self.addCleanup(os.chmod, kept, 0o755)
        self.start_host(url=self.server.url)

    def test_yes_writes_closed_pages_by_the_server_and_names_the_one_it_refuses(self):
        self.assert_carried_but_into("kept/locked.htm")

class TooLargeWeb(CarryCase):
    def test_a_web_too_large_to_list_whole_is_told_and_no_page_changed(self):
        self.make_web("shop", {"index.htm": open_page("demo123").encode("utf-8"),
                               "news/Closed.HTML": closed_page("demo123")})
        for number in range(MAX_WALK_FOLDERS + 1):
            os.makedirs(self.path(f"many/d{number:05}"))
        self.start_host(path=self.folder)
        boxes = events_of(self.update_merchant_id("shop42"), "msgbox")
        self.assertEqual([(b["text"], b["icon"], b["title"]) for b in boxes],
                         [(NOT_LOOKED + "\r\n" + WEB_TOO_LARGE, "critical", APP)])
        self.assertEqual(self.host.ok("page.text")["text"], EDITED)
        self.assertEqual(read(self.path("news/Closed.HTML")), closed_page("demo123"))


if __name__ == "__main__":
    unittest.main()
