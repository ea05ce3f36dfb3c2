"""The host as a web author's tool, with the add-in: pastes that the page refuses, the
rendered Preview and the live folder list."""
import os
import unittest

from fphost_driver import events_of
from store_web import StoreWebCase
from tolvari_names import APP, INSERT_FAILED, VIEW_CART

ITEMS = "Item1\tWidget\t9.99\r\n"


class PasteRefusedTest(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.web = self.make_web("shop")

    def test_a_snippet_is_not_pasted_into_a_page_that_is_not_html(self):
        for name in ("items.txt", "notes.TXT"):
            with self.subTest(name):
                path = os.path.join(self.web, name)
                with open(path, "wb") as f:
                    f.write(ITEMS.encode())
                self.host.ok("web.open", path=self.web)
                self.host.ok("page.open", path=name)
                self.open_dialog(VIEW_CART)
                reply = self.click("frmViewCart", "Command4")
                self.assertEqual(self.messages(reply), [(INSERT_FAILED, APP, "critical", "ok")])
                self.assertEqual(self.page_text(), ITEMS)
                self.host.ok("page.save")
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), ITEMS.encode())
                self.host.ok("form.close", form="frmViewCart")


if __name__ == "__main__":
    unittest.main()
