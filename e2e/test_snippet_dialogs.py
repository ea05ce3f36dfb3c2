"""The six snippet dialogs in the real host, as one table of dialogs: their controls, the
snippets they paste at the caret, their messages, their remembered values per web, their
lifecycle, where the focus opens, and the picker filling their image fields."""
import os
import unittest

from fphost_driver import TOLVARIFP, events_of
from store_web import BASE, PAGE_TEXT, StoreWebCase, image_name_in
from tolvari_names import APP, INSERT_FAILED

SELECT_IMAGE = "Please select an image first."
NO_PRODUCT = "You must select a product!"
PICKER = "frmFolderList"
PICKED = "images/logo.gif"


class Dialog:
    """What the tests know of one dialog: its command, controls, keys and worked examples."""

    def __init__(self, form, menu, caption, help_page, controls, browse, keys, prefix,
                 text_example, image_example, choices=(), needs=None, first_field="Text1"):
        self.form, self.menu, self.caption, self.help_page = form, menu, caption, help_page
        self.controls = controls
        self.browse = browse            # browse button -> image field, main image field first
        self.keys = keys                # remembered key -> field, in the order OK writes them
        self.prefix = prefix            # image name prefix, None when the dialog draws none
        self.text_example = text_example    # (typed fields, chosen list entries, expected)
        self.image_example = image_example  # same; "{N}" stands for the drawn image name
        self.choices = choices          # (list, entry, field the entry goes into)
        self.needs = needs or {}        # typed so that OK gets past the dialog's own check
        self.first_field = first_field  # the text box the focus opens in

    @property
    def command(self):
        return (self.menu, self.form)

    @property
    def main_image(self):
        return next(iter(self.browse.values()))


def textbox(text=""):
    return ("textbox", "text", text)


def label(caption):
    return ("label", "caption", caption)


def button(caption=""):
    return ("button", "caption", caption)


def combobox(*items):
    return ("combobox", "items", list(items))


def order_head(merchant="demo123", product="A100"):
    return (f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
            f'<input type="hidden" name="nccust" value="{merchant}">\r\n'
            f'<input type="hidden" name="{product}" value="1">\r\n')


COMMON = {"Check1": ("checkbox", "caption", "Use &Image"), "Command4": button("&OK"),
          "Command5": button("&Cancel"), "Command6": button("&Help")}
LINK_IMAGES = {"Text2": textbox(), "Text3": textbox(), "Text4": textbox(),
               "Command3": button(), "Command1": button(), "Command2": button()}
LINK_BROWSE = {"Command3": "Text2", "Command1": "Text3", "Command2": "Text4"}
LINK_LABELS = {"Label2": label("Image:"), "Label3": label("Roll Over Image:"),
               "Label4": label("On Click Image:")}
CART = BASE + "/dwos-bin/gen-m2o.pl?-mdemo123+-t"

VIEW_CART = Dialog(
    "frmViewCart", "&View Cart", "Tolvari View Cart", "ViewCart QuickHelp.htm",
    {**COMMON, **LINK_IMAGES, **LINK_LABELS, "Text1": textbox("View Cart"),
     "Label1": label("Link Text:")},
    LINK_BROWSE, {"VCImg": "Text2", "VCROImg": "Text3", "VOCImg": "Text4", "VOCCheck": "Check1"},
    "ViewCartImage",
    ({}, {}, f'<a href="{CART}">View Cart</a>\r\n'),
    ({"Text1": "ignored in the image form", "Text2": "images/cart.gif",
      "Text3": "images/cart_on.gif", "Text4": "images/cart_down.gif"}, {},
     f'<a href="{CART}"'
     ' onmouseover= "{N}.src=\'images/cart_on.gif\';" onmouseout= "{N}.src=\'images/cart.gif\';"'
     ' onMouseDown="{N}.src=\'images/cart_down.gif\';">\r\n'
     '<img src="images/cart.gif" name="{N}" border="0">\r\n</a>\r\n'))

ADD_TO_CART = Dialog(
    "frmAddToCart", "&Add To Cart", "Tolvari Add To Cart", "AddtoCart QuickHelp.htm",
    {**COMMON, "Text1": textbox(), "Text2": textbox("Add To Cart"), "Text3": textbox(),
     "Command1": button("&-30 Items"), "Command2": button("&+30 Items"), "Command3": button(),
     "Label1": label("Product Code"), "Label2": label("Button Text:"),
     "Combo1": combobox(), "Combo2": combobox()},
    {"Command3": "Text3"}, {"AddCartImage": "Text3", "AddCartImageCh": "Check1"}, None,
    ({"Text1": "A100"}, {},
     order_head() + '<input type="submit" name="order" value="Add To Cart">\r\n</form>\r\n'),
    ({"Text1": "A100", "Text3": "images/add.gif"}, {},
     order_head() + '<input type="hidden" name="order" value="Add To Cart">\r\n'
     '<input type="image" src="images/add.gif" border="0">\r\n</form>\r\n'),
    needs={"Text1": "A100"})

SEARCH = Dialog(
    "frmSearch", "&Search", "Tolvari Search", "Search QuickHelp.htm",
    {**COMMON, **LINK_IMAGES, **LINK_LABELS, "Text1": textbox("Search"),
     "Label1": label("Link Text:")},
    LINK_BROWSE, {"SImg": "Text2", "SROImg": "Text3", "SONCImg": "Text4", "SONCheck": "Check1"},
    "SearchImage",
    ({}, {}, f'<a href="{BASE}/dwos-bin/gen-srch.pl?demo123">Search</a>\r\n'),
    ({"Text2": "images/find.gif", "Text3": "images/find_on.gif", "Text4": "images/find_down.gif"},
     {},
     f'<a href="{BASE}/dwos-bin/gen-srch.pl?demo123" onmouseover = "{{N}}.src=\'images/find_on.gif\';"'
     ' onmouseout = "{N}.src=\'images/find.gif\';" onmousedown="{N}.src=\'images/find_down.gif\';">\r\n'
     '<img src="images/find.gif" name="{N}" border="0">\r\n</a>\r\n'))

QUICK_SEARCH = Dialog(
    "frmQuickSearch", "&Quick Search", "Tolvari Quick Search", "QuickSearch QuickHelp.htm",
    {**COMMON, "Text1": textbox(), "Text2": textbox("30"), "Text3": textbox(), "Text5": textbox(),
     "Combo1": combobox("Name", "Description", "Category"), "Command2": button(),
     "Label1": label("Field Name to Search:"), "Label2": label("Size of text box:"),
     "Label3": label("Default Search Value:"), "Label5": label("Image:")},
    {"Command2": "Text5"}, {"QSeaImg": "Text5", "QCheck2": "Check1"}, None,
    ({}, {"Combo1": "Name"},
     f'<FORM method="post" action="{BASE}/dwos-bin/query.pl">\r\n'
     '<INPUT TYPE="hidden" NAME="nccust" VALUE="demo123">\r\n'
     '<INPUT TYPE="text" NAME="Name" VALUE="" SIZE="30">\r\n'
     '<INPUT TYPE="submit" NAME="Submit" VALUE="Search">\r\n'
     '</FORM>\r\n'),
    ({"Text5": "images/go.gif"}, {"Combo1": "Name"},
     f'<FORM method="post" action="{BASE}/dwos-bin/query.pl">\r\n'
     '<INPUT TYPE="hidden" NAME="nccust" VALUE="demo123">\r\n'
     '<INPUT TYPE="text" NAME="Name" VALUE="" SIZE="30">\r\n'
     '<INPUT TYPE="hidden" NAME="Submit" VALUE="Search">\r\n'
     '<INPUT TYPE="image" SRC="images/go.gif" border="0">\r\n'
     '</FORM>\r\n'),
    choices=[("Combo1", "Category", "Text1")])

QUICK_FORM = Dialog(
    "frmQuickForm", "Quick &Form", "Tolvari Quick Form", "QuickForm QuickHelp.htm",
    {**COMMON, "Text1": textbox("Order"), "Text2": textbox(), "Command3": button(),
     "Label1": label("Button Text:"), "Label2": label("Image:")},
    {"Command3": "Text2"}, {"QFImage": "Text2", "QCheck": "Check1"}, None,
    ({}, {},
     f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
     '<input type="hidden" name="nccust" value="demo123">\r\n'
     '<input type="hidden" name="func" value="frontend">\r\n'
     '<input type="Submit" name="Config" value="Order">\r\n'
     '</form>\r\n'),
    ({"Text2": "images/shop.gif"}, {},
     f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
     '<input type="hidden" name="nccust" value="demo123">\r\n'
     '<input type="hidden" name="func" value="frontend">\r\n'
     '<input type="image" name="Config" src="images/shop.gif" border="0">\r\n'
     '</form>\r\n'))

SHOES_QUERY = f'{BASE}/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10'
DRIVEN_SEARCH = Dialog(
    "frmDrivenSearch", "&Driven Search", "Tolvari Driven Search", "DrivenSearch QuickHelp.htm",
    {**COMMON, **LINK_IMAGES, "Text1": textbox(), "Text5": textbox(), "Text6": textbox(),
     "Text7": textbox(), "Text8": textbox(),
     "Combo1": combobox("Name", "Description", "Category", "Code"),
     "Combo2": combobox("Name", "Description", "Category", "Price", "Code"),
     "Label1": label("Search Field:"), "Label2": label("Search For:"), "Label3": label("Sort By:"),
     "Label4": label("Limit:"), "Label5": label("Link Text"), "Label6": label("Image:"),
     "Label7": label("Roll Over Image:"), "Label8": label("On Click Image:")},
    LINK_BROWSE,
    {"DrImage": "Text2", "DrImgRO": "Text3", "DrOnClick": "Text4", "DrCheck": "Check1"},
    "DsearchImage",
    ({"Text5": "shoes", "Text7": "10", "Text8": "Shoes"}, {"Combo1": "Category", "Combo2": "Price"},
     f'<a href="{SHOES_QUERY}">Shoes</a>\r\n'),
    ({"Text5": "shoes", "Text7": "10", "Text8": "Shoes", "Text2": "images/shoes.gif",
      "Text3": "images/shoes_on.gif"}, {"Combo1": "Category", "Combo2": "Price"},
     f'<a href="{SHOES_QUERY}" onMouseOver="{{N}}.src=\'images/shoes_on.gif\';"'
     ' onMouseOut="{N}.src=\'images/shoes.gif\';">\r\n'
     '<img src="images/shoes.gif" name="{N}" border="0"></a>\r\n'),
    choices=[("Combo1", "Code", "Text1"), ("Combo2", "Description", "Text6")])

DIALOGS = [VIEW_CART, ADD_TO_CART, SEARCH, QUICK_SEARCH, QUICK_FORM, DRIVEN_SEARCH]


def overlaps(a, b):
    return (a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"]
            and a["y"] < b["y"] + b["height"] and b["y"] < a["y"] + a["height"])


def inside(inner, outer):
    return (outer["x"] <= inner["x"] and inner["x"] + inner["width"] <= outer["x"] + outer["width"]
            and outer["y"] <= inner["y"] and inner["y"] + inner["height"] <= outer["y"] + outer["height"])


class SnippetDialogsTest(StoreWebCase, unittest.TestCase):
    def setUp(self):
        self.start_host()
        self.webs = 0

    def fresh_web(self, merchant="demo123"):
        """A new web of its own, open with the caret in its test page."""
        self.webs += 1
        web = self.make_web(f"shop{self.webs}", merchant=merchant)
        return web, self.open_web(web)

    def fill(self, dialog, typed, chosen=None):
        for control, entry in (chosen or {}).items():
            self.host.ok("form.choose", form=dialog.form, control=control, text=entry)
        self.type_into(dialog.form, **typed)

    def remembered(self, url, dialog):
        return [self.setting(url, key) for key in dialog.keys]

    def expect_pasted(self, dialog, expected):
        snippet = self.pasted()
        if "{N}" in expected:
            expected = expected.replace("{N}", image_name_in(self, snippet, dialog.prefix))
        self.assertEqual(snippet, expected)

    def test_controls_names_captions_and_design_time_values(self):
        self.fresh_web()
        for dialog in DIALOGS:
            self.open_dialog(dialog.command)
            controls, form = self.controls(dialog.form)
            with self.subTest(dialog.form):
                self.assertEqual(form["caption"], dialog.caption)
                self.assertIn("Image1", controls)
                self.assertEqual(controls["Check1"]["value"], 0)
            for name, (kind, field, value) in dialog.controls.items():
                with self.subTest(dialog.form, control=name):
                    self.assertEqual((controls[name]["kind"], controls[name][field]), (kind, value))
                    if kind == "combobox":
                        self.assertEqual((controls[name]["index"], controls[name]["text"]), (-1, ""))

    def test_focus_opens_in_the_first_text_box(self):
        self.fresh_web()
        for dialog in DIALOGS:
            with self.subTest(dialog.form):
                self.open_dialog(dialog.command)
                self.assertEqual(self.controls(dialog.form)[1]["focus"], dialog.first_field)
                # Again at the next opening, after the image check moved the focus.
                self.tick(dialog.form)
                self.type_into(dialog.form, **dialog.needs)
                self.click(dialog.form, "Command4")
                self.assertEqual(self.controls(dialog.form)[1]["focus"], dialog.main_image)
                self.click(dialog.form, "Command5")
                self.open_dialog(dialog.command)
                self.assertEqual(self.controls(dialog.form)[1]["focus"], dialog.first_field)
                self.click(dialog.form, "Command5")

    def test_worked_examples_are_pasted_at_the_caret(self):
        for dialog in DIALOGS:
            for form_kind, tick, (typed, chosen, expected) in (
                    ("text", 0, dialog.text_example), ("image", 1, dialog.image_example)):
                with self.subTest(dialog.form, form=form_kind):
                    _, url = self.fresh_web()
                    self.open_dialog(dialog.command)
                    self.tick(dialog.form, tick)
                    self.fill(dialog, typed, chosen)
                    reply = self.click(dialog.form, "Command4")
                    self.assertEqual(self.messages(reply), [])
                    self.expect_pasted(dialog, expected)
                    self.assertIn(dialog.form, [e["form"] for e in events_of(reply, "form-unloaded")])
                    self.assertFalse(self.form_exists(dialog.form))
                    # Written for the text form too.
                    written = [typed.get(field, "") for field in dialog.keys.values()][:-1] + [str(tick)]
                    self.assertEqual(self.remembered(url, dialog), written)

    def test_more_examples_values_as_typed_and_the_merchant_id_trimmed(self):
        cases = [
            (VIEW_CART, "demo123", 1, {"Text2": "images/cart.gif", "Text3": "images/cart_on.gif"},
             f'<a href="{CART}"'
             ' onmouseover= "{N}.src=\'images/cart_on.gif\';" onmouseout= "{N}.src=\'images/cart.gif\';">\r\n'
             '<img src="images/cart.gif" name="{N}" border="0">\r\n</a>\r\n'),
            (VIEW_CART, "demo123", 1, {"Text2": "images/cart.gif"},
             f'<a href="{CART}" onmouseout= "{{N}}.src=\'images/cart.gif\';">\r\n'
             '<img src="images/cart.gif" name="{N}" border="0">\r\n</a>\r\n'),
            (VIEW_CART, "  m 2  ", 0, {}, f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-mm 2+-t">View Cart</a>\r\n'),
            (VIEW_CART, "", 0, {"Text1": ""}, f'<a href="{BASE}/dwos-bin/gen-m2o.pl?-m+-t"></a>\r\n'),
            (ADD_TO_CART, "demo123", 0, {"Text1": " B 7 ", "Text2": ""},
             order_head(product=" B 7 ") + '<input type="submit" name="order" value="">\r\n</form>\r\n'),
            (SEARCH, "   ", 1, {"Text2": "i.gif"},
             f'<a href="{BASE}/dwos-bin/gen-srch.pl?" onmouseout = "{{N}}.src=\'i.gif\';">\r\n'
             '<img src="i.gif" name="{N}" border="0">\r\n</a>\r\n'),
            (SEARCH, "demo123", 0, {"Text1": "", "Text2": "ignored.gif"},
             f'<a href="{BASE}/dwos-bin/gen-srch.pl?demo123"></a>\r\n'),
            (QUICK_SEARCH, "demo123", 0, {"Text1": "my field", "Text2": "", "Text3": '"red" & <b>'},
             f'<FORM method="post" action="{BASE}/dwos-bin/query.pl">\r\n'
             '<INPUT TYPE="hidden" NAME="nccust" VALUE="demo123">\r\n'
             '<INPUT TYPE="text" NAME="my field" VALUE=""red" & <b>" SIZE="">\r\n'
             '<INPUT TYPE="submit" NAME="Submit" VALUE="Search">\r\n</FORM>\r\n'),
            (QUICK_FORM, "   ", 1, {"Text2": "i.gif"},
             f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
             '<input type="hidden" name="nccust" value="">\r\n'
             '<input type="hidden" name="func" value="frontend">\r\n'
             '<input type="image" name="Config" src="i.gif" border="0">\r\n</form>\r\n'),
            (QUICK_FORM, "demo123", 0, {"Text1": ""},
             f'<form method="post" action="{BASE}/dwos-bin/proc_ordr.pl">\r\n'
             '<input type="hidden" name="nccust" value="demo123">\r\n'
             '<input type="hidden" name="func" value="frontend">\r\n'
             '<input type="Submit" name="Config" value="">\r\n</form>\r\n'),
            (DRIVEN_SEARCH, "   ", 1, {"Text2": "i.gif", "Text7": "5"},
             f'<a href="{BASE}/dwos-bin/query.pl?nccust=&=&limit=5" onMouseOut="{{N}}.src=\'i.gif\';">\r\n'
             '<img src="i.gif" name="{N}" border="0"></a>\r\n'),
            (DRIVEN_SEARCH, "demo123", 0, {"Text1": "Name", "Text5": "red & blue=x y", "Text6": "Code"},
             f'<a href="{BASE}/dwos-bin/query.pl?nccust=demo123&Name=red & blue=x y&sortby=Code"></a>\r\n'),
        ]
        for dialog, merchant, tick, typed, expected in cases:
            with self.subTest(dialog.form, merchant=merchant, typed=typed):
                self.fresh_web(merchant=merchant)
                self.open_dialog(dialog.command)
                self.tick(dialog.form, tick)
                self.type_into(dialog.form, **typed)
                self.click(dialog.form, "Command4")
                self.expect_pasted(dialog, expected)

    def test_ok_writes_the_remembered_keys_in_their_order(self):
        self.log_setting_writes()
        for dialog in DIALOGS:
            for tick in (0, 1):
                with self.subTest(dialog.form, tick=tick):
                    _, url = self.fresh_web()
                    self.open_dialog(dialog.command)
                    self.tick(dialog.form, tick)
                    self.type_into(dialog.form, **dialog.needs)
                    self.take_setting_writes(url)
                    # Ticked with no image, OK stops at the image check after the writes.
                    self.click(dialog.form, "Command4")
                    self.assertEqual(self.take_setting_writes(url), list(dialog.keys))
                    if tick:
                        self.click(dialog.form, "Command5")

    def test_image_required_when_use_image_is_ticked(self):
        for dialog in DIALOGS:
            with self.subTest(dialog.form):
                _, url = self.fresh_web()
                self.open_dialog(dialog.command)
                self.tick(dialog.form)
                self.type_into(dialog.form, **dialog.needs)
                reply = self.click(dialog.form, "Command4")
                self.assertEqual(self.messages(reply), [(SELECT_IMAGE, APP, "critical", "ok")])
                controls, form = self.controls(dialog.form)
                self.assertEqual(form["focus"], dialog.main_image)
                self.assertTrue(form["visible"])
                self.assertEqual(events_of(reply, "form-unloaded"), [])
                self.assertEqual(self.page_text(), PAGE_TEXT)
                self.assertEqual(self.remembered(url, dialog), [""] * (len(dialog.keys) - 1) + ["1"])
                # The tick stays remembered for the next opening.
                self.click(dialog.form, "Command5")
                self.open_dialog(dialog.command)
                controls, _ = self.controls(dialog.form)
                self.assertEqual((controls["Check1"]["value"], controls[dialog.main_image]["text"]),
                                 (1, ""))
                self.click(dialog.form, "Command5")

    def test_remembered_values_belong_to_their_web(self):
        for dialog in DIALOGS:
            with self.subTest(dialog.form):
                first, _ = self.fresh_web()
                fields = [f for f in dialog.keys.values() if f != "Check1"]
                chosen = {field: f"{field}.gif" for field in fields}
                self.open_dialog(dialog.command)
                self.tick(dialog.form)
                self.type_into(dialog.form, **dialog.needs, **chosen)
                self.click(dialog.form, "Command4")
                self.assertFalse(self.form_exists(dialog.form))

                self.fresh_web()
                self.open_dialog(dialog.command)
                controls, _ = self.controls(dialog.form)
                self.assertEqual([controls[f]["text"] for f in fields], [""] * len(fields))
                self.assertEqual(controls["Check1"]["value"], 0)
                self.click(dialog.form, "Command5")

                self.open_web(first)
                self.open_dialog(dialog.command)
                controls, _ = self.controls(dialog.form)
                self.assertEqual([controls[f]["text"] for f in fields], list(chosen.values()))
                self.assertEqual(controls["Check1"]["value"], 1)
                self.click(dialog.form, "Command5")

    def test_failed_insertion_leaves_the_dialog_as_it_was(self):
        for break_page in ({"cmd": "page.view", "mode": "preview"}, {"cmd": "page.close"}):
            for dialog in DIALOGS:
                with self.subTest(dialog.form, page=break_page["cmd"]):
                    self.fresh_web()
                    self.open_dialog(dialog.command)
                    self.tick(dialog.form)
                    self.type_into(dialog.form, **dialog.needs, **{dialog.main_image: "kept.gif"})
                    self.host.ok(**break_page)
                    reply = self.click(dialog.form, "Command4")
                    self.assertEqual(self.messages(reply), [(INSERT_FAILED, APP, "critical", "ok")])
                    self.assertEqual(events_of(reply, "form-unloaded"), [])
                    controls, form = self.controls(dialog.form)
                    self.assertTrue(form["visible"])
                    self.assertEqual((controls["Check1"]["value"], controls[dialog.main_image]["text"]),
                                     (1, "kept.gif"))
                    self.click(dialog.form, "Command5")
                    self.host.send("page.close")

    def test_cancel_keeps_other_fields_and_restores_remembered_ones(self):
        others = {VIEW_CART: {"Text1": "Basket"}, ADD_TO_CART: {"Text1": "A9", "Text2": "Buy"},
                  SEARCH: {"Text1": "Find"}, QUICK_SEARCH: {"Text1": "Code", "Text2": "12", "Text3": "x"},
                  QUICK_FORM: {"Text1": "Buy"},
                  DRIVEN_SEARCH: {"Text1": "a", "Text5": "b", "Text6": "c", "Text7": "d", "Text8": "e"}}
        _, url = self.fresh_web()
        for dialog in DIALOGS:
            with self.subTest(dialog.form):
                self.open_dialog(dialog.command)
                self.type_into(dialog.form, **others[dialog], **{dialog.main_image: "typed.gif"})
                reply = self.click(dialog.form, "Command5")
                self.assertIn(dialog.form, [e["form"] for e in events_of(reply, "form-hidden")])
                self.assertEqual(self.remembered(url, dialog), [None] * len(dialog.keys))
                self.open_dialog(dialog.command)
                controls, _ = self.controls(dialog.form)
                self.assertEqual({f: controls[f]["text"] for f in others[dialog]}, others[dialog])
                self.assertEqual(controls[dialog.main_image]["text"], "")

    def test_choosing_from_a_list_replaces_the_field(self):
        self.fresh_web()
        for dialog in DIALOGS:
            for combo, entry, field in dialog.choices:
                with self.subTest(dialog.form, list=combo):
                    self.open_dialog(dialog.command)
                    self.type_into(dialog.form, **{field: "typed by hand"})
                    self.host.ok("form.choose", form=dialog.form, control=combo, text=entry)
                    controls, _ = self.controls(dialog.form)
                    self.assertEqual(controls[field]["text"], entry)

    def test_help_opens_the_dialog_page(self):
        self.fresh_web()
        install = os.path.dirname(os.path.abspath(TOLVARIFP))
        for dialog in DIALOGS:
            with self.subTest(dialog.form):
                self.open_dialog(dialog.command)
                reply = self.click(dialog.form, "Command6")
                page = os.path.join(install, "help", dialog.help_page)
                self.assertEqual([e["address"] for e in events_of(reply, "open-address")], [page])
                self.assertTrue(os.path.isfile(page))
                self.assertTrue(self.controls(dialog.form)[1]["visible"])

    def test_picker_opens_beside_the_dialog_and_fills_the_field_of_each_browse_button(self):
        web, url = self.fresh_web()
        os.makedirs(os.path.join(web, "images"))
        with open(os.path.join(web, PICKED), "wb") as f:
            f.write(b"GIF89a")
        for dialog in DIALOGS:
            self.open_dialog(dialog.command)
            for browse, target in dialog.browse.items():
                for answer in ("ok", "double-click"):
                    with self.subTest(dialog.form, button=browse, answer=answer):
                        for field in dialog.browse.values():
                            self.type_into(dialog.form, **{field: "before"})
                        self.tick(dialog.form, 0)
                        self.click(dialog.form, browse)
                        self.assertEqual(self.controls(dialog.form)[0]["Check1"]["value"], 1)
                        self.assertTrue(self.host.ok("form.get", form=PICKER)["visible"])
                        picker = self.host.ok("form.geometry", form=PICKER)
                        field = self.host.ok("form.geometry", form=dialog.form, control=target)
                        self.assertFalse(overlaps(picker, field), (picker, field))
                        self.assertTrue(inside(picker, picker["screen"]), picker)

                        path = f"{url}/{PICKED}"
                        if answer == "ok":
                            self.host.ok("tree.select", form=PICKER, control="TreeView1", path=path)
                            reply = self.click(PICKER, "Command2")
                        else:
                            reply = self.host.ok("tree.select", form=PICKER, control="TreeView1",
                                                 path=path, double=True)
                        self.assertIn(PICKER, [e["form"] for e in events_of(reply, "form-hidden")])
                        controls, form = self.controls(dialog.form)
                        self.assertEqual({f: controls[f]["text"] for f in dialog.browse.values()},
                                         {f: PICKED if f == target else "before" for f in dialog.browse.values()})
                        self.assertTrue(form["visible"])

    def test_add_to_cart_checks_the_product_before_anything_else(self):
        _, url = self.fresh_web()
        self.open_dialog(ADD_TO_CART.command)
        controls, _ = self.controls(ADD_TO_CART.form)
        self.assertTrue(controls["Combo1"]["visible"])
        self.assertFalse(controls["Combo2"]["visible"])
        self.tick(ADD_TO_CART.form)
        reply = self.click(ADD_TO_CART.form, "Command4")
        self.assertEqual(self.messages(reply), [(NO_PRODUCT, "Error", "critical", "ok")])
        self.assertEqual(self.remembered(url, ADD_TO_CART), [None, None])
        self.assertEqual(self.page_text(), PAGE_TEXT)
        self.assertTrue(self.controls(ADD_TO_CART.form)[1]["visible"])


if __name__ == "__main__":
    unittest.main()
