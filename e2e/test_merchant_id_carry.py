"""A new merchant ID written by Store Properties is carried into the snippets of every page of
the web: asked once, open pages changed through the editor (the caret and the view kept where the
author had them), closed pages in their files (on a server through the server), a page that cannot be
written named at the end, what was changed told in the status bar; No changes nothing."""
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
CARRIED_BUT_ONE = ("The merchant ID was changed in 4 snippets in 2 pages; 1 page is saved, and index.htm is changed"
                   " in the editor and not saved yet.")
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
        self.assertEqual(self.host.ok("window.status")["text"], CARRIED_BUT_ONE, "told what was changed, and where")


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


class CarryUnderAnotherTab(CarryCase):
    """A page changed in a tab that is not the current one is carried in its file; saving the tab
    after that writes nothing over the carried file."""

    def setUp(self):
        self.make_web("shop", {"index.htm": open_page("demo123").encode("utf-8"), "other.htm": b"<p>other</p>\r\n"})
        self.start_host(path=self.folder)
        self.host.ok("page.open", path="other.htm")

    def test_the_tab_saved_after_the_carry_does_not_undo_it(self):
        self.update_merchant_id("shop42")
        carried = open_page("shop42").encode("utf-8")
        self.assertEqual(read(self.path("index.htm")), carried)
        self.host.ok("tab.select", path="index.htm")
        reply = self.host.send("page.save")
        self.assertFalse(reply["ok"])
        self.assertIn("was changed on disk since it was opened", reply["error"])
        self.assertEqual(read(self.path("index.htm")), carried)
        self.assertEqual(self.host.ok("page.text")["text"], EDITED, "the edit stays in the editor")


def page_of(body):
    return ("<html>\r\n<body>\r\n<p></p>\r\n" + body + "</body>\r\n</html>\r\n").encode("utf-8")


class CarryTells(CarryCase):
    """The question and the status bar count in English and say where the change is."""

    def carry(self, pages):
        self.make_web("shop", pages)
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.folder)
        self.host.ok("page.open", path="index.htm")
        boxes = events_of(self.update_merchant_id("shop42"), "msgbox")
        return [b["text"] for b in boxes], self.host.ok("window.status")["text"]

    def test_the_question_and_the_status_count_what_is_changed_where(self):
        one = view_cart("demo123")
        asked = "{} in {} still {} the merchant ID demo123. Change {} to shop42?"
        changed = "The merchant ID was changed in {} in {}; {}"
        in_editor = "index.htm is changed in the editor and not saved yet."
        cases = [
            ("one snippet in the open page", {"index.htm": page_of(one)},
             asked.format("1 snippet", "1 page", "uses", "it"), changed.format("1 snippet", "1 page", in_editor)),
            ("three in the open page", {"index.htm": page_of(one + add_to_cart("demo123", "A1") + one)},
             asked.format("3 snippets", "1 page", "use", "them"), changed.format("3 snippets", "1 page", in_editor)),
            ("one in a closed page", {"index.htm": page_of(""), "news/a.htm": page_of(one)},
             asked.format("1 snippet", "1 page", "uses", "it"),
             changed.format("1 snippet", "1 page", "the page is saved.")),
            ("two closed pages", {"index.htm": page_of(""), "a.htm": page_of(one), "b.htm": page_of(one)},
             asked.format("2 snippets", "2 pages", "use", "them"),
             changed.format("2 snippets", "2 pages", "the pages are saved.")),
            ("the open page and a closed one", {"index.htm": page_of(one), "a.htm": page_of(one + one)},
             asked.format("3 snippets", "2 pages", "use", "them"),
             changed.format("3 snippets", "2 pages", "1 page is saved, and " + in_editor)),
        ]
        for what, pages, question, status in cases:
            with self.subTest(what):
                self.assertEqual(self.carry(pages), ([question], status))


class CaretAfterCarry(CarryCase):
    """The open page's caret and selection stay in the text around the changed snippets."""

    def setUp(self):
        self.make_web("shop", {"index.htm": open_page("demo123").encode("utf-8")})
        self.start_host(path=self.folder)

    def selection(self):
        reply = self.host.ok("page.selection")
        return reply["start"], reply["end"]

    def test_a_caret_before_inside_or_after_the_changed_snippets_keeps_its_place(self):
        before, after = EDITED, EDITED.replace("demo123", "shop42")
        at = lambda text, marker, offset=0: (text.index(marker) + offset,) * 2
        cases = [
            ("before the snippets", at(before, "<p></p>", 3), at(after, "<p></p>", 3)),
            ("inside the first ID: after the new one", at(before, "demo123", 4), at(after, "shop42", 6)),
            ("in the link's text after the ID", at(before, "View Cart</a>", 5), at(after, "View Cart</a>", 5)),
            ("between the changed snippets", at(before, "<form"), at(after, "<form")),
            ("after both", at(before, "</body>"), at(after, "</body>")),
            ("a selection over both", (before.index("<a href"), before.index("</body>")),
             (after.index("<a href"), after.index("</body>"))),
        ]
        for what, selected, expected in cases:
            with self.subTest(what):
                self.host.ok("page.select", start=selected[0], end=selected[1])
                self.update_merchant_id("shop42")
                self.assertEqual(self.host.ok("page.text")["text"], after)
                self.assertEqual(self.selection(), expected)
                self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
                self.assertEqual(events_of(self.update_merchant_id("demo123"), "msgbox"), [],
                                 "back to the ID the page holds again: nothing to carry")

    def test_the_next_add_to_cart_lands_at_the_caret_inside_the_page(self):
        caret = EDITED.index("<p></p>") + 3
        self.host.ok("page.select", start=caret, end=caret)
        self.update_merchant_id("shop42")
        self.host.ok("bars.click", bar="", path=[MENU, "&Add To Cart"])
        self.host.ok("form.set", form="frmAddToCart", control="Text1", text="B200")
        self.host.ok("form.click", form="frmAddToCart", control="Command4")
        carried = EDITED.replace("demo123", "shop42")
        self.assertEqual(self.host.ok("page.text")["text"],
                         carried[:caret] + add_to_cart("shop42", "B200") + carried[caret:])


class ViewAfterCarry(CarryCase):
    """A long page scrolled down to the caret stays scrolled where it was."""

    def test_the_view_stays_on_the_lines_the_author_was_looking_at(self):
        filler = "".join(f"<p>line {n}</p>\r\n" for n in range(150))
        self.make_web("shop", {"index.htm": page_of(view_cart("demo123") + filler + add_to_cart("demo123", "A100")
                                                    + filler)})
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.folder)
        self.host.ok("page.open", path="index.htm")
        self.host.ok("page.select", after="<p>line 120</p>")
        before = self.host.ok("page.selection")
        self.assertGreater(before["firstLine"], 0, "the view is scrolled down to the caret")
        self.update_merchant_id("shop42")
        after = self.host.ok("page.selection")
        self.assertEqual(after["firstLine"], before["firstLine"])
        self.assertEqual((after["start"], after["end"]), (before["start"] - 1, before["end"] - 1),
                         "the caret after a changed snippet moves by the shorter ID")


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
