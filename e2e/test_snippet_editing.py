"""Editing a snippet already on the page: a dialog opened on a selection that is exactly one of
its snippets shows that snippet's values and OK replaces it as one edit; any other selection
changes nothing."""
import os
import unittest

from fphost_driver import find_control
from store_web import BASE, PAGE, PAGE_TEXT, StoreWebCase
from tolvari_names import APP

REPLACES = "OK will replace the selected snippet."


def add_to_cart(code, merchant="demo123"):
    return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
            f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
            f'<input type="hidden" name="{code}" value="1">\r\n'
            '<input type="submit" name="order" value="Add To Cart">\r\n'
            "</form>\r\n")


def view_cart_image(merchant, image, roll_over, number):
    name = f"ViewCartImage{number}"
    return (f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-m{merchant}+-t" '
            f"onmouseover= \"{name}.src='{roll_over}';\" onmouseout= \"{name}.src='{image}';\">\r\n"
            f'<img src="{image}" name="{name}" border="0">\r\n'
            "</a>\r\n")


def quick_form(button, merchant="demo123"):
    return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
            f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
            '<input type="hidden" name="func" value="frontend">\r\n'
            f'<input type="Submit" name="Config" value="{button}">\r\n'
            "</form>\r\n")


class SnippetEditing(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")

    def page_with(self, snippet):
        """The test page holding the snippet where the caret was, opened, the snippet selected."""
        with open(os.path.join(self.web, PAGE), "wb") as f:
            f.write(PAGE_TEXT.replace("<p>", "<p>" + snippet).encode("cp1252"))
        self.url = self.open_web(self.web)
        self.select(snippet)

    def select(self, text):
        start = self.page_text().index(text)
        self.host.ok("page.select", start=start, end=start + len(text))

    def note(self, form):
        label = find_control(self.host.ok("form.get", form=form), "Label9")
        return label["caption"] if label["visible"] else None

    def field_texts(self, form, *names):
        controls, _ = self.controls(form)
        return [controls[n]["text"] if "text" in controls[n] else controls[n]["value"] for n in names]

    def ok_replaces(self, form, before, after, **texts):
        self.type_into(form, **texts)
        self.assertEqual(self.messages(self.click(form, "Command4")), [])
        self.assertEqual(self.page_text(), PAGE_TEXT.replace("<p>", "<p>" + after), "one snippet, the new one")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.page_text(), PAGE_TEXT.replace("<p>", "<p>" + before), "one undo brings the old back")

    def test_add_to_cart_shows_the_selected_snippet_and_ok_replaces_it(self):
        # Inserted by the dialog itself, then selected.
        self.open_web(self.web)
        self.open_dialog(("&Add To Cart", "frmAddToCart"))
        self.type_into("frmAddToCart", Text1="A100")
        self.click("frmAddToCart", "Command4")
        self.select(add_to_cart("A100"))
        self.open_dialog(("&Add To Cart", "frmAddToCart"))
        self.assertEqual(self.field_texts("frmAddToCart", "Text1", "Text2", "Check1"), ["A100", "Add To Cart", 0])
        self.assertEqual(self.note("frmAddToCart"), REPLACES)
        self.ok_replaces("frmAddToCart", add_to_cart("A100"), add_to_cart("B200"), Text1="B200")

    def test_view_cart_image_link_shows_its_pictures_and_ok_replaces_it(self):
        snippet = view_cart_image("demo123", "images/cart.gif", "images/on.gif", 427)
        self.page_with(snippet)
        self.open_dialog(("&View Cart", "frmViewCart"))
        self.assertEqual(self.field_texts("frmViewCart", "Check1", "Text2", "Text3", "Text4"),
                         [1, "images/cart.gif", "images/on.gif", ""])
        self.type_into("frmViewCart", Text3="")
        self.click("frmViewCart", "Command4")
        text = self.page_text()
        self.assertEqual(text.count("<a href="), 1, text)
        self.assertNotIn("onmouseover", text)
        self.assertIn("onmouseout= \"ViewCartImage", text)
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.page_text(), PAGE_TEXT.replace("<p>", "<p>" + snippet))

    def test_quick_form_shows_its_button_text_and_ok_replaces_it(self):
        self.page_with(quick_form("Bestellen"))
        self.open_dialog(("Quick &Form", "frmQuickForm"))
        self.assertEqual(self.field_texts("frmQuickForm", "Text1", "Check1"), ["Bestellen", 0])
        self.ok_replaces("frmQuickForm", quick_form("Bestellen"), quick_form("Order now"), Text1="Order now")

    def test_another_merchant_id_is_told_and_not_copied(self):
        self.page_with(add_to_cart("A100", merchant="other42"))
        self.open_dialog(("&Add To Cart", "frmAddToCart"))
        note = self.note("frmAddToCart")
        self.assertTrue(note.startswith(REPLACES) and "other42" in note and "demo123" in note, note)
        self.ok_replaces("frmAddToCart", add_to_cart("A100", merchant="other42"), add_to_cart("A100"))
        self.assertEqual(self.host.ok("settings.get", app=APP, section=self.url, key="strUserName")["value"],
                         "demo123")

    def test_a_caret_or_selection_inside_a_snippet_selects_it_whole(self):
        snippet = add_to_cart("A100")
        self.page_with(snippet)
        start = self.page_text().index(snippet)
        for what, (begin, end) in [("part of the snippet", (0, len(snippet) - 2)),
                                   ("a caret inside", (40, 40)), ("a selection inside", (60, 90))]:
            with self.subTest(what):
                self.host.ok("page.select", start=start + begin, end=start + end)
                self.open_dialog(("&Add To Cart", "frmAddToCart"))
                self.assertEqual(self.field_texts("frmAddToCart", "Text1", "Check1"), ["A100", 0])
                self.assertEqual(self.note("frmAddToCart"), REPLACES)
                selection = self.host.ok("page.selection")
                self.assertEqual((selection["start"], selection["end"]), (start, start + len(snippet)))
                self.click("frmAddToCart", "Command5")

    def test_other_selections_change_nothing(self):
        snippet = add_to_cart("A100")
        cases = [
            ("a caret just after the snippet", (len(snippet), len(snippet)), ("&Add To Cart", "frmAddToCart")),
            ("a caret just before it", (0, 0), ("&Add To Cart", "frmAddToCart")),
            ("a snippet and more", (0, len(snippet + "HERE")), ("&Add To Cart", "frmAddToCart")),
            ("another dialog's snippet", (0, len(snippet)), ("Quick &Form", "frmQuickForm")),
        ]
        self.page_with(snippet)
        start = self.page_text().index(snippet)
        for what, (begin, end), command in cases:
            with self.subTest(what):
                self.host.ok("page.select", start=start + begin, end=start + end)
                form = command[1]
                self.open_dialog(command)
                self.assertIsNone(self.note(form))
                self.assertNotEqual(self.field_texts(form, "Text1"), ["A100"])
                self.click(form, "Command5")

if __name__ == "__main__":
    unittest.main()
