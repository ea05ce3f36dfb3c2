"""The Design view in the real host: a click at a rendered character puts the caret at the bytes
that write it, a click on a picture or a control selects its source, and every edit made in the
view changes exactly the mapped bytes of the saved file and nothing else."""
import html
import os
import random
import re
import time
import unittest

from fphost_driver import DEMO_WEB, Host, Profile
from store_web import PAGE_TEXT, StoreWebCase, image_name_in
from test_snippet_dialogs import DIALOGS
from test_snippet_editing import REPLACES, add_to_cart, view_cart_image

IMAGE_NAME = "ViewCartImage12"
# The first element of a snippet that shows: a picture, a button, a text box.
SHOWN_ELEMENT = re.compile(r'<(?:input|img)\b(?![^>]*type="hidden")[^>]*>', re.I)
SHOWN_SELECTOR = "img, input:not([type=hidden i])"


class Page:
    """A page of the table: its bytes and encoding, and a click with where it must land: the caret
    just before `before` (its first occurrence), or the element `selects` selected."""

    def __init__(self, name, text, click, before=None, selects=None, encoding="utf-8"):
        self.name, self.text, self.click = name, text, click
        self.before, self.selects, self.encoding = before, selects, encoding

    def expected_selection(self):
        if self.before is not None:
            at = self.text.index(self.before)
            return at, at
        at = self.text.index(self.selects)
        return at, at + len(self.selects)


def text_click(text, offset, occurrence=1):
    return {"text": text, "occurrence": occurrence, "offset": offset}


def snippet_pages():
    pages = []
    for dialog in DIALOGS:
        for form, (_, _, snippet) in (("text", dialog.text_example), ("image", dialog.image_example)):
            snippet = snippet.replace("{N}", IMAGE_NAME)
            text = f"<html><body>\r\n<p>Before</p>\r\n{snippet}<p>After</p>\r\n</body></html>\r\n"
            shown = SHOWN_ELEMENT.search(snippet)
            if shown:
                pages.append(Page(f"{dialog.form} {form}", text, {"selector": SHOWN_SELECTOR},
                                  selects=shown.group(0)))
            else:
                link_text = re.search(r">([^<>]+)</a>", snippet).group(1)
                pages.append(Page(f"{dialog.form} {form}", text, text_click(link_text, 1),
                                  before=link_text[1:] + "</a>"))
    return pages


PAGES = [
    Page("nested inline tags", "<html><body><p>one <b>two <i>three</i> four</b> five</p></body></html>",
         text_click("three", 2), before="ree</i>"),
    Page("entities", "<html><body><p>Fish &amp; chips&nbsp;&copy; &lt;today&gt;</p></body></html>",
         text_click("chips", 6), before="&copy; &lt;"),
    Page("a comment", "<html><body><p>left<!-- <b>hidden</b> -->right</p></body></html>",
         text_click("right", 1), before="ight</p>"),
    Page("a script and a style",
         "<html><head><style>p { color: red }</style><script>var p = '<p>x</p>';</script></head>"
         "<body><p>styled text</p></body></html>", text_click("styled", 3), before="led text"),
    Page("a table with an implied tbody",
         "<html><body><table border=1><tr><td>alpha</td><td>beta</td></tr></table></body></html>",
         text_click("beta", 2), before="ta</td>"),
    Page("CR LF line ends", "<html>\r\n<body>\r\n<p>first line\r\nsecond line</p>\r\n</body>\r\n</html>\r\n",
         text_click("second", 0), before="second line"),
    Page("a Windows-1252 page", "<html><body><p>Caf\u00e9 cr\u00e8me \u00a3 3</p></body></html>",
         text_click("cr\u00e8me", 4), before="e \u00a3", encoding="cp1252"),
    Page("a malformed page", "<p>open <b>bold <i>both</b> italic</i> tail<p>next <div>block",
         text_click("italic", 3), before="lic</i>"),
    Page("offset 0 of the page's first text",
         "<html><body>\r\n<p>row 0 of the page</p>\r\n<p>row 1 of the page</p>\r\n</body></html>\r\n",
         text_click("row 0", 0), before="row 0 of"),
    Page("offset 0 of a later text",
         "<html><body>\r\n<p>row 0 of the page</p>\r\n<p>row 1 of the page</p>\r\n</body></html>\r\n",
         text_click("row 1", 0), before="row 1 of"),
    Page("offset 0 of a text right after a tag", "<html><body><p>plain <b>bold</b> tail</p></body></html>",
         text_click("bold", 0), before="bold</b>"),
    Page("offset 0 after an entity", "<html><body><p>Fish &amp;chips</p></body></html>",
         text_click("chips", 0), before="chips</p>"),
    Page("a picture", '<html><body><p>see <img src="x.gif" width="20" height="20"> here</p></body></html>',
         {"selector": "img"}, selects='<img src="x.gif" width="20" height="20">'),
    *snippet_pages(),
]

# Pages whose caret's block the view may or may not hold on its own layout while it is edited: the
# click, the keys then pressed (text typed, or a key's name) and whether the block is held. The caret
# is transparent so that its blinking does not differ between two grabs.
HELD_STYLE = "<style>body { caret-color: transparent; font: 16px sans-serif }</style>"
HELD_PAGES = [
    ("paragraphs", "<p>first paragraph</p><p>second paragraph</p><p>third paragraph</p>",
     text_click("second", 3), ["xyz"], True),
    ("a list", "<ul><li>one item</li><li>two item</li></ul><ol><li>first</li><li>second</li></ol>",
     text_click("two", 1), ["ab"], True),
    ("a line that wraps after typing", '<p style="width: 12em">short line</p><p>after it</p>',
     text_click("short", 5), [" and some more words"], True),
    ("a line that unwraps after erasing", '<p style="width: 8em">one two three four</p><p>after it</p>',
     text_click("four", 4), ["Backspace"] * 5, True),
    ("italic overhang", '<p style="font-size: 40px"><i>leaf ff</i></p><p>next</p>',
     text_click("leaf", 2), ["f"], True),
    ("a centred block", '<p style="width: 300px; margin: 0 auto; text-align: center">centred text</p>',
     text_click("centred", 3), ["abc"], True),
    ("margins collapsing with its siblings",
     '<p style="margin: 30px 0">before</p><div style="margin-top: 25px"><p style="margin: 20px 0">inner</p>'
     '</div><p style="margin: 40px 0">after</p>', text_click("inner", 2), ["q"], True),
    ("a block after a float",
     '<img src="x.gif" style="float: left; width: 60px; height: 40px">'
     "<p>beside the float and below it: words enough to wrap onto lines that pass the float's foot, "
     "and more of them, and more of them, and more of them, and more of them again.</p>",
     text_click("beside", 2), ["w"], False),
    ("a block beside a float from a style sheet",
     "<style>.side { float: right; width: 60px; height: 60px; background: #c00 }</style><div class=side></div>"
     "<p>beside the float and below it: words enough to wrap onto lines that pass the float's foot, "
     "and more of them, and more of them, and more of them, and more of them again.</p>",
     text_click("beside", 2), ["w"], False),
    ("a table cell", "<table border=1><tr><td>cell text</td><td>other</td></tr></table>",
     text_click("cell", 2), ["c"], False),
]
GRAB_TRIES = 40
GRAB_PAUSE_S = 0.1

TYPED = ["a", "Z", " ", "  ", "<", ">", "&", "\u00e9", "xy z"]
EDITS_PER_PAGE = 8


class DesignView(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        os.makedirs(self.web)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.web)
        self.pages = 0

    def show(self, page):
        self.pages += 1
        self.path = os.path.join(self.web, f"page{self.pages}.htm")
        with open(self.path, "wb") as f:
            f.write(page.text.encode(page.encoding))
        self.host.ok("page.open", path=os.path.basename(self.path))
        self.host.ok("view.set", view="design")

    def selection(self):
        reply = self.host.ok("page.selection")
        return reply["start"], reply["end"]

    def saved(self):
        self.host.ok("page.save")
        with open(self.path, "rb") as f:
            return f.read()

    def test_clicks_land_on_what_they_show(self):
        for page in PAGES:
            with self.subTest(page.name):
                self.show(page)
                self.host.ok("design.click", **page.click)
                self.assertEqual(self.selection(), page.expected_selection())

    def test_edits_change_exactly_the_mapped_bytes(self):
        chance = random.Random(21)
        for page in PAGES:
            with self.subTest(page.name):
                self.show(page)
                self.host.ok("design.click", **page.click)
                for _ in range(EDITS_PER_PAGE):
                    self.edit_once(page, chance)
                # The map followed the edits as a new reading of the page would map it.
                followed = self.click_at_middle()
                self.host.ok("view.set", view="normal")
                self.host.ok("view.set", view="design")
                self.assertEqual(self.click_at_middle(), followed)

    def test_a_page_larger_than_the_engine_takes_as_text_is_designed_too(self):
        rows = "".join(f"<p>Row {n} of the long page &amp; more.</p>\r\n" for n in range(50000))
        page = Page("a large page", f"<html><body>\r\n{rows}<p>The last row</p>\r\n</body></html>\r\n",
                    text_click("last", 2), before="st row")
        self.assertGreater(len(page.text), 1500000)
        self.show(page)
        self.host.ok("design.click", **page.click)
        self.assertEqual(self.selection(), page.expected_selection())
        self.host.ok("design.type", text="<")
        at = page.text.index(page.before)
        self.assertEqual(self.saved(), (page.text[:at] + "&lt;" + page.text[at:]).encode())

    def test_one_undo_history_for_the_source_and_the_design(self):
        page = PAGES[0]
        self.show(page)
        self.host.ok("design.click", **page.click)
        self.host.ok("design.type", text="ab")
        self.host.ok("view.set", view="split")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.host.ok("page.text")["text"], page.text)
        self.host.ok("view.set", view="design")
        self.host.ok("design.click", **page.click)
        self.assertEqual(self.selection(), page.expected_selection(), "the design shows the text undone")

    def test_the_tag_bar_names_the_elements_around_the_caret_and_selects_one_whole(self):
        page = PAGES[0]
        self.show(page)
        self.host.ok("design.click", **page.click)
        self.assertEqual(self.host.ok("design.tags")["tags"], ["html", "body", "p", "b", "i"])
        self.host.ok("design.tag", index=3)
        bold = "<b>two <i>three</i> four</b>"
        at = page.text.index(bold)
        self.assertEqual(self.selection(), (at, at + len(bold)))
        self.assertEqual(self.host.ok("design.tags")["tags"], ["html", "body", "p", "b"])
        self.assertFalse(self.host.send("design.tag", index=4)["ok"])

    def test_the_caret_keys_carry_typing_across_paragraphs(self):
        text = "<html><body>\r\n<p>first one</p>\r\n<p>second two</p>\r\n</body></html>\r\n"
        self.show(Page("two paragraphs", text, text_click("one", 3)))
        self.host.ok("design.click", text="one", offset=3)
        for keys, typed in [([], "A"), (["ArrowRight"], "B"), (["ArrowLeft", "ArrowLeft"], "C"), (["Home"], "D"),
                            (["Home", "ArrowDown"], "E"), (["End"], "F"), (["Home", "ArrowUp"], "G")]:
            for key in keys:
                self.host.ok("design.key", key=key)
            self.host.ok("design.type", text=typed)
        edited = "<html><body>\r\n<p>GDfirst oneAC</p>\r\n<p>EBsecond twoF</p>\r\n</body></html>\r\n"
        self.assertEqual(self.saved(), edited.encode())
        self.host.ok("design.click", text="EBsecond", offset=2)
        at = edited.index("second two")
        self.assertEqual(self.selection(), (at, at), "the design shows what was typed")

    def test_a_page_key_takes_the_caret_a_view_further(self):
        rows = "".join(f"<p>row {n}</p>\r\n" for n in range(300))
        text = f"<html><body>\r\n{rows}</body></html>\r\n"
        self.show(Page("many rows", text, text_click("row 0", 1)))
        self.host.ok("design.click", text="row 0", offset=1)
        self.host.ok("design.key", key="PageDown")
        self.host.ok("design.type", text="X")
        saved = self.saved().decode()
        landed = re.search(r"<p>rXow (\d+)</p>", saved)
        self.assertTrue(landed, saved[:200])
        self.assertEqual(saved.replace("X", "", 1), text)
        self.assertGreater(int(landed.group(1)), 5, "the caret went down by most of the view")

    def test_a_block_held_on_its_own_layout_renders_the_same(self):
        for name, body, click, keys, held in HELD_PAGES:
            with self.subTest(name):
                text = f"<html><head>{HELD_STYLE}</head><body>{body}</body></html>"
                self.show(Page(name, text, click))
                self.host.ok("design.click", **click)
                for key in keys:
                    if key == "Backspace":
                        self.host.ok("design.key", key=key)
                    else:
                        self.host.ok("design.type", text=key)
                with_hold = self.steady_grab("on")
                self.host.ok("design.hold", on=False)
                without = self.steady_grab("off")
                self.assertTrue(with_hold == without, f"{name}: the design differs with the block held")
                self.assertEqual(self.host.ok("design.hold", on=True)["value"], held)

    def steady_grab(self, tag):
        """The design view's pixels once two grabs in a row agree."""
        file = os.path.join(self.profile.root, f"grab-{tag}.png")
        last = None
        for _ in range(GRAB_TRIES):
            time.sleep(GRAB_PAUSE_S)
            self.host.ok("screenshot", file=file)
            with open(file, "rb") as f:
                grab = f.read()
            if grab == last:
                return grab
            last = grab
        self.fail("the design view did not settle")

    def click_at_middle(self):
        """Where a click at the middle of the page's body lands."""
        self.host.ok("design.click", selector="body")
        return self.selection()

    def edit_once(self, page, chance):
        before = self.saved()
        start, end = self.selection()
        text = before.decode(page.encoding)
        head, tail = text[:start].encode(page.encoding), text[end:].encode(page.encoding)
        kind = chance.choice(["type", "type", "Backspace", "Delete", "Enter"])
        if kind == "type":
            typed = chance.choice(TYPED)
            self.host.ok("design.type", text=typed)
            middle = self.between(self.saved(), head, tail)
            self.assertEqual(html.unescape(middle.decode(page.encoding)).replace("\u00a0", " "), typed,
                             f"typed {typed!r}")
        elif kind == "Enter":
            self.host.ok("design.key", key="Enter")
            self.assertEqual(self.between(self.saved(), head, tail), b"<br>")
        else:
            self.host.ok("design.key", key=kind)
            after = self.saved()
            if start != end:
                self.assertEqual(self.between(after, head, tail), b"")
                return
            self.assert_one_character_removed(before, after, len(head), page.encoding,
                                              forward=kind == "Delete")

    def between(self, after, head, tail):
        """What stands between the unchanged head and tail of the file: they must be kept whole."""
        self.assertTrue(after.startswith(head) and after.endswith(tail) and len(after) >= len(head) + len(tail),
                        after)
        return after[len(head):len(after) - len(tail)]

    def assert_one_character_removed(self, before, after, caret, encoding, forward):
        removed = len(before) - len(after)
        if removed == 0:
            return  # nothing to remove there: the file is unchanged
        prefix = 0
        while prefix < len(after) and before[prefix] == after[prefix]:
            prefix += 1
        # Where equal bytes make the removed piece ambiguous, it may lie anywhere in their run.
        for at in range(prefix, -1, -1):
            piece = before[at:at + removed]
            if before[:at] + before[at + removed:] != after:
                continue
            shown = html.unescape(piece.decode(encoding, errors="replace"))
            if (len(shown) == 1 or piece == b"\r\n") and (at >= caret if forward else at + removed <= caret):
                return
        self.fail(f"not one character {'after' if forward else 'before'} the caret removed: "
                  f"{before!r} -> {after!r}")


class AddinInTheDesignView(StoreWebCase, unittest.TestCase):
    """The add-in's snippets pasted where the author clicked in the design view, and read back from
    a click on them."""

    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")
        os.makedirs(os.path.join(self.web, "images"))
        for picture in ("cart.gif", "logo.gif"):
            with open(os.path.join(DEMO_WEB, "images", picture), "rb") as source, \
                    open(os.path.join(self.web, "images", picture), "wb") as target:
                target.write(source.read())
        self.open_web(self.web)
        self.host.ok("view.set", view="design")

    def selection(self):
        reply = self.host.ok("page.selection")
        return reply["start"], reply["end"]

    def insert(self, dialog, form, tick=0, **texts):
        self.open_dialog((dialog, form))
        self.tick(form, tick)
        self.type_into(form, **texts)
        self.assertEqual(self.messages(self.click(form, "Command4")), [])

    def test_snippets_go_where_the_author_clicked_and_show_there(self):
        self.host.ok("design.click", text="HERE", offset=2)
        self.insert("&Add To Cart", "frmAddToCart", Text1="A100")
        order = add_to_cart("A100")
        self.assertEqual(self.page_text(), PAGE_TEXT.replace("HERE", "HE" + order + "RE"))

        self.host.ok("design.click", selector="input[type=submit]")
        submit = '<input type="submit" name="order" value="Add To Cart">'
        at = self.page_text().index(submit)
        self.assertEqual(self.selection(), (at, at + len(submit)), "the button shows where it went")
        self.assertEqual(self.host.ok("design.tags")["tags"], ["html", "body", "form", "input"],
                         "a form closes the paragraph it is typed in")

        self.host.ok("design.click", text="RE", offset=0)
        self.insert("&View Cart", "frmViewCart", tick=1, Text2="images/cart.gif", Text3="images/logo.gif")
        text = self.page_text()
        head, tail = PAGE_TEXT.split("HERE")[0] + "HE" + order, "RE</p>\r\n</body>\r\n</html>\r\n"
        self.assertTrue(text.startswith(head) and text.endswith(tail), text)
        link = text[len(head):len(text) - len(tail)]
        name = image_name_in(self, link, "ViewCartImage")
        self.assertEqual(link, view_cart_image("demo123", "images/cart.gif", "images/logo.gif",
                                               name[len("ViewCartImage"):]))

        self.host.ok("design.click", selector=f"img[name={name}]")
        picture = f'<img src="images/cart.gif" name="{name}" border="0">'
        at = text.index(picture)
        self.assertEqual(self.selection(), (at, at + len(picture)))

    def test_a_click_in_a_rendered_snippet_opens_its_dialog_filled(self):
        self.host.ok("page.select", after="<p>")
        self.insert("&Add To Cart", "frmAddToCart", Text1="B200", Text2="Buy now")
        order = add_to_cart("B200").replace('value="Add To Cart"', 'value="Buy now"')
        self.host.ok("design.click", selector="input[type=submit]")
        self.open_dialog(("&Add To Cart", "frmAddToCart"))
        controls, _ = self.controls("frmAddToCart")
        self.assertEqual([controls["Text1"]["text"], controls["Text2"]["text"]], ["B200", "Buy now"])
        self.assertEqual(controls["Label9"]["caption"], REPLACES)
        at = self.page_text().index(order)
        self.assertEqual(self.selection(), (at, at + len(order)), "the whole snippet is selected")


if __name__ == "__main__":
    unittest.main()
