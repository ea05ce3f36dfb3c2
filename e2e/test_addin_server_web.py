"""The add-in on a web on a server, through fphost --automation alone, against Apache httpd with
mod_dav and Basic sign-in on loopback: the open-web check, Update Store Properties, the picker's
tree, an import into images, and a page pasted into and saved."""
import base64
import os
import time
import unittest
import urllib.request

from dav_server import DavServer
from fphost_driver import TOLVARIFP, Host, Profile, events_of, find_control
from test_host_webs import write
from tolvari_names import APP, MENU, PROPERTIES_FILE

KEY = "Kq3!zP8w"
USER, PASSWORD = "ann", "pass word"
PAGE_TEXT = b"<html>\r\n<body>\r\n<p>HERE</p>\r\n</body>\r\n</html>\r\n"


def shape(node):
    return (node["text"], node["key"], [shape(child) for child in node["children"]])


class AddinOnAServerWeb(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.served = os.path.join(self.profile.root, "served")
        write(os.path.join(self.served, "index.htm"), PAGE_TEXT)
        write(os.path.join(self.served, "news", "today.htm"), b"<p>news</p>")
        self.server = DavServer(self.served, prefix="shop", auth="Basic", users={USER: PASSWORD}).start()
        self.addCleanup(self.server.stop)
        self.url = self.server.url
        self.host = Host(self.profile, TOLVARI_SCRAMBLER_KEY=KEY, TOLVARI_STORE_BASE="http://127.0.0.1:9")
        self.addCleanup(self.host.quit)

    def get(self, relative):
        request = urllib.request.Request(self.url + "/" + relative)
        token = base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        request.add_header("Authorization", "Basic " + token)
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.read()

    def click(self, item):
        return self.host.ok("bars.click", bar="", path=[MENU, item])

    def visible_forms(self):
        return [f["form"] for f in self.host.ok("forms")["forms"] if f["visible"]]

    def tree(self):
        return find_control(self.host.ok("form.get", form="frmFolderList"), "TreeView1")["nodes"]

    maxDiff = None

    def test_the_add_in_works_on_a_server_web_end_to_end(self):
        self.host.ok("credentials.queue", user=USER, password=PASSWORD)
        reply = self.host.ok("web.open", url=self.url)
        self.assertEqual([e["origin"] for e in events_of(reply, "credentials")], [self.server.origin])
        self.assertEqual(self.host.ok("web.files")["files"], [
            {"path": "news", "folder": True}, {"path": "news/today.htm", "folder": False},
            {"path": "index.htm", "folder": False}])

        # No properties file yet: the check opens the Store Properties dialog.
        self.click("&Store Properties")
        self.assertIn("frmSetup", self.visible_forms())
        for box, text in (("Text1", "10442"), ("Text4", "C:\\shop\\items.txt")):
            self.host.ok("form.set", form="frmSetup", control=box, text=text)
        self.host.ok("form.set", form="frmSetup", control="Check2", value=1)
        self.host.ok("form.set", form="frmSetup", control="Option2", value=True)
        reply = self.host.ok("form.click", form="frmSetup", control="Command9")
        self.assertEqual(events_of(reply, "msgbox"), [])
        self.assertEqual(self.get(PROPERTIES_FILE), b"10442\r\n\r\nC:\\shop\\items.txt\r\nSemicolon\r\n")

        # The next command's check mirrors the file back from the server.
        self.host.ok("settings.set", app=APP, section=self.url, key="ItemFile", value="stale")
        self.host.ok("page.open", path="index.htm")
        self.host.ok("page.select", after="<p>")
        self.click("&View Cart")
        self.assertIn("frmViewCart", self.visible_forms())
        self.assertEqual(self.host.ok("settings.get", app=APP, section=self.url, key="ItemFile")["value"],
                         "C:\\shop\\items.txt")

        # The picker's tree of the server web, in order.
        self.host.ok("form.click", form="frmViewCart", control="Command3")
        w = self.url
        self.assertEqual([shape(n) for n in self.tree()], [
            (w, w, [("news", w + "/news", [("today.htm", None, [])]),
                    (PROPERTIES_FILE, w + "/" + PROPERTIES_FILE, []), ("index.htm", w + "/index.htm", [])])])

        # An import creates images on the server and puts the picture there.
        local = os.path.join(self.profile.root, "pics", "logo.gif")
        write(local, b"GIF89a logo")
        self.host.ok("filedialog.queue", path=local)
        self.host.ok("form.click", form="frmFolderList", control="Command3")
        self.assertEqual(self.get("images/logo.gif"), b"GIF89a logo")
        self.assertEqual(find_control(self.host.ok("form.get", form="frmViewCart"), "Text2")["text"],
                         "images/logo.gif")

        # A page pasted into by the add-in and saved is what the server gives.
        self.host.ok("form.click", form="frmViewCart", control="Command4")
        text = self.host.ok("page.text")["text"]
        self.assertNotEqual(text.encode(), PAGE_TEXT)
        self.host.ok("page.save")
        self.assertEqual(self.get("index.htm"), text.encode("utf-8"))

        # Changed on the server meanwhile: refused at save, and the edit stays in the editor.
        time.sleep(1.1)
        self.host.ok("page.select", start=0, end=6)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        edited = self.host.ok("page.text")["text"]
        write(os.path.join(self.served, "index.htm"), b"<p>theirs</p>")
        self.server.adopt(os.path.join(self.served, "index.htm"))
        reply = self.host.send("page.save")
        self.assertFalse(reply["ok"])
        self.assertIn("was changed on the server since it was opened", reply["error"])
        self.assertEqual(self.host.ok("page.text")["text"], edited)
        self.assertEqual(self.get("index.htm"), b"<p>theirs</p>")
        self.assertEqual(len(events_of(self.host.ok("web.files"), "credentials")), 0)


if __name__ == "__main__":
    unittest.main()
