"""What the host opens, and with what: a desktop without an opener (no xdg-open on PATH) shows local
pages in the host's own viewer and names a remote address for the author; a row of the folder list
opens a page in the editor, a picture in the viewer and any other file through the desktop's opener."""
import os
import re
import shutil
import unittest

from dav_server import DavServer
from fphost_driver import TOLVARIFP, Host, Profile, events_of, message_texts
from test_host_webs import write
from tolvari_names import MENU

BASE = "http://127.0.0.1:9"
SIGN_UP = BASE + "/dwos-bin/signup?REFID=FPEXT"
VIEWER = "frmViewer"
HELP_PAGE = os.path.join(os.path.dirname(TOLVARIFP), "help", "GettingStarted.htm")
PAGE = b"<html><body><p>The page</p></body></html>\r\n"
# A 1x1 GIF.
PICTURE = bytes.fromhex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b")
ZIP = b"PK\x05\x06" + bytes(18)
# The viewer's caption once the engine shows the picture: its document names the picture's size.
PICTURE_CAPTION = "x.gif (1\u00d71) \u2013 fphost Viewer"
USER, PASSWORD = "ann", "s3cret pass"


def viewer_events(reply):
    return [e["address"] for e in events_of(reply, "open-viewer")]


def opened_addresses(reply):
    return [e["address"] for e in events_of(reply, "open-address")]


class OpenerCase(unittest.TestCase):
    """A web with a page, a picture and an archive, and a host whose PATH has or lacks xdg-open."""
    with_opener = True

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.web = os.path.join(self.profile.root, "web")
        for name, data in (("index.htm", PAGE), ("other.htm", PAGE), ("images/x.gif", PICTURE),
                           ("files/site.zip", ZIP)):
            write(os.path.join(self.web, name), data)
        bare = os.path.join(self.profile.root, "bin")
        os.makedirs(bare)
        path = os.environ["PATH"] if self.with_opener else bare
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE, PATH=path)
        self.addCleanup(self.host.quit)

    def click(self, *path):
        return self.host.ok("bars.click", bar="", path=list(path))

    def activate(self, path):
        return self.host.ok("window.activate", path=path)

    def viewer_caption(self):
        return self.host.ok("form.get", form=VIEWER)["caption"]


@unittest.skipUnless(shutil.which("xdg-open"), "needs the desktop's opener (xdg-utils)")
class WithOpenerTest(OpenerCase):
    def test_each_kind_of_file_opens_where_it_belongs(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        self.host.ok("page.select", start=0, end=0)
        self.host.ok("page.text")
        reply = self.activate("images/x.gif")
        self.assertEqual(reply["opened"], "viewer")
        picture = os.path.join(self.web, "images", "x.gif")
        self.assertEqual(viewer_events(reply), [picture])
        self.assertEqual(opened_addresses(reply), [])
        self.assertEqual(self.viewer_caption(), PICTURE_CAPTION)
        # The editor keeps its page, untouched.
        self.assertEqual(self.host.ok("host")["activePage"], "index.htm")
        self.assertEqual(self.host.ok("page.text")["text"], PAGE.decode())

        reply = self.activate("other.htm")
        self.assertEqual((reply["opened"], viewer_events(reply), opened_addresses(reply)), ("editor", [], []))
        self.assertEqual(self.host.ok("host")["activePage"], "other.htm")

        reply = self.activate("files/site.zip")
        self.assertEqual(reply["opened"], "opener")
        self.assertEqual(opened_addresses(reply), [os.path.join(self.web, "files", "site.zip")])
        self.assertEqual(self.host.ok("host")["activePage"], "other.htm")

    def test_only_a_file_row_is_activated(self):
        self.host.ok("web.open", path=self.web)
        for path in ("images", "nothing.gif"):
            with self.subTest(path=path):
                reply = self.host.send("window.activate", path=path)
                self.assertEqual(reply.get("error"), f"The folder list has no file {path}.")


class WithoutOpenerTest(OpenerCase):
    with_opener = False

    def test_help_opens_in_the_host_viewer(self):
        reply = self.click(MENU, "&Help")
        self.assertEqual((viewer_events(reply), opened_addresses(reply), message_texts(reply)), ([HELP_PAGE], [], []))
        with open(HELP_PAGE, encoding="utf-8", errors="replace") as page:
            title = re.search(r"<title>(.*?)</title>", page.read(), re.S | re.I).group(1).strip()
        self.assertEqual(self.viewer_caption(), title + " \u2013 fphost Viewer")

    def test_a_remote_address_is_named_for_the_author(self):
        reply = self.click(MENU, "Si&gn Up")
        self.assertEqual((viewer_events(reply), opened_addresses(reply)), ([], []))
        [message] = message_texts(reply)
        self.assertIn(SIGN_UP, message)
        self.assertIn("xdg-open", message)

    def test_preview_in_browser_shows_the_saved_page_in_the_viewer(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        reply = self.click("&File", "Preview in &Browser")
        self.assertEqual(viewer_events(reply), [os.path.join(self.web, "index.htm")])

    def test_a_picture_still_opens_and_another_file_is_refused(self):
        self.host.ok("web.open", path=self.web)
        self.assertEqual(self.activate("images/x.gif")["opened"], "viewer")
        reply = self.activate("files/site.zip")
        self.assertEqual((reply["opened"], viewer_events(reply), opened_addresses(reply)), ("refused", [], []))
        [message] = message_texts(reply)
        self.assertIn(os.path.join(self.web, "files", "site.zip"), message)


class ServerWebTest(unittest.TestCase):
    """A web on a server that asks for a sign-in."""

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        served = os.path.join(self.profile.root, "served")
        for name, data in (("index.htm", PAGE), ("images/x.gif", PICTURE), ("files/site.zip", ZIP)):
            write(os.path.join(served, name), data)
        self.server = DavServer(served, auth="Basic", users={USER: PASSWORD}).start()
        self.addCleanup(self.server.stop)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("credentials.queue", user=USER, password=PASSWORD)
        self.host.ok("web.open", path=self.server.url)

    def test_a_picture_is_shown_from_its_address_and_another_file_is_refused(self):
        reply = self.host.ok("window.activate", path="images/x.gif")
        self.assertEqual(reply["opened"], "viewer")
        self.assertEqual(viewer_events(reply), [self.server.url + "/images/x.gif"])
        # Read with the credentials the host knows, without asking again.
        self.assertEqual(events_of(reply, "credentials"), [])
        self.assertEqual(self.host.ok("form.get", form=VIEWER)["caption"], PICTURE_CAPTION)
        reply = self.host.ok("window.activate", path="files/site.zip")
        self.assertEqual((reply["opened"], opened_addresses(reply)), ("refused", []))
        [message] = message_texts(reply)
        self.assertIn("files/site.zip", message)
        self.assertEqual(self.host.ok("window.activate", path="index.htm")["opened"], "editor")


if __name__ == "__main__":
    unittest.main()
