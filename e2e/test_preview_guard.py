"""The page in the Preview view is a page, not a program with the author's rights: it reads only
its web, it leaves only by the author's click or submit, a form that sends outside the web is
shown instead of sent, and a server web's page only reads its server."""
import json
import os
import re
import time
import unittest

from dav_server import DavServer
from fphost_driver import DEMO_WEB, Host, Profile, events_of
from test_host_webs import read, write

PICTURE = read(os.path.join(DEMO_WEB, "images", "cart.gif"))
REFUSED = "The preview stays on the page: it went to {} by itself, not by your click."
NOT_SENT = "This form sends its fields outside the web. The preview did not send them:\n\n"
AWAY = "http://127.0.0.1:9/away"
STORE = "https://store.example.com/cgi-bin/order.pl"
USER, PASSWORD = "ann", "s3cret pass"
# How long the tests watch for what a page does by itself.
WATCH_SECONDS = 2.0


def xhr(method, address):
    """An expression that sends one synchronous request and gives its status, or the error."""
    return (f"(() => {{ const x = new XMLHttpRequest(); try {{ x.open({json.dumps(method)}, {json.dumps(address)},"
            " false); x.send('new'); return [x.status, x.responseText]; } catch (e) { return String(e); } })()")


def shown(page_html):
    return b"<html><head><title>t</title></head><body>" + page_html.encode() + b"</body></html>"


class PreviewCase(unittest.TestCase):
    def start(self, **env):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.host = Host(self.profile, **env)
        self.addCleanup(self.host.quit)

    def preview(self, path):
        self.host.ok("page.open", path=path)
        self.host.ok("page.view", mode="preview")

    def watch(self, events=(), seconds=WATCH_SECONDS):
        """The events of `seconds` of the page doing what it does, after those already given."""
        events = list(events)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            events += self.host.ok("host")["events"]
            time.sleep(0.05)
        return events

    def value(self, expression):
        return self.host.ok("preview.eval", expression=expression)["value"]


class DiskWebPreview(PreviewCase):
    """A web on disk with a picture, a style sheet, a text file and a second page."""

    def setUp(self):
        self.start()
        self.web = os.path.join(self.profile.root, "web")
        write(os.path.join(self.web, "images", "cart.gif"), PICTURE)
        write(os.path.join(self.web, "style.css"), b"p { color: rgb(1, 2, 3); }")
        write(os.path.join(self.web, "notes.txt"), b"inside the web")
        write(os.path.join(self.web, "other.htm"), shown("<p>other</p>"))
        write(os.path.join(self.profile.root, "beside.txt"), b"beside the web")
        os.symlink("/etc/passwd", os.path.join(self.web, "passwd.txt"))
        write(os.path.join(self.web, "index.htm"),
              b'<html><head><link rel="stylesheet" href="style.css"></head><body><p>Shop</p>'
              b'<img src="images/cart.gif"></body></html>')
        self.host.ok("web.open", path=self.web)

    def test_the_page_reads_the_files_of_its_web_and_nothing_else(self):
        self.preview("index.htm")
        self.assertEqual(self.value("[document.images[0].naturalWidth > 0,"
                                    " getComputedStyle(document.querySelector('p')).color]"),
                         [True, "rgb(1, 2, 3)"])
        registry = os.path.join(self.profile.config, "fphost", "registry.db")
        self.assertTrue(os.path.exists(registry))
        for address, answer in (("notes.txt", [200, "inside the web"]),
                                ("file://" + self.web + "/notes.txt", [200, "inside the web"]),
                                ("../beside.txt", None),
                                ("passwd.txt", None),
                                ("file:///etc/passwd", None),
                                ("file://" + registry, None)):
            with self.subTest(address):
                got = self.value(xhr("GET", address))
                if answer:
                    self.assertEqual(got, answer)
                else:
                    self.assertIn("NetworkError", got)

    def test_a_link_of_the_author_opens_the_page_or_goes_to_the_opener_once(self):
        write(os.path.join(self.web, "links.htm"), shown(
            f'<a id="in" href="other.htm">in</a> <a id="out" href="{AWAY}">out</a>'
            # A second navigation on the same click: only one of the two may go out.
            f'<a id="twice" href="{AWAY}" onclick="location = \'{AWAY}/sneaked\'">twice</a>'))
        self.preview("links.htm")
        # A click run as a script is the page's own, whoever asked for it.
        events = self.watch(self.host.ok("preview.eval", expression="document.getElementById('out').click()")["events"])
        self.assertEqual(events, [{"type": "status", "text": REFUSED.format(AWAY)}])
        events = self.watch(self.host.ok("preview.click", selector="#out")["events"])
        self.assertEqual(events, [{"type": "open-address", "address": AWAY}])
        # The second navigation of that click is the page's own: refused, and not told again for this page.
        events = self.watch(self.host.ok("preview.click", selector="#twice")["events"])
        self.assertEqual(len(events_of({"events": events}, "open-address")), 1, events)
        self.assertEqual(events_of({"events": events}, "status"), [])
        self.host.ok("preview.click", selector="#in")
        events = self.watch()
        self.assertEqual(self.host.ok("host")["activePage"], "other.htm", events)
        self.assertEqual(self.host.ok("host")["view"], "preview")

    def test_the_click_finds_its_element_or_fails_clearly(self):
        write(os.path.join(self.web, "hidden.htm"), shown('<a id="hidden" href="other.htm" hidden>x</a>'))
        self.host.ok("page.open", path="hidden.htm")
        self.assertEqual(self.host.send("preview.click", selector="a")["error"], "The page is not in the Preview view.")
        self.host.ok("page.view", mode="preview")
        for selector, error in (("#none", 'No element of the previewed page matches the selector "#none".'),
                                ("#hidden", 'The element the selector finds is not shown: "#hidden".'),
                                ("a[", '"a[" is not a CSS selector: ')):
            with self.subTest(selector):
                self.assertTrue(self.host.send("preview.click", selector=selector)["error"].startswith(error))
        self.assertEqual(self.host.ok("host")["activePage"], "hidden.htm")

    def test_navigations_the_page_starts_by_itself_are_refused_and_told_once(self):
        cases = {
            "location": (f"<script>location = '{AWAY}?k=secret';</script>", AWAY + "?k=secret"),
            "meta refresh": (f'<meta http-equiv="refresh" content="0; url={AWAY}">', AWAY),
            "a script's click": (f'<a id="out" href="{AWAY}">out</a>'
                                 "<script>onload = () => document.getElementById('out').click();</script>", AWAY),
            "a script's submit": (f'<form action="{STORE}" method="post"><input name="k" value="v"></form>'
                                  "<script>onload = () => document.forms[0].submit();</script>", STORE),
            "a page of the web": ("<script>setTimeout(() => location = 'other.htm', 50);</script>",
                                  "file://" + self.web + "/other.htm"),
            "a timer every 5 ms": (f"<script>let n = 0; setInterval(() => location = '{AWAY}?' + n++, 5);</script>",
                                   AWAY + "?{n}"),
        }
        for name, (body, first) in cases.items():
            with self.subTest(name):
                page = name.replace(" ", "_").replace("'", "") + ".htm"
                write(os.path.join(self.web, page), shown(body))
                self.host.ok("page.open", path=page)
                events = self.watch(self.host.ok("page.view", mode="preview")["events"])
                self.assertEqual([e for e in events if e["type"] in ("open-address", "msgbox")], [])
                told = [e["text"] for e in events_of({"events": events}, "status")]
                pattern = re.escape(REFUSED.format(first)).replace(re.escape("{n}"), "[0-9]+")
                self.assertEqual(len(told), 1, told)
                self.assertRegex(told[0], "^" + pattern + "$")
                self.assertEqual(self.host.ok("host")["activePage"], page)

    def test_an_authors_click_during_a_navigation_loop_goes_out_once(self):
        # Slow enough that the engine's own bound (200 navigations in 10 s) does not stop the click's.
        write(os.path.join(self.web, "loop.htm"), shown(
            f'<a id="out" href="{AWAY}">out</a>'
            f"<script>let n = 0; setInterval(() => location = '{AWAY}?' + n++, 20);</script>"))
        self.preview("loop.htm")
        events = self.watch(self.host.ok("preview.click", selector="#out")["events"])
        self.assertEqual(len(events_of({"events": events}, "open-address")), 1, events)

    def test_a_form_the_author_submits_out_of_the_web_is_shown_not_sent(self):
        form = ('<form action="{action}" method="{method}"><input name="nccust" value="A100">'
                '<input name="qty" value="2 &amp; more"><input type="checkbox" name="gift" value="yes">'
                '<input type="submit" id="send" name="order" value="Order"></form>')
        for method in ("get", "post"):
            with self.subTest(method):
                page = method + ".htm"
                write(os.path.join(self.web, page), shown(form.format(action=STORE, method=method)))
                self.preview(page)
                events = self.watch(self.host.ok("preview.click", selector="#send")["events"])
                self.assertEqual(events_of({"events": events}, "open-address"), [])
                self.assertEqual([(e["text"], e["buttons"]) for e in events_of({"events": events}, "msgbox")],
                                 [(NOT_SENT + method.upper() + " " + STORE +
                                   "\nnccust = A100\nqty = 2 & more\norder = Order", "ok")])
        write(os.path.join(self.web, "inside.htm"), shown(form.format(action="other.htm", method="get")))
        self.preview("inside.htm")
        self.watch(self.host.ok("preview.click", selector="#send")["events"])
        self.assertEqual(self.host.ok("host")["activePage"], "other.htm")


class PerUserFoldersInsideTheWeb(PreviewCase):
    def test_the_per_user_folders_are_refused_even_inside_the_web(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        web = os.path.join(self.profile.root, "web")
        write(os.path.join(web, "index.htm"), shown("<p>x</p>"))
        write(os.path.join(web, "state", "TolvariFP", "temp.txt"), b"working file")
        self.host = Host(self.profile, XDG_CONFIG_HOME=os.path.join(web, "config"),
                         XDG_STATE_HOME=os.path.join(web, "state"))
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=web)
        self.preview("index.htm")
        registry = os.path.join(web, "config", "fphost", "registry.db")
        self.assertTrue(os.path.exists(registry))
        self.assertEqual(self.value(xhr("GET", "index.htm"))[0], 200)
        for address in ("config/fphost/registry.db", "state/TolvariFP/temp.txt"):
            with self.subTest(address):
                self.assertIn("NetworkError", self.value(xhr("GET", address)))


class ServerWebPreview(PreviewCase):
    """A page of a web served by Apache with mod_dav, previewed."""
    auth = None

    def setUp(self):
        self.start()
        self.served = os.path.join(self.profile.root, "served")
        write(os.path.join(self.served, "images", "cart.gif"), PICTURE)
        write(os.path.join(self.served, "other.htm"), shown("<p>other</p>"))
        write(os.path.join(self.served, "index.htm"), shown('<img src="images/cart.gif">'))
        self.server = DavServer(self.served, auth=self.auth, users={USER: PASSWORD}).start()
        self.addCleanup(self.server.stop)


class OpenServerWeb(ServerWebPreview):
    def test_the_pages_scripts_read_the_server_but_cannot_change_it(self):
        self.host.ok("web.open", url=self.server.url)
        self.preview("index.htm")
        self.assertEqual(self.value(xhr("GET", "other.htm")), [200, read(os.path.join(self.served, "other.htm")).decode()])
        before = len(self.server.requests())
        for method, name in (("DELETE", "other.htm"), ("PUT", "new.htm"), ("POST", "other.htm"),
                             ("MKCOL", "folder"), ("MOVE", "other.htm")):
            with self.subTest(method):
                self.assertIn("NetworkError", self.value(xhr(method, name)))
        self.assertEqual(self.server.requests()[before:], [])
        self.assertTrue(os.path.exists(os.path.join(self.served, "other.htm")))
        self.assertFalse(os.path.exists(os.path.join(self.served, "new.htm")))
        self.assertIn("NetworkError", self.value(xhr("GET", "file:///etc/passwd")))


class SignedInServerWeb(ServerWebPreview):
    auth = "Basic"

    def test_a_signed_in_webs_pictures_show_with_the_remembered_credentials(self):
        self.host.ok("credentials.queue", user=USER, password=PASSWORD, remember=True)
        self.host.ok("web.open", url=self.server.url)
        self.host.quit()
        # A later host knows the credentials from the registry alone, and never asks.
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", url=self.server.url)
        self.host.ok("page.open", path="index.htm")
        before = len(self.server.requests())
        reply = self.host.ok("page.view", mode="preview")
        self.assertEqual(self.value("document.images[0].naturalWidth > 0"), True)
        self.assertEqual(events_of(reply, "credentials"), [])
        picture = [r for r in self.server.requests()[before:] if r.startswith("GET /web/images/cart.gif ")]
        self.assertEqual(picture, ["GET /web/images/cart.gif - 401", "GET /web/images/cart.gif - 200"])
        self.assertIn("NetworkError", self.value(xhr("DELETE", "other.htm")))
        self.assertTrue(os.path.exists(os.path.join(self.served, "other.htm")))


if __name__ == "__main__":
    unittest.main()
