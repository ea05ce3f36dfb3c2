"""The store's rows in the web's check, through the host's automation: a snippet of another merchant
ID (with its fix), an Add To Cart snippet whose product the item file lacks (read with the web's
cleaning), a picture of an image snippet that the web lacks, store code that reads as no snippet; a
web without an item file says so in one row; a clean page has no store row."""
import os
import unittest

from fphost_driver import TOLVARIFP, Host, Profile
from test_host_webs import read, write
from tolvari_names import APP, PROPERTIES_FILE

BASE = "https://store.example.test"
ERROR, WARNING = "error", "warning"
OTHER_ID = 'The snippet carries the merchant ID "demo9", not the web\'s merchant ID "shop42".'
UNKNOWN_CODE = 'The product code "Code" is not in the web\'s item file.'
MISSING_ROLL_OVER = 'The roll-over picture "images/over.gif" of the snippet is not in the web.'
DAMAGED = ("This text addresses the store service but is not a snippet its dialog can read: it was edited "
           "by hand or is damaged, so its dialog cannot fill it in again.")
NO_ITEM_FILE = "The web has no item file: the product codes of its Add To Cart snippets are not checked."
FIX = "Use the web's merchant ID"
SOURCE = "Tolvari E-Commerce Add-In"


def view_cart(merchant):
    return f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-m{merchant}+-t">View Cart</a>\r\n'


def add_to_cart(code, merchant="shop42"):
    return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
            f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
            f'<input type="hidden" name="{code}" value="1">\r\n'
            '<input type="submit" name="order" value="Add To Cart">\r\n'
            "</form>\r\n")


def search_image(roll_over):
    return (f'<a href="{BASE}/dwos-bin/gen-srch.pl?shop42" '
            f"onmouseover = \"SearchImage58.src='{roll_over}';\" "
            "onmouseout = \"SearchImage58.src='images/find.gif';\">\r\n"
            '<img src="images/find.gif" name="SearchImage58" border="0">\r\n'
            "</a>\r\n")


def page_of(*snippets):
    return "<html>\r\n<body>\r\n<p>Shoes</p>\r\n" + "".join(snippets) + "</body>\r\n</html>\r\n"


# The same form with one attribute added by hand: no dialog reads it.
HAND_EDITED = add_to_cart("A1").replace('<form method', '<form class="buy" method')

PAGES = {
    "index.htm": page_of(view_cart("shop42"), add_to_cart("A1"), search_image("images/find.gif")),
    "other.htm": page_of(view_cart("demo9"), add_to_cart("Code")),
    "shop/pictures.htm": page_of(search_image("images/over.gif").replace("images/find.gif", "../images/find.gif")),
    "edited.htm": page_of(HAND_EDITED),
}


class StoreRowsCase(unittest.TestCase):
    def make_web(self, pages, items=None):
        """A web of these pages whose properties name the item file `items` holds (none when None)."""
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.folder = os.path.join(self.profile.root, "shop")
        item_file = "NONE"
        if items is not None:
            item_file = os.path.join(self.profile.root, "items.csv")
            write(item_file, items)
        write(os.path.join(self.folder, PROPERTIES_FILE), f"shop42\r\n\r\n{item_file}\r\nComma\r\n".encode("cp1252"))
        write(os.path.join(self.folder, "images/find.gif"), b"GIF89a")
        for name, text in pages.items():
            write(os.path.join(self.folder, name), text.encode("utf-8"))
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)
        self.url = self.host.ok("web.open", path=self.folder)["url"]

    def store_rows(self):
        return [row for row in self.host.ok("web.check")["rows"] if row["source"] != "host"]


class StoreRows(StoreRowsCase):
    """The item file's header line and quotes go as the web's cleaning says: "Code" is no product."""

    def setUp(self):
        self.make_web(PAGES, b'Code,Name\r\n"A1",Shoe\r\n')
        for key in ("RemoveHeaders", "RemoveQuotes"):
            self.host.ok("settings.set", app=APP, section=self.url, key=key, value="1")

    def test_each_kind_of_row_names_its_page_and_place(self):
        def place(page, text):
            start = PAGES[page].index(text)
            return page, start, len(text)

        other = PAGES["other.htm"]
        expected = sorted([
            (*place("other.htm", view_cart("demo9")), ERROR, OTHER_ID),
            (*place("other.htm", add_to_cart("Code")), ERROR, UNKNOWN_CODE),
            (*place("shop/pictures.htm", PAGES["shop/pictures.htm"][PAGES["shop/pictures.htm"].index("<a"):]
                    [:-len("</body>\r\n</html>\r\n")]), ERROR, MISSING_ROLL_OVER),
            (*place("edited.htm", HAND_EDITED[:-2]), WARNING, DAMAGED),
        ])
        rows = self.store_rows()
        self.assertEqual(sorted((r["page"], r["start"], r["length"], r["severity"], r["text"]) for r in rows),
                         expected)
        self.assertEqual({r["source"] for r in rows}, {SOURCE})
        self.assertEqual([r["fix"] for r in rows if r["text"] == OTHER_ID], [FIX])
        line = next(r["line"] for r in rows if r["text"] == OTHER_ID)
        self.assertEqual(line, other[:other.index(view_cart("demo9"))].count("\r\n") + 1)

    def test_the_fix_changes_only_the_merchant_id_of_its_page(self):
        rows = self.host.ok("web.check")["rows"]
        index = next(i for i, r in enumerate(rows) if r["text"] == OTHER_ID)
        rebuilt = self.host.ok("report.fix", row=index)["rows"]
        self.assertEqual(read(os.path.join(self.folder, "other.htm")),
                         PAGES["other.htm"].replace("demo9", "shop42").encode("utf-8"))
        self.assertNotIn(OTHER_ID, [r["text"] for r in rebuilt])
        self.assertIn(UNKNOWN_CODE, [r["text"] for r in rebuilt], "the other rows stay")

    def test_the_fix_of_a_page_changed_in_a_tab_behind_is_made_in_its_editor(self):
        self.host.ok("page.open", path="other.htm")
        self.host.ok("view.set", view="design")
        self.host.ok("design.click", text="Shoes", offset=0)
        self.host.ok("design.type", text="Red ")
        self.host.ok("view.set", view="normal")
        edited = self.host.ok("page.text")["text"]
        self.assertEqual(edited, PAGES["other.htm"].replace("<p>Shoes", "<p>Red Shoes"))
        self.host.ok("page.open", path="index.htm")
        rows = self.host.ok("web.check")["rows"]
        self.host.ok("report.fix", row=next(i for i, r in enumerate(rows) if r["text"] == OTHER_ID))
        self.assertEqual(read(os.path.join(self.folder, "other.htm")), PAGES["other.htm"].encode("utf-8"),
                         "nothing is written under the editor")
        self.host.ok("tab.select", path="other.htm")
        self.assertEqual(self.host.ok("page.text")["text"], edited.replace("demo9", "shop42"))
        self.assertIn({"path": "other.htm", "changed": True, "current": True}, self.host.ok("window.tabs")["tabs"])


class StoreRowsWithoutItemFile(StoreRowsCase):
    def test_one_row_says_the_web_has_no_item_file(self):
        self.make_web({"a.htm": page_of(add_to_cart("A1")), "b.htm": page_of(add_to_cart("B2"))})
        rows = self.store_rows()
        self.assertEqual([(r["page"], r["severity"], r["text"]) for r in rows], [("a.htm", WARNING, NO_ITEM_FILE)])


if __name__ == "__main__":
    unittest.main()
