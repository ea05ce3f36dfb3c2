"""Webs on a server through fphost --automation, against Apache httpd with mod_dav on loopback:
listing, pages with their entity tags, new webs, sign-in, and the server faults; the faults
Apache will not give on demand come from a small WebDAV stand-in on loopback."""
import http.client
import json
import os
import socket
import ssl
import subprocess
import time
import unittest
import urllib.request

from dav_server import DavServer
from dav_stand_in import XML, StandIn, member, multistatus, serve
from fphost_driver import Host, Profile, events_of, message_texts
from test_host_webs import WEB_TOO_LARGE, read, write

MAX_WALK_DEPTH = 64
MAX_WALK_FOLDERS = 10_000
ANSWER_CAP = 16 * 1024 * 1024
# 1.4 MB of elements nested 200,000 deep inside a property.
NESTED_ANSWER = ('<?xml version="1.0"?><D:multistatus xmlns:D="DAV:"><D:response><D:href>/web/a.htm</D:href>'
                 "<D:propstat><D:prop>" + "<D:n>" * 200_000 + "</D:n>" * 200_000 + "</D:prop>"
                 "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>").encode()
USER, PASSWORD = "ann", "s3cret pass"
CREDENTIALS_KEY = "HKEY_CURRENT_USER\\Software\\fphost\\Credentials\\"


def plain_get(url):
    with urllib.request.urlopen(url, timeout=10) as answer:
        return answer.read()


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

    def test_opening_lists_the_root_once_for_the_check_and_the_window(self):
        before = len(self.server.requests())
        self.host.ok("web.open", url=self.url)
        root_listings = [r for r in self.server.requests()[before:] if r == "PROPFIND /shop web/ 1 207"]
        self.assertEqual(len(root_listings), 1, self.server.requests()[before:])

    def test_path_takes_an_address_or_a_file_url_too(self):
        self.assertEqual(self.host.ok("web.open", path=self.url)["url"], self.url)
        self.assertEqual(self.host.ok("web.open", path="file://" + self.served)["url"], "file://" + self.served)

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
                self.assertEqual(len(message_texts(reply)), 1)
                self.assertIn("Keep your edits in the editor? (Yes: the next Save replaces the changed page. No reloads "
                              "the page from the server.)", message_texts(reply)[0])
                self.assertEqual(read(self.served_file("news/today.htm")), b"<p>theirs " + moment.encode() + b"</p>")
                self.assertEqual(self.host.ok("page.text")["text"], "news/today.htm</p>\r\n")
                time.sleep(1.1)
        with self.subTest("the save after Yes writes the edits over the changed page"):
            self.host.ok("page.save")
            self.assertEqual(read(self.served_file("news/today.htm")), b"news/today.htm</p>\r\n")
        with self.subTest("No reloads the page"):
            time.sleep(1.1)
            self.change_on_server("news/today.htm", b"<p>theirs weak tag</p>")
            self.host.ok("msgbox.queue", button="no")
            self.assertFalse(self.host.send("page.save")["ok"])
            self.assertEqual(self.host.ok("page.text")["text"], "<p>theirs weak tag</p>")
            self.assertEqual(read(self.served_file("news/today.htm")), b"<p>theirs weak tag</p>")

    def test_a_save_refused_on_closing_the_page_is_told_once_and_keeps_the_page(self):
        self.host.ok("web.open", url=self.url)
        time.sleep(1.1)  # a strong tag, as above
        self.host.ok("page.open", path="news/today.htm")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        self.change_on_server("news/today.htm", b"<p>theirs</p>")
        reply = self.host.ok("bars.click", bar="", path=["&File", "Close &Page"])  # "Save changes?" takes Yes
        told = message_texts(reply)
        self.assertEqual(len(told), 2, told)
        self.assertIn("Save changes to news/today.htm?", told[0])
        self.assertIn("Keep your edits in the editor?", told[1])
        self.assertEqual(self.host.ok("page.text")["text"], "news/today.htm</p>\r\n")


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


class SignIn(ServerWebCase):
    auth = "Basic"
    users = {USER: PASSWORD}

    def origin_events(self, reply):
        return [(e["origin"], e["user"], e["remember"]) for e in events_of(reply, "credentials")]

    def test_the_user_is_asked_once_per_origin_and_the_password_never_shows(self):
        self.host.ok("credentials.queue", user=USER, password=PASSWORD)
        reply = self.host.ok("web.open", url=self.url)
        self.assertEqual(self.origin_events(reply), [(self.server.origin, USER, False)])
        self.assertNotIn(PASSWORD, json.dumps(reply))
        for cmd, args in [("web.files", {}), ("page.open", {"path": "a.htm"}), ("page.save", {}),
                          ("web.open", {"url": self.url + "/news"})]:
            with self.subTest(cmd):
                self.assertEqual(self.origin_events(self.host.ok(cmd, **args)), [])
        self.assertIsNone(self.host.ok("registry.get", key=CREDENTIALS_KEY + self.server.origin, name="User")["value"])

    def test_remembered_credentials_are_kept_protected_and_serve_the_next_host(self):
        self.host.ok("credentials.queue", user=USER, password=PASSWORD, remember=True)
        self.host.ok("web.open", url=self.url)
        key = CREDENTIALS_KEY + self.server.origin
        self.assertEqual(self.host.ok("registry.get", key=key, name="User")["value"], USER)
        stored = self.host.ok("registry.get", key=key, name="Password")["value"]
        self.assertNotIn(PASSWORD, stored)
        self.assertNotIn(PASSWORD.encode(), read(os.path.join(self.profile.config, "fphost", "registry.db")))
        self.host.quit()
        with Host(self.profile) as again:
            reply = again.ok("web.open", url=self.url)
            self.assertEqual(self.origin_events(reply), [])
            self.assertEqual(len(again.ok("web.files")["files"]), 14)

    def test_a_refused_password_is_asked_again_saying_so(self):
        for password in ("wrong", PASSWORD):
            self.host.ok("credentials.queue", user=USER, password=password)
        reply = self.host.ok("web.open", url=self.url)
        self.assertEqual([(e["user"], e["refused"]) for e in events_of(reply, "credentials")],
                         [(USER, False), (USER, True)])
        self.assertEqual(len(self.host.ok("web.files")["files"]), 14)

    def test_a_refused_or_missing_sign_in_fails_clearly_and_the_host_goes_on(self):
        wrong = dict(user=USER, password="wrong")
        for what, queued, expected, asked in [
                ("three refused answers", [wrong] * 3, "refused the user name and password", [False, True, True]),
                ("nothing given", [dict(cancel=True)], "asks for a user name and password, and none was given",
                 [False]),
                ("refused, then nothing given", [wrong, dict(cancel=True)],
                 "asks for a user name and password, and none was given", [False, True])]:
            with self.subTest(what):
                for answer in queued:
                    self.host.ok("credentials.queue", **answer)
                reply = self.host.send("web.open", url=self.url)
                self.assertFalse(reply["ok"])
                self.assertEqual(reply["error"].count(self.server.origin), 1, reply["error"])
                self.assertIn(self.url + "/", reply["error"])
                self.assertIn(expected, reply["error"])
                self.assertIn("401", reply["error"])
                self.assertEqual([e["refused"] for e in events_of(reply, "credentials")], asked)
        self.assertIsNone(self.host.ok("host")["activeWeb"])


class DigestSignIn(ServerWebCase):
    auth = "Digest"
    users = {USER: PASSWORD}

    def test_digest_credentials_open_the_web(self):
        self.host.ok("credentials.queue", user=USER, password=PASSWORD)
        self.host.ok("web.open", url=self.url)
        self.assertEqual(len(self.host.ok("web.files")["files"]), 14)


def lock(url):
    """Takes an exclusive write lock on the resource, as another author's editor would."""
    address = urllib.request.urlparse(url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=10)
    body = ('<?xml version="1.0"?><D:lockinfo xmlns:D="DAV:"><D:lockscope><D:exclusive/></D:lockscope>'
            "<D:locktype><D:write/></D:locktype><D:owner>someone else</D:owner></D:lockinfo>")
    connection.request("LOCK", address.path, body, {"Content-Type": "application/xml", "Timeout": "Second-60"})
    answer = connection.getresponse()
    answer.read()
    connection.close()
    if answer.status != 200:
        raise AssertionError(f"LOCK gave {answer.status}")


class ApacheFaults(ServerWebCase):
    """Each failure names the address and the server's answer, writes nothing, and the host goes on."""

    def test_each_refusal_of_the_server_is_told_and_nothing_is_half_written(self):
        os.chmod(self.served_file("a.htm"), 0)
        self.host.ok("web.open", url=self.url)
        page = self.url + "/news/today.htm"
        rows = [
            ("403", "page.open", dict(path="a.htm"), self.url + "/a.htm", "403 Forbidden"),
            ("404", "page.open", dict(path="gone.htm"), self.url + "/gone.htm", "404 Not Found"),
            ("409", "web.new", dict(path=self.url + "/no/such/fresh"), self.url + "/no/such/fresh/", "409 Conflict"),
        ]
        for what, cmd, args, address, answer in rows:
            with self.subTest(what):
                reply = self.host.send(cmd, **args)
                self.assertFalse(reply["ok"])
                self.assertIn(address, reply["error"])
                self.assertIn(answer, reply["error"])
        self.assertFalse(os.path.exists(self.served_file("no")))
        with self.subTest("423"):
            self.host.ok("page.open", path="news/today.htm")
            self.host.ok("page.select", start=0, end=3)
            self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
            lock(page)
            reply = self.host.send("page.save")
            self.assertFalse(reply["ok"])
            self.assertEqual(reply["error"], "The page today.htm is being saved by another author; try again.")
            self.assertEqual(read(self.served_file("news/today.htm")), b"<p>news/today.htm</p>\r\n")
            self.assertEqual(self.host.ok("page.text")["text"], "news/today.htm</p>\r\n")
        self.assertEqual(self.host.ok("host")["activeWeb"], self.url)

    def test_a_server_that_goes_down_or_refuses_is_told(self):
        self.host.ok("web.open", url=self.url)
        self.server.stop()
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            closed = f"http://127.0.0.1:{probe.getsockname()[1]}/web"
        for what, cmd, args, address in [("down", "web.files", {}, self.url + "/"),
                                         ("refused", "web.open", dict(url=closed), closed + "/")]:
            with self.subTest(what):
                reply = self.host.send(cmd, **args)
                self.assertFalse(reply["ok"])
                self.assertIn(address + " cannot be reached", reply["error"])
        self.assertEqual(self.host.ok("host")["activeWeb"], self.url)


class FaultyDav(StandIn):
    """A WebDAV stand-in for the answers Apache will not give on demand; `fault` picks one."""
    fault = None
    page = b"<p>page</p>\r\n"

    def do_PROPFIND(self):
        self.read_body()
        if self.fault == "slow":
            time.sleep(0.8)
        if self.fault == "deep":
            return self.answer(207, NESTED_ANSWER, XML)
        if self.fault == "malformed":
            return self.answer(207, b'<?xml version="1.0"?><D:multistatus xmlns:D="DAV:"><D:response><D:href>', XML)
        self.answer_listing([member("/web/", True), member("/web/page.htm", False)])

    def do_GET(self):
        if self.fault == "huge":
            self.send_response(200)
            self.send_header("Content-Length", str(ANSWER_CAP + 1))
            self.end_headers()
            block = b"x" * 65536
            try:
                for _ in range(ANSWER_CAP // len(block) + 1):
                    self.wfile.write(block)
            except OSError:
                pass
            return
        self.answer(200, self.page, [("ETag", '"1"')])

    def do_HEAD(self):
        self.answer(200, headers=[("ETag", '"1"')])

    def do_PUT(self):
        self.read_body()
        if self.fault == "full":
            return self.answer(507, b"no room")
        self.answer(201)


class StandInFaults(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.server = serve(self, FaultyDav)
        self.addCleanup(setattr, FaultyDav, "fault", None)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/web"
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def test_answers_a_real_server_will_not_give_are_told_with_the_address(self):
        rows = [
            ("507", "full", "page.save", {}, self.url + "/page.htm", "507 Insufficient Storage"),
            ("malformed listing", "malformed", "web.files", {}, self.url + "/", "not a WebDAV listing"),
            ("over the cap", "huge", "page.open", dict(path="other.htm"), self.url + "/other.htm",
             f"larger than {ANSWER_CAP} bytes"),
        ]
        for what, fault, cmd, args, address, answer in rows:
            with self.subTest(what):
                FaultyDav.fault = None
                self.host.ok("web.open", url=self.url)
                self.host.ok("page.open", path="page.htm")
                self.host.ok("page.select", start=0, end=3)
                self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
                FaultyDav.fault = fault
                reply = self.host.send(cmd, **args)
                self.assertFalse(reply["ok"])
                self.assertIn(address, reply["error"])
                self.assertIn(answer, reply["error"])
                self.assertEqual(self.host.ok("page.text")["text"], "page</p>\r\n")
                FaultyDav.fault = None
                self.host.ok("page.close")

    def test_an_answer_nested_deep_is_refused_at_once(self):
        FaultyDav.fault = "deep"
        start = time.monotonic()
        reply = self.host.send("web.open", url=self.url)
        seconds = time.monotonic() - start
        self.assertFalse(reply["ok"])
        self.assertIn(self.url + "/", reply["error"])
        self.assertIn("levels deep", reply["error"])
        self.assertLess(seconds, 0.5)

    def test_a_slow_answer_shows_progress_naming_the_address(self):
        FaultyDav.fault = "slow"
        reply = self.host.ok("web.open", url=self.url)
        addresses = [e["address"] for e in events_of(reply, "progress")]
        self.assertTrue(addresses)
        self.assertEqual(set(addresses), {self.url + "/"})
        FaultyDav.fault = None
        self.assertEqual(events_of(self.host.ok("web.files"), "progress"), [])


class Tls(unittest.TestCase):
    def test_a_certificate_that_is_not_trusted_is_refused(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        cert, key = os.path.join(profile.root, "cert.pem"), os.path.join(profile.root, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server = serve(self, FaultyDav, lambda plain: context.wrap_socket(plain, server_side=True))
        url = f"https://127.0.0.1:{server.server_address[1]}/web"
        with Host(profile) as host:
            reply = host.send("web.open", url=url)
            self.assertFalse(reply["ok"])
            self.assertIn(url + "/", reply["error"])
            self.assertIn("certificate", reply["error"])


class EndlessFolders(StandIn):
    """A WebDAV stand-in whose every folder holds itself (as "." spelt two ways) and one more folder."""

    def do_PROPFIND(self):
        self.read_body()
        path = self.path if self.path.endswith("/") else self.path + "/"
        self.answer_listing([member(path, True), member(path + "%2E/", True), member(path + "./", True),
                             member(path + "d/", True), member(path + "f.htm", False)])


class FanOut(StandIn):
    """A WebDAV stand-in whose every folder holds two more, a/ and b/."""
    listed = 0

    def do_PROPFIND(self):
        self.read_body()
        FanOut.listed += 1
        path = self.path if self.path.endswith("/") else self.path + "/"
        body = multistatus(member(href, True) for href in (path, path + "a/", path + "b/"))
        # One write: a head and a body sent apart wait out the client's delayed acknowledgement.
        self.wfile.write(f"HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                         f"Content-Length: {len(body)}\r\n\r\n".encode() + body)


class WalkBound(unittest.TestCase):
    def test_a_server_whose_every_folder_holds_two_more_is_told_too_large(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        server = serve(self, FanOut)
        with Host(profile) as host:
            host.ok("web.open", url=f"http://127.0.0.1:{server.server_address[1]}/web")
            FanOut.listed = 0
            start = time.monotonic()
            reply = host.send("web.files")
            self.assertLess(time.monotonic() - start, 20)
            self.assertFalse(reply["ok"])
            self.assertEqual(reply["error"], WEB_TOO_LARGE)
            self.assertLessEqual(FanOut.listed, MAX_WALK_FOLDERS + 1)
            self.assertEqual(host.ok("host")["version"], "6.0")

    def test_a_server_web_that_lists_itself_and_never_ends_is_walked_to_a_bound(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        server = serve(self, EndlessFolders)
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
