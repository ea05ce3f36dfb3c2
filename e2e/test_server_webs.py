"""Webs on a server through fphost --automation, against Apache httpd with mod_dav on loopback:
listing, pages with their entity tags, new webs, sign-in, and the server faults; the faults
Apache will not give on demand come from a small WebDAV stand-in on loopback."""
import http.server
import os
import threading
import time
import unittest
import urllib.request

from dav_server import DavServer
from fphost_driver import Host, Profile, events_of

MAX_WALK_DEPTH = 64


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def read(path):
    with open(path, "rb") as source:
        return source.read()


def plain_get(url):
    with urllib.request.urlopen(url, timeout=10) as answer:
        return answer.read()


def messages(reply):
    return [e["text"] for e in events_of(reply, "msgbox")]


class ServerWebCase(unittest.TestCase):
    """A served folder with a few pages, Apache serving it, and a running host."""
    auth = None
    users = None

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.served = os.path.join(self.profile.root, "served")
        for name in ("index.htm", "B.htm", "a.htm", "my page.htm", "caf\u00e9.htm", ".hidden", "images/logo.gif",
                     "news/old/1998.htm", "news/today.htm", "Zeta/z.htm"):
            write(os.path.join(self.served, name), b"<p>" + name.encode() + b"</p>\r\n")
        self.server = DavServer(self.served, prefix="shop web", auth=self.auth, users=self.users).start()
        self.addCleanup(self.server.stop)
        self.url = self.server.url.replace(" ", "%20")
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def served_file(self, name):
        return os.path.join(self.served, name)

    def change_on_server(self, name, data):
        write(self.served_file(name), data)
        self.server.adopt(self.served_file(name))


class Listing(ServerWebCase):
    def test_a_server_web_lists_like_a_disk_web(self):
        self.assertEqual(self.host.ok("web.open", url=self.url + "/")["url"], self.url)
        self.assertEqual(self.host.ok("web.files")["files"], [
            {"path": "Zeta", "folder": True}, {"path": "Zeta/z.htm", "folder": False},
            {"path": "images", "folder": True}, {"path": "images/logo.gif", "folder": False},
            {"path": "news", "folder": True}, {"path": "news/old", "folder": True},
            {"path": "news/old/1998.htm", "folder": False}, {"path": "news/today.htm", "folder": False},
            {"path": ".hidden", "folder": False}, {"path": "B.htm", "folder": False},
            {"path": "a.htm", "folder": False}, {"path": "caf\u00e9.htm", "folder": False},
            {"path": "index.htm", "folder": False}, {"path": "my page.htm", "folder": False}])
        self.assertEqual(self.host.ok("host")["activeWeb"], self.url)

    def test_path_takes_an_address_too(self):
        self.assertEqual(self.host.ok("web.open", path=self.url)["url"], self.url)

    def test_a_folder_that_is_not_there_is_refused_with_the_answer(self):
        reply = self.host.send("web.open", url=self.url + "/nothing")
        self.assertFalse(reply["ok"])
        self.assertIn(self.url + "/nothing/", reply["error"])
        self.assertIn("404", reply["error"])
        self.assertIsNone(self.host.ok("host")["activeWeb"])


class Pages(ServerWebCase):
    def test_a_page_opened_pasted_into_and_saved_is_what_the_server_gives(self):
        self.host.ok("web.open", url=self.url)
        self.assertEqual(self.host.ok("page.open", path="my page.htm")["encoding"], "utf-8")
        self.assertEqual(self.host.ok("page.text")["text"], "<p>my page.htm</p>\r\n")
        # Written a moment ago, so Apache gives the page a weak entity tag: the save must still go through,
        # and so must a second save straight after it.
        for _ in range(2):
            self.host.ok("page.select", start=0, end=3)
            self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
            self.host.ok("page.save")
        self.assertEqual(plain_get(self.url + "/my%20page.htm"), b"page.htm</p>\r\n")
        self.assertEqual(self.host.ok("page.text")["text"], "page.htm</p>\r\n")

    def test_a_page_changed_on_the_server_is_not_overwritten_and_the_edit_stays(self):
        self.host.ok("web.open", url=self.url)
        time.sleep(1.1)  # let the page's tag turn strong, so that the If-Match path is the one taken
        self.host.ok("page.open", path="news/today.htm")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        for moment in ("strong tag", "weak tag"):
            with self.subTest(moment):
                self.change_on_server("news/today.htm", b"<p>theirs " + moment.encode() + b"</p>")
                reply = self.host.send("page.save")
                self.assertFalse(reply["ok"])
                self.assertIn("was changed on the server since it was opened", reply["error"])
                self.assertEqual(len(messages(reply)), 1)
                self.assertIn("Keep your edits in the editor?", messages(reply)[0])
                self.assertEqual(read(self.served_file("news/today.htm")), b"<p>theirs " + moment.encode() + b"</p>")
                self.assertEqual(self.host.ok("page.text")["text"], "news/today.htm</p>\r\n")
                time.sleep(1.1)


class NewWeb(ServerWebCase):
    def test_a_new_web_on_a_server_is_made_opened_and_announced(self):
        reply = self.host.ok("web.new", path=self.url + "/fresh")
        self.assertEqual(reply["url"], self.url + "/fresh")
        self.assertEqual([e["url"] for e in events_of(reply, "web-new")], [self.url + "/fresh"])
        self.assertEqual(self.host.ok("web.files")["files"], [{"path": "index.htm", "folder": False}])
        self.assertIn(b"<title>New Page</title>", plain_get(self.url + "/fresh/index.htm"))

    def test_an_address_that_is_there_is_refused(self):
        reply = self.host.send("web.new", path=self.url + "/news")
        self.assertFalse(reply["ok"])
        self.assertIn("405", reply["error"])
        self.assertEqual(read(self.served_file("news/today.htm")), b"<p>news/today.htm</p>\r\n")


class EndlessFolders(http.server.BaseHTTPRequestHandler):
    """A WebDAV stand-in whose every folder holds itself (as "." spelt two ways) and one more folder."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_PROPFIND(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        path = self.path if self.path.endswith("/") else self.path + "/"

        def member(href, collection):
            kind = "<D:collection/>" if collection else ""
            return (f"<D:response><D:href>{href}</D:href><D:propstat><D:prop><D:resourcetype>{kind}"
                    "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>")
        body = ('<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">' + member(path, True) + member(path + "%2E/", True)
                + member(path + "./", True) + member(path + "d/", True) + member(path + "f.htm", False)
                + "</D:multistatus>").encode()
        self.send_response(207)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class WalkBound(unittest.TestCase):
    def test_a_server_web_that_lists_itself_and_never_ends_is_walked_to_a_bound(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), EndlessFolders)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        with Host(profile) as host:
            host.ok("web.open", url=f"http://127.0.0.1:{server.server_address[1]}/web")
            files = host.ok("web.files")["files"]
            folders = [entry["path"] for entry in files if entry["folder"]]
            self.assertEqual(folders, ["/".join(["d"] * depth) for depth in range(1, MAX_WALK_DEPTH + 1)])
            self.assertEqual(len(files), 2 * MAX_WALK_DEPTH + 1)
            self.assertFalse([entry for entry in files if "." in entry["path"].split("/")])
            self.assertEqual(host.ok("host")["version"], "6.0")


if __name__ == "__main__":
    unittest.main()
