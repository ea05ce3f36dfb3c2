"""The web file picker through the real host: its tree, OK into the asking field, the import."""
import os
import unittest

from dav_server import DavServer
from fphost_driver import Host, Profile, TOLVARIFP, events_of, find_control
from store_web import write_properties
from tolvari_names import MENU, PROPERTIES_FILE

IMPORT_FILTER = ("All Files (*.*)|*.*|GIF Images (*.gif)|*.gif|JPG Images (*.jpg)|*.jpg|"
                 "PNG Images (*.png)|*.png|")
COPY_NOTICE = "This file needs to be copied to your site.\r\nIt will be stored in the 'images' folder."

# Each dialog's browse buttons and the field each fills.
BROWSE_BUTTONS = {
    "frmViewCart": {"Command3": "Text2", "Command1": "Text3", "Command2": "Text4"},
    "frmAddToCart": {"Command3": "Text3"},
}
MENU_ITEMS = {"frmViewCart": "&View Cart", "frmAddToCart": "&Add To Cart"}


def write(path, content=b"x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)


def shape(node):
    """A node as (text, key, icon, selectedIcon, expanded, children) for exact comparison."""
    return (node["text"], node["key"], node["icon"], node["selectedIcon"], node["expanded"],
            [shape(child) for child in node["children"]])


class PickerTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.web = os.path.join(self.profile.root, "shop")
        write_properties(self.web, merchant="M100")
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def open_web(self):
        self.url = self.host.ok("web.open", path=self.web)["url"]

    def open_dialog(self, form):
        self.host.ok("bars.click", bar="", path=[MENU, MENU_ITEMS[form]])
        self.assertTrue(self.host.ok("form.get", form=form)["visible"], form)

    def browse(self, form, button):
        return self.host.ok("form.click", form=form, control=button)

    def picker(self):
        return self.host.ok("form.get", form="frmFolderList")

    def tree(self):
        return find_control(self.picker(), "TreeView1")["nodes"]

    def text_of(self, form, field):
        return find_control(self.host.ok("form.get", form=form), field)["text"]

    def pick(self, relative):
        self.host.ok("tree.select", form="frmFolderList", control="TreeView1",
                     path=self.url + "/" + relative)
        return self.host.ok("form.click", form="frmFolderList", control="Command2")

    def test_tree_lists_the_web_in_host_order_with_icons_and_keys(self):
        write(os.path.join(self.web, "a", "x.gif"))
        os.makedirs(os.path.join(self.web, "a", "b"))
        write(os.path.join(self.web, "index.htm"))
        self.open_web()
        self.open_dialog("frmViewCart")
        shown = self.browse("frmViewCart", "Command3")
        self.assertIn({"type": "form-shown", "form": "frmFolderList"}, shown["events"])

        picker = self.picker()
        self.assertEqual(picker["caption"], "Select File")
        captions = {c["name"]: c.get("caption") for c in picker["controls"]}
        self.assertEqual(captions["Label1"], "Folder List:")
        self.assertEqual(captions["Label2"], "Local PC:")
        self.assertEqual(captions["Command2"], "&OK")
        self.assertEqual(captions["Command1"], "&Cancel")
        self.assertEqual(captions["Command3"], "")
        self.assertEqual(captions["Command4"], "")

        # The tree is the one built when the picker was loaded, until a refresh.
        os.remove(os.path.join(self.web, PROPERTIES_FILE))
        self.assertEqual([n["text"] for n in self.tree()[0]["children"]],
                         ["a", PROPERTIES_FILE, "index.htm"])
        self.host.ok("form.click", form="frmFolderList", control="Command4")
        w = self.url
        self.assertEqual([shape(n) for n in self.tree()], [
            (w, w, "root", None, True, [
                ("a", w + "/a", "folder", "ofolder", False, [
                    ("b", w + "/a/b", "folder", "ofolder", False, []),
                    ("x.gif", None, "graphic", None, False, []),
                ]),
                ("index.htm", w + "/index.htm", "html", None, False, []),
            ]),
        ])
        self.assertTrue(self.picker()["visible"])

        self.host.ok("tree.select", form="frmFolderList", control="TreeView1", path=w + "/a")
        folder = self.tree()[0]["children"][0]
        self.assertTrue(folder["selected"])
        self.assertEqual(folder["fullPath"], w + "/a")

    def test_picking_writes_the_path_below_the_root_into_the_asking_field(self):
        write(os.path.join(self.web, "images", "logo.gif"))
        self.open_web()
        self.open_dialog("frmViewCart")
        for field in ("Text2", "Text3", "Text4"):
            self.host.ok("form.set", form="frmViewCart", control=field, text="typed")
        self.browse("frmViewCart", "Command1")
        reply = self.pick("images/logo.gif")
        self.assertIn({"type": "form-hidden", "form": "frmFolderList"}, reply["events"])
        self.assertEqual(self.text_of("frmViewCart", "Text3"), "images/logo.gif")
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "typed")
        self.assertEqual(self.text_of("frmViewCart", "Text4"), "typed")
        self.assertFalse(self.picker()["visible"])

    def test_each_browse_button_fills_its_own_field_and_no_other(self):
        write(os.path.join(self.web, "images", "logo.gif"))
        self.open_web()
        for form, buttons in BROWSE_BUTTONS.items():
            self.open_dialog(form)
            for button, target in buttons.items():
                with self.subTest(form=form, button=button):
                    for field in buttons.values():
                        self.host.ok("form.set", form=form, control=field, text="before")
                    self.browse(form, button)
                    self.pick("images/logo.gif")
                    for field in buttons.values():
                        expected = "images/logo.gif" if field == target else "before"
                        self.assertEqual(self.text_of(form, field), expected, field)

    def test_cancel_hides_and_keeps_the_field(self):
        write(os.path.join(self.web, "index.htm"))
        self.open_web()
        self.open_dialog("frmViewCart")
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="mine")
        self.browse("frmViewCart", "Command3")
        self.host.ok("tree.select", form="frmFolderList", control="TreeView1",
                     path=self.url + "/index.htm")
        self.host.ok("form.click", form="frmFolderList", control="Command1")
        self.assertFalse(self.picker()["visible"])
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "mine")

    def test_import_copies_into_images_writes_its_value_and_hides(self):
        write(os.path.join(self.web, "images", "logo.gif"), b"old")
        local = os.path.join(self.profile.root, "pics", "logo.gif")
        write(local, b"GIF89a new")
        self.open_web()
        self.open_dialog("frmAddToCart")
        self.browse("frmAddToCart", "Command3")
        self.host.ok("filedialog.queue", path=local)
        reply = self.host.ok("form.click", form="frmFolderList", control="Command3")

        dialogs = events_of(reply, "filedialog")
        self.assertEqual([(d["filter"], d["result"]) for d in dialogs], [(IMPORT_FILTER, local)])
        boxes = events_of(reply, "msgbox")
        self.assertEqual([(b["text"], b["title"], b["icon"], b["buttons"]) for b in boxes],
                         [(COPY_NOTICE, "File Copy", "exclamation", "ok")])
        self.assertIn({"type": "form-hidden", "form": "frmFolderList"}, reply["events"])
        with open(os.path.join(self.web, "images", "logo.gif"), "rb") as f:
            self.assertEqual(f.read(), b"GIF89a new")
        self.assertEqual(self.text_of("frmAddToCart", "Text3"), "images/logo.gif")
        self.assertFalse(self.picker()["visible"])

    def test_browsing_after_an_import_answers_with_the_tree_again(self):
        write(os.path.join(self.web, "index.htm"))
        local = os.path.join(self.profile.root, "pics", "logo.gif")
        write(local)
        self.open_web()
        self.open_dialog("frmViewCart")
        self.browse("frmViewCart", "Command3")
        self.host.ok("filedialog.queue", path=local)
        self.host.ok("form.click", form="frmFolderList", control="Command3")
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "images/logo.gif")
        # The picker is shown again as it was left, not rebuilt.
        self.browse("frmViewCart", "Command1")
        self.pick("index.htm")
        self.assertEqual(self.text_of("frmViewCart", "Text3"), "index.htm")
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "images/logo.gif")

    def test_import_into_a_web_without_images_creates_the_folder(self):
        local = os.path.join(self.profile.root, "pics", "photo.png")
        write(local, b"png")
        self.open_web()
        self.open_dialog("frmViewCart")
        self.browse("frmViewCart", "Command2")
        self.host.ok("filedialog.queue", path=local)
        self.host.ok("form.click", form="frmFolderList", control="Command3")
        self.assertTrue(os.path.isfile(os.path.join(self.web, "images", "photo.png")))
        self.assertEqual(self.text_of("frmViewCart", "Text4"), "images/photo.png")

    def test_cancelled_file_dialog_leaves_everything(self):
        self.open_web()
        self.open_dialog("frmViewCart")
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="mine")
        self.browse("frmViewCart", "Command3")
        self.host.ok("filedialog.queue", cancel=True)
        reply = self.host.ok("form.click", form="frmFolderList", control="Command3")
        self.assertEqual(events_of(reply, "msgbox"), [])
        self.assertTrue(self.picker()["visible"])
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "mine")
        self.assertFalse(os.path.exists(os.path.join(self.web, "images")))

    def test_ok_with_nothing_selected_keeps_the_picker_open(self):
        write(os.path.join(self.web, "index.htm"))
        self.open_web()
        self.open_dialog("frmViewCart")
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="mine")
        self.browse("frmViewCart", "Command3")
        reply = self.host.ok("form.click", form="frmFolderList", control="Command2")
        self.assertEqual(reply["events"], [])
        self.assertTrue(self.picker()["visible"])
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "mine")

    def test_failed_copy_says_so_and_writes_nothing(self):
        self.open_web()
        self.open_dialog("frmViewCart")
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="mine")
        self.browse("frmViewCart", "Command3")
        self.host.ok("filedialog.queue", path=os.path.join(self.profile.root, "gone.gif"))
        reply = self.host.ok("form.click", form="frmFolderList", control="Command3")
        boxes = events_of(reply, "msgbox")
        self.assertEqual(len(boxes), 2, boxes)
        self.assertEqual(boxes[0]["text"], COPY_NOTICE)
        self.assertTrue(boxes[1]["text"].startswith("The file could not be copied to your site.\r\n"),
                        boxes[1]["text"])
        self.assertEqual((boxes[1]["title"], boxes[1]["icon"]), ("TolvariFP", "critical"))
        self.assertTrue(self.picker()["visible"])
        self.assertEqual(self.text_of("frmViewCart", "Text2"), "mine")

    def test_ok_after_the_asking_dialog_was_discarded_only_hides(self):
        write(os.path.join(self.web, "index.htm"), b"<p>shop</p>")
        write(os.path.join(self.web, "images", "logo.gif"))
        self.open_web()
        self.host.ok("page.open", path="index.htm")
        self.open_dialog("frmViewCart")
        self.browse("frmViewCart", "Command3")
        self.host.ok("form.set", form="frmViewCart", control="Text2", text="images/logo.gif")
        inserted = self.host.ok("form.click", form="frmViewCart", control="Command4")
        self.assertIn({"type": "form-unloaded", "form": "frmViewCart"}, inserted["events"])
        self.assertIn("images/logo.gif", self.host.ok("page.text")["text"])

        reply = self.pick("images/logo.gif")
        self.assertIn({"type": "form-hidden", "form": "frmFolderList"}, reply["events"])
        self.assertNotIn("frmViewCart", [f["form"] for f in self.host.ok("forms")["forms"]])


class PickerAfterAnotherWebTest(unittest.TestCase):
    """The picker lists the web open when it is shown: a web opened since it was built gets a
    tree of its own, while the same web keeps its tree as the author left it."""

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.disk = os.path.join(self.profile.root, "shop")
        write(os.path.join(self.disk, "images", "disk.gif"))
        write(os.path.join(self.disk, "index.htm"))
        write_properties(self.disk, merchant="M100")
        served = os.path.join(self.profile.root, "served")
        write_properties(served, merchant="M200")
        write(os.path.join(served, "images", "served.gif"))
        write(os.path.join(served, "news", "today.htm"))
        self.server = DavServer(served, prefix="shop").start()
        self.addCleanup(self.server.stop)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def browse(self):
        self.host.ok("bars.click", bar="", path=[MENU, MENU_ITEMS["frmViewCart"]])
        self.host.ok("form.click", form="frmViewCart", control="Command3")
        return find_control(self.host.ok("form.get", form="frmFolderList"), "TreeView1")["nodes"]

    def test_a_server_web_opened_after_a_disk_web_is_listed_and_picked_from(self):
        disk = self.host.ok("web.open", path=self.disk)["url"]
        self.assertEqual([n["text"] for n in self.browse()], [disk])
        self.host.ok("form.click", form="frmFolderList", control="Command1")

        served = self.host.ok("web.open", url=self.server.url)["url"]
        w = served
        self.assertEqual([shape(n) for n in self.browse()], [
            (w, w, "root", None, True, [
                ("images", w + "/images", "folder", "ofolder", False, [
                    ("served.gif", None, "graphic", None, False, [])]),
                ("news", w + "/news", "folder", "ofolder", False, [
                    ("today.htm", None, "html", None, False, [])]),
                (PROPERTIES_FILE, w + "/" + PROPERTIES_FILE, "unknown", None, False, []),
            ]),
        ])
        self.host.ok("tree.select", form="frmFolderList", control="TreeView1", path=w + "/images/served.gif")
        self.host.ok("form.click", form="frmFolderList", control="Command2")
        self.assertEqual(find_control(self.host.ok("form.get", form="frmViewCart"), "Text2")["text"],
                         "images/served.gif")

    def test_the_same_web_keeps_its_tree_and_selection(self):
        disk = self.host.ok("web.open", path=self.disk)["url"]
        self.browse()
        self.host.ok("tree.select", form="frmFolderList", control="TreeView1", path=disk + "/index.htm")
        self.host.ok("form.click", form="frmFolderList", control="Command1")
        write(os.path.join(self.disk, "new.htm"))
        self.host.ok("web.open", path=self.disk)

        tree = self.browse()
        self.assertEqual([n["text"] for n in tree[0]["children"]], ["images", PROPERTIES_FILE, "index.htm"])
        self.assertTrue(tree[0]["children"][2]["selected"])


if __name__ == "__main__":
    unittest.main()
