"""The product list of the Add To Cart dialog in the real host: reading and cleaning the item
file, the scratch file, the page of thirty and its buttons."""
import os
import unittest

from fphost_driver import events_of
from store_web import StoreWebCase
from tolvari_names import ADD_TO_CART, APP

FORM = ADD_TO_CART[1]


def codes(count):
    return [f"P{i:03d}" for i in range(count)]


class ProductListTest(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()

    def item_web(self, lines, item_type="Tab", flags=None, name="shop"):
        """A web whose item file holds these lines (CR LF), opened, with its flags set."""
        item_file = os.path.join(self.profile.root, name + "-items.txt")
        with open(item_file, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp1252"))
        web = self.make_web(name, item_file=item_file, item_type=item_type)
        url = self.open_web(web)
        for key, value in (flags or {}).items():
            self.host.ok("settings.set", app=APP, section=url, key=key, value=value)
        return item_file, url

    def lists(self):
        controls, _ = self.controls(FORM)
        return controls

    def assert_page(self, expected, full=None):
        controls = self.lists()
        self.assertEqual(controls["Combo1"]["items"], expected)
        self.assertEqual(controls["Combo1"]["index"], -1)
        if full is not None:
            self.assertEqual(controls["Combo2"]["items"], full)

    def test_seventy_five_products_page_as_the_buttons_say(self):
        cases = [
            ("plain", [f"{c}\tShirt {c}\t9.99" for c in codes(75)], {}),
            ("header and quotes removed",
             ['"Code"\t"Name"'] + [f'"{c}"\t"Shirt {c}"' for c in codes(75)],
             {"RemoveHeaders": "1", "RemoveQuotes": "1"}),
        ]
        for what, lines, flags in cases:
            with self.subTest(what):
                self.item_web(lines, flags=flags, name=what.replace(" ", "-"))
                self.open_dialog(ADD_TO_CART)
                all_codes = codes(75)
                controls = self.lists()
                self.assertTrue(controls["Command1"]["enabled"] and controls["Command2"]["enabled"])
                self.assert_page(all_codes[0:30], all_codes)
                steps = [("Command2", 30, 60), ("Command2", 60, 75), ("Command2", 60, 75),
                         ("Command1", 15, 45), ("Command1", 0, 30), ("Command1", 0, 30)]
                for button, first, end in steps:
                    self.click(FORM, button)
                    self.assert_page(all_codes[first:end])
                self.host.ok("form.close", form=FORM)

    def test_header_and_quotes_kept_without_their_flags(self):
        self.item_web(['"Code","Name"', '"A100","Mug"', 'B200,Cup'], item_type="Comma")
        self.open_dialog(ADD_TO_CART)
        self.assert_page(['"Code"', '"A100"', "B200"], ['"Code"', '"A100"', "B200"])

    def test_choosing_an_entry_fills_the_product_code(self):
        self.item_web([f" {c};x" for c in codes(40)] + [" ;blank code", "no separator"],
                      item_type="Semicolon")
        self.open_dialog(ADD_TO_CART)
        self.assertEqual(len(self.lists()["Combo2"]["items"]), 40)
        self.host.ok("form.choose", form=FORM, control="Combo1", index=3)
        self.assertEqual(self.lists()["Text1"]["text"], " P003")
        self.click(FORM, "Command2")
        controls = self.lists()
        self.assertEqual((controls["Text1"]["text"], controls["Combo1"]["index"]), (" P003", -1))
        self.click(FORM, "Command4")
        self.assertIn('<input type="hidden" name=" P003" value="1">\r\n', self.pasted())

    def test_short_and_empty_lists_disable_paging(self):
        cases = [("29 products", [f"{c}\tx" for c in codes(29)], "Tab", codes(29)),
                 ("tab finds nothing in a comma file", [f"{c},x" for c in codes(40)], "Tab", []),
                 ("unknown separator", [f"{c}\tx" for c in codes(40)], "Pipe", [])]
        for what, lines, item_type, expected in cases:
            with self.subTest(what):
                self.item_web(lines, item_type=item_type, name=what.replace(" ", "-"))
                reply = self.open_dialog(ADD_TO_CART)
                self.assertEqual(self.messages(reply), [])
                controls = self.lists()
                self.assertEqual(controls["Combo1"]["items"], expected)
                self.assertFalse(controls["Command1"]["enabled"] or controls["Command2"]["enabled"])
                self.host.ok("form.close", form=FORM)

    def test_scratch_file_holds_the_cleaned_text(self):
        self.item_web(['Code\tName', '"A1"\t"x"'], flags={"RemoveHeaders": "1", "RemoveQuotes": "1"})
        self.open_dialog(ADD_TO_CART)
        with open(os.path.join(self.profile.state, "TolvariFP", "temp.txt"), "rb") as f:
            self.assertEqual(f.read(), b"A1\tx\r\n\r\n")

    def test_windows_1252_codes(self):
        self.item_web(["Caf\u00e9\u20ac\tx"])
        self.open_dialog(ADD_TO_CART)
        self.assertEqual(self.lists()["Combo1"]["items"], ["Caf\u00e9\u20ac"])

    def test_an_unreadable_item_file_gives_an_empty_list_and_names_the_file(self):
        def into_folder(path):
            os.remove(path)
            os.makedirs(path)

        for what, spoil in (("missing", os.remove), ("a folder", into_folder)):
            with self.subTest(what):
                item_file, _ = self.item_web([f"{c}\tx" for c in codes(40)],
                                             name=what.replace(" ", "-"))
                self.open_dialog(ADD_TO_CART)  # a full list first, paging on
                spoil(item_file)
                reply = self.open_dialog(ADD_TO_CART)
                self.assertEqual(self.messages(reply),
                                 [(f'The item file "{item_file}" could not be read. '
                                   "The product list is empty.", APP, "critical", "ok")])
                controls = self.lists()
                self.assertEqual((controls["Combo1"]["items"], controls["Combo2"]["items"]), ([], []))
                self.assertFalse(controls["Command1"]["enabled"] or controls["Command2"]["enabled"])
                self.host.ok("form.close", form=FORM)

    def test_each_opening_reads_the_item_file_afresh(self):
        item_file, _ = self.item_web([f"{c}\tx" for c in codes(40)])
        self.open_dialog(ADD_TO_CART)
        self.click(FORM, "Command2")
        self.click(FORM, "Command5")
        with open(item_file, "wb") as f:
            f.write(b"NEW1\tx\r\n")
        self.open_dialog(ADD_TO_CART)
        self.assert_page(["NEW1"], ["NEW1"])
        self.assertEqual(events_of(self.click(FORM, "Command5"), "msgbox"), [])


if __name__ == "__main__":
    unittest.main()
