"""Saves to a web on a server that other authors write too, through fphost --automation against
Apache httpd with mod_dav on loopback: two authors saving one page at once, the store properties
file changed on the server since it was read, redirects to another server, a repeated sign-in, a
server that died or cut the connection, and one that does not lock. (A lock another author holds
is in test_server_webs.)"""
import os
import sys
import threading
import time
import unittest

from dav_server import DavServer
from dav_stand_in import StandIn, member, serve
from fphost_driver import TOLVARIFP, Host, Profile, events_of, find_control, message_texts
from test_host_webs import read, write
from test_server_webs import CREDENTIALS_KEY, lock
from test_store_check import KEY, STORE_PROPS, properties_bytes
from tolvari_names import APP, MENU, PROPERTIES_FILE

TRIALS = 10
PAGE = b"<p>one two three</p>\r\n"
# The two authors' edits: each cuts a different stretch of the page.
CUTS = [(0, 3), (3, 7)]
USER, PASSWORD = "ann", "first pass"


def cut(data, start, end):
    return data[:start] + data[end:]


class ServerCase(unittest.TestCase):
    auth = None

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.served = os.path.join(self.profile.root, "served")
        write(os.path.join(self.served, "index.htm"), PAGE)
        self.server = DavServer(self.served, prefix="web", auth=self.auth, users={USER: PASSWORD}).start()
        self.addCleanup(self.server.stop)
        self.url = self.server.url
        self.address = self.server.origin[len("http://"):]

    def start_host(self, profile=None, **env):
        host = Host(profile or self.profile, **env)
        self.addCleanup(host.quit)
        return host

    def served_file(self, name):
        return os.path.join(self.served, name)

    def put_on_server(self, name, data):
        write(self.served_file(name), data)
        self.server.adopt(self.served_file(name))


def edit(host, start, end):
    host.ok("page.select", start=start, end=end)
    host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])


class TwoAuthors(ServerCase):
    """Two hosts of two users on one server page, both saving at the same moment."""

    def setUp(self):
        super().setUp()
        second = Profile()
        self.addCleanup(second.cleanup)
        self.hosts = [self.start_host(), self.start_host(second)]
        for host in self.hosts:
            host.ok("web.open", url=self.url)

    def save_at_once(self):
        start = threading.Barrier(len(self.hosts))
        replies = [None] * len(self.hosts)

        def save(index):
            start.wait()
            replies[index] = self.hosts[index].send("page.save")
        threads = [threading.Thread(target=save, args=(i,)) for i in range(len(self.hosts))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        return replies

    def close_pages(self, replies):
        for host, reply in zip(self.hosts, replies):
            if not reply["ok"]:
                host.ok("msgbox.queue", button="no")  # "Save changes to index.htm?": no
            host.ok("page.close")

    def trial(self, strong):
        self.put_on_server("index.htm", PAGE)
        if strong:
            time.sleep(1.1)  # Apache's tag for the page turns strong
        for host, (start, end) in zip(self.hosts, CUTS):
            host.ok("page.open", path="index.htm")
            edit(host, start, end)
        replies = self.save_at_once()
        self.close_pages(replies)
        return replies

    def test_exactly_one_of_two_saves_at_once_succeeds_and_the_server_holds_its_bytes(self):
        outcomes = {}
        for strong in (False, True):
            kind = "strong tag" if strong else "weak tag"
            outcomes[kind] = {"one saved": 0, "both saved": 0, "none saved": 0}
            for number in range(TRIALS):
                replies = self.trial(strong)
                saved = [i for i, reply in enumerate(replies) if reply["ok"]]
                outcomes[kind][{0: "none saved", 1: "one saved"}.get(len(saved), "both saved")] += 1
                with self.subTest(kind=kind, trial=number):
                    self.assertEqual(len(saved), 1, replies)
                    (winner,) = saved
                    (loser,) = [reply for reply in replies if not reply["ok"]]
                    self.assertTrue(loser["error"], loser)
                    self.assertEqual(read(self.served_file("index.htm")), cut(PAGE, *CUTS[winner]))
        print(f"\n{TRIALS} trials each: {outcomes}", file=sys.stderr)


class PropertiesPublication(ServerCase):
    """Update Store Properties on a server web writes over the properties file only while it is
    the version the check read."""
    OURS = properties_bytes("10442", b"", "C:\\shop\\items.txt", "Tab")
    THEIRS = properties_bytes("77777", b"", "C:\\theirs\\items.txt", "Comma")

    def setUp(self):
        super().setUp()
        self.profile.register(TOLVARIFP)
        self.put_on_server(PROPERTIES_FILE, self.OURS)
        self.host = self.start_host(TOLVARI_SCRAMBLER_KEY=KEY, TOLVARI_STORE_BASE="http://127.0.0.1:9")
        self.host.ok("web.open", url=self.url)

    def update(self):
        self.host.ok("bars.click", bar=STORE_PROPS[0], path=STORE_PROPS[1])
        self.host.ok("form.set", form="frmSetup", control="Text1", text="10443")
        return self.host.ok("form.click", form="frmSetup", control="Command9")

    def test_the_file_is_written_over_when_unchanged_and_refused_when_changed_since_read(self):
        with self.subTest("unchanged since the check read it"):
            self.assertEqual(events_of(self.update(), "msgbox"), [])
            self.assertTrue(read(self.served_file(PROPERTIES_FILE)).startswith(b"10443\r\n"))
        with self.subTest("changed on the server after the check read it"):
            self.host.ok("bars.click", bar=STORE_PROPS[0], path=STORE_PROPS[1])
            self.host.ok("form.set", form="frmSetup", control="Text1", text="10444")
            self.put_on_server(PROPERTIES_FILE, self.THEIRS)
            reply = self.host.ok("form.click", form="frmSetup", control="Command9")
            self.assertEqual(len(events_of(reply, "msgbox")), 1, reply)
            self.assertEqual(read(self.served_file(PROPERTIES_FILE)), self.THEIRS)


class ImageImport(ServerCase):
    """The picker's import of a picture over a name already in images: under the server's lock."""

    def test_an_import_over_a_picture_writes_it_unless_another_author_holds_its_lock(self):
        self.profile.register(TOLVARIFP)
        self.put_on_server(PROPERTIES_FILE, PropertiesPublication.OURS)
        self.put_on_server("images/logo.gif", b"GIF89a old")
        self.server.adopt(self.served_file("images"))
        host = self.start_host(TOLVARI_SCRAMBLER_KEY=KEY, TOLVARI_STORE_BASE="http://127.0.0.1:9")
        host.ok("web.open", url=self.url)
        host.ok("bars.click", bar="", path=[MENU, "&View Cart"])
        host.ok("form.click", form="frmViewCart", control="Command3")
        local = os.path.join(self.profile.root, "pics", "logo.gif")
        for what, data, locked, expected in [
                ("over the picture there", b"GIF89a new", False, b"GIF89a new"),
                ("while another author holds its lock", b"GIF89a newer", True, b"GIF89a new")]:
            with self.subTest(what):
                write(local, data)
                if locked:
                    lock(self.url + "/images/logo.gif")
                host.ok("filedialog.queue", path=local)
                reply = host.ok("form.click", form="frmFolderList", control="Command3")
                told = message_texts(reply)[1:]  # after the notice about copying
                if locked:
                    self.assertEqual(len(told), 1, reply)
                    self.assertTrue(told[0].endswith("The file logo.gif is being saved by another author; try again."),
                                    told)
                else:
                    self.assertEqual(told, [])
                    self.assertEqual(find_control(host.ok("form.get", form="frmViewCart"), "Text2")["text"],
                                     "images/logo.gif")
                self.assertEqual(read(self.served_file("images/logo.gif")), expected)


class Elsewhere(StandIn):
    """Another server's content, which the web's server redirects to."""

    def do_GET(self):
        self.answer(200, properties_bytes("66666", b"", "C:\\elsewhere.txt", "Tab"))


class Redirecting(StandIn):
    """A WebDAV stand-in that lists a page and the properties file and sends every GET elsewhere."""
    elsewhere = None

    def do_PROPFIND(self):
        self.read_body()
        members = [member("/web/", True), member("/web/page.htm", False), member("/web/" + PROPERTIES_FILE, False)]
        if self.path != "/web/":
            members = [m for m in members if self.path in m]
        self.answer_listing(members)

    def do_HEAD(self):
        self.answer(200, headers=[("ETag", '"1"')])

    def do_GET(self):
        self.answer(302, headers=[("Location", self.elsewhere + self.path)])


class RedirectToAnotherServer(unittest.TestCase):
    def serve(self, handler):
        return f"http://127.0.0.1:{serve(self, handler).server_address[1]}"

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        Redirecting.elsewhere = self.elsewhere = self.serve(Elsewhere)
        self.origin = self.serve(Redirecting)
        self.url = self.origin + "/web"
        self.host = Host(self.profile, TOLVARI_SCRAMBLER_KEY=KEY, TOLVARI_STORE_BASE="http://127.0.0.1:9")
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", url=self.url)

    def test_a_page_is_not_read_from_another_server(self):
        reply = self.host.send("page.open", path="page.htm")
        self.assertFalse(reply["ok"])
        self.assertIn(self.elsewhere, reply["error"])
        self.assertIn(self.origin, reply["error"])
        self.assertIsNone(self.host.ok("host")["activePage"])

    def test_the_properties_file_is_not_taken_from_another_server(self):
        self.host.ok("bars.click", bar=STORE_PROPS[0], path=STORE_PROPS[1])
        values = self.host.ok("settings.section", app=APP, section=self.url)["values"]
        self.assertNotEqual(values.get("strUserName"), "66666")
        self.assertNotEqual(values.get("ItemFile"), "C:\\elsewhere.txt")


class RepeatedSignIn(ServerCase):
    auth = "Basic"

    def remembered_user(self, host):
        return host.ok("registry.get", key=CREDENTIALS_KEY + self.server.origin, name="User")["value"]

    def test_remembered_credentials_stay_until_new_ones_have_worked(self):
        first = self.start_host()
        first.ok("credentials.queue", user=USER, password=PASSWORD, remember=True)
        first.ok("web.open", url=self.url)
        first.quit()
        self.server.set_users({USER: "second pass"})
        host = self.start_host()
        with self.subTest("the new question is cancelled"):
            reply = host.send("web.open", url=self.url)
            self.assertFalse(reply["ok"])
            self.assertEqual(len(events_of(reply, "credentials")), 1)
            self.assertEqual(self.remembered_user(host), USER)
        with self.subTest("new credentials that are refused too"):
            host.ok("credentials.queue", user="bob", password="wrong", remember=True)
            self.assertFalse(host.send("web.open", url=self.url)["ok"])
            self.assertEqual(self.remembered_user(host), USER)
        with self.subTest("new credentials that work replace them"):
            host.ok("credentials.queue", user=USER, password="second pass", remember=True)
            host.ok("web.open", url=self.url)
            self.assertEqual(self.remembered_user(host), USER)
            host.quit()
            again = self.start_host()
            self.assertEqual(events_of(again.ok("web.open", url=self.url), "credentials"), [])


class PageDeleted(ServerCase):
    def test_a_page_deleted_on_the_server_since_it_was_opened_is_made_again_only_after_yes(self):
        host = self.start_host()
        host.ok("web.open", url=self.url)
        host.ok("page.open", path="index.htm")
        edit(host, 0, 3)
        os.remove(self.served_file("index.htm"))
        reply = host.send("page.save")
        self.assertFalse(reply["ok"])
        self.assertIn("was changed on the server since it was opened", reply["error"])
        self.assertFalse(os.path.exists(self.served_file("index.htm")))
        host.ok("page.save")
        self.assertEqual(read(self.served_file("index.htm")), host.ok("page.text")["text"].encode())


class ServerDied(ServerCase):
    def test_a_save_after_the_server_was_killed_names_the_server_and_what_happened(self):
        host = self.start_host()
        host.ok("web.open", url=self.url)
        host.ok("page.open", path="index.htm")
        edit(host, 0, 3)
        self.server.kill()
        # The connection kept from before may be found cut or be given up for a new one first.
        told = [f"The server {self.address} {what} while saving index.htm; nothing was changed there."
                for what in ("closed the connection", "could not be connected to")]
        for attempt, expected in [("first", told), ("again", told[1:])]:
            with self.subTest(attempt):
                reply = host.send("page.save")
                self.assertFalse(reply["ok"])
                self.assertIn(reply["error"], expected)
        self.assertEqual(read(self.served_file("index.htm")), PAGE)


class WithoutLocks(StandIn):
    """A WebDAV server of class 1 (no LOCK), holding one page; `cut` makes it drop the connection
    on a PUT instead of answering."""
    cut = False
    page = PAGE

    def do_PROPFIND(self):
        self.read_body()
        self.answer_listing([member("/web/", True)])

    def etag(self):
        return f'"{len(WithoutLocks.page)}-{hash(WithoutLocks.page) & 0xffff:x}"'

    def do_GET(self):
        self.answer(200, WithoutLocks.page, [("ETag", self.etag())])

    def do_HEAD(self):
        self.answer(200, headers=[("ETag", self.etag())])

    def do_LOCK(self):
        self.read_body()
        self.answer(405, headers=[("Allow", "GET, HEAD, PUT, PROPFIND")])

    def do_PUT(self):
        body = self.read_body()
        if self.cut:
            self.close_connection = True
            return
        WithoutLocks.page = body
        self.answer(204)


class ServerWithoutLocks(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.server = serve(self, WithoutLocks)
        self.addCleanup(setattr, WithoutLocks, "cut", False)
        WithoutLocks.page = PAGE
        self.address = f"127.0.0.1:{self.server.server_address[1]}"
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", url=f"http://{self.address}/web")
        self.host.ok("page.open", path="index.htm")

    def test_saves_go_on_with_the_check_alone_and_the_user_is_told_once(self):
        notes = []
        for start in (0, 1):
            edit(self.host, start, start + 1)
            notes.append([e["text"] for e in events_of(self.host.ok("page.save"), "note")])
        self.assertEqual(notes, [[f"The server http://{self.address} does not lock files: saves there are checked"
                                  " for others' changes without a lock, which two saves at the same moment can slip"
                                  " past."], []])
        self.assertEqual(WithoutLocks.page, cut(cut(PAGE, 0, 1), 1, 2))

    def test_a_server_that_cuts_the_connection_is_told_so(self):
        edit(self.host, 0, 3)
        WithoutLocks.cut = True
        reply = self.host.send("page.save")
        self.assertFalse(reply["ok"])
        self.assertEqual(reply["error"], f"The server {self.address} closed the connection while saving index.htm;"
                                         " nothing was changed there.")
        self.assertEqual(WithoutLocks.page, PAGE)


if __name__ == "__main__":
    unittest.main()
