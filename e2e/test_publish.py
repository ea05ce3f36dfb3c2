"""Publish Web through fphost --automation: a web on disk published to the tests' Apache (or a
folder), sending only what changed, with conflicts from a second host, a resume after the server
was killed mid-publish, and the bad input and faults told by name. Answers Apache will not give on
demand (507, a refused name) come from a small WebDAV stand-in."""
import os
import threading
import time
import unittest

from dav_server import DavServer, free_port
from dav_stand_in import StandIn, member, serve
from fphost_driver import Host, Profile, events_of
from test_host_webs import read, write

USER, PASSWORD = "ann", "s3cret pass"
TESTADDIN = os.environ["FP_TESTADDIN"]
PAGES = ("index.htm", "news/today.htm", "news/old/1998.htm")
PICTURES = ("images/logo.gif", "images/buttons/buy.gif", "style.css")


def files_below(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            found[os.path.relpath(path, folder)] = read(path)
    return found


class PublishCase(unittest.TestCase):
    """A web on disk open in a host, and Apache serving an empty folder to publish it to."""
    auth = None
    users = None

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        for name in PAGES + PICTURES:
            write(os.path.join(self.web, name), b"<p>" + name.encode() + b"</p>\n")
        self.served = os.path.join(self.profile.root, "served")
        os.makedirs(self.served)
        self.server = self.start_server()
        self.url = self.server.url + "/site"
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.web)

    def start_server(self, port=None, read_only=()):
        server = DavServer(self.served, auth=self.auth, users=self.users, read_only=read_only)
        if port:
            server.port, server.origin = port, f"http://127.0.0.1:{port}"
            server.url = f"{server.origin}/{server.prefix}"
        self.addCleanup(server.stop)
        return server.start()

    def change_web(self, name, data):
        write(os.path.join(self.web, name), data)

    def logged(self, method):
        return [line.split()[1] for line in self.server.requests() if line.split()[0] == method]

    def published(self):
        """The served files, without what Apache leaves of a PUT cut off by its death."""
        served = files_below(os.path.join(self.served, "site"))
        return {path: data for path, data in served.items() if not os.path.basename(path).startswith(".davfs.tmp")}


class PlanAndPublish(PublishCase):
    def test_the_plan_sends_nothing_and_the_publish_sends_folders_then_pictures_then_pages(self):
        plan = self.host.ok("publish.plan", to=self.url)
        self.assertEqual(sorted(plan["new"]), sorted(PAGES + PICTURES))
        self.assertEqual(plan["folders"], ["images", "images/buttons", "news", "news/old"])
        self.assertEqual((plan["changed"], plan["conflicts"], plan["extra"]), ([], [], []))
        self.assertEqual(self.logged("PUT") + self.logged("MKCOL"), [])

        reply = self.host.ok("web.publish", to=self.url)
        self.assertEqual(sorted(reply["sent"]), sorted(PAGES + PICTURES))
        self.assertEqual(reply["failed"], [])
        self.assertIn("Publish the web to " + self.url + "?", events_of(reply, "msgbox")[0]["text"])
        progress = [e for e in events_of(reply, "progress") if "totalFiles" in e]
        self.assertEqual(progress[0]["totalFiles"], len(PAGES + PICTURES))
        self.assertEqual(self.published(), files_below(self.web))
        order = [line.split()[:2] for line in self.server.requests() if line.split()[0] in ("MKCOL", "PUT")]
        kinds = ["folder" if m == "MKCOL" else "page" if p.endswith(".htm") else "other" for m, p in order]
        self.assertEqual(kinds, sorted(kinds, key=["folder", "other", "page"].index))

    def test_publishing_again_sends_only_what_changed_and_reads_no_file_to_know_it(self):
        self.host.ok("web.publish", to=self.url)
        time.sleep(1.1)  # past the second in which Apache marks a fresh file's tag weak
        before = len(self.server.requests())
        again = self.host.ok("web.publish", to=self.url)
        self.assertEqual(again["sent"], [])
        self.assertEqual([line.split()[0] for line in self.server.requests()[before:]], ["PROPFIND"] * 5)
        self.change_web("news/today.htm", b"<p>later</p>")
        self.assertEqual(self.host.ok("publish.plan", to=self.url)["changed"], ["news/today.htm"])
        self.assertEqual(self.host.ok("web.publish", to=self.url)["sent"], ["news/today.htm"])
        self.assertEqual(self.published()["news/today.htm"], b"<p>later</p>")

    def test_the_first_time_a_file_of_the_same_bytes_is_left_and_one_of_other_bytes_is_changed(self):
        write(os.path.join(self.served, "site/index.htm"), read(os.path.join(self.web, "index.htm")))
        write(os.path.join(self.served, "site/style.css"), b"someone's")
        write(os.path.join(self.served, "site/old.htm"), b"old")
        self.server.adopt(os.path.join(self.served, "site"))
        plan = self.host.ok("publish.plan", to=self.url)
        self.assertEqual((plan["unchanged"], plan["changed"], plan["extra"]), (["index.htm"], ["style.css"], ["old.htm"]))
        kept = self.host.ok("web.publish", to=self.url)
        self.assertNotIn("index.htm", kept["sent"])
        self.assertEqual(kept["deleted"], [])
        self.assertIn("old.htm", self.published())
        again = self.host.ok("web.publish", to=self.url, deleteExtra=True)
        self.assertEqual(again["deleted"], ["old.htm"], again)
        self.assertEqual(self.published(), files_below(self.web))

    def test_the_destination_is_remembered_for_the_web(self):
        self.host.ok("web.publish", to=self.url)
        self.host.ok("filedialog.queue", cancel=True)
        reply = self.host.ok("bars.click", bar="", path=["&File", "Publish &Web..."])
        self.assertEqual(events_of(reply, "filedialog")[0]["offered"], [self.url])

    def test_a_web_published_to_another_folder(self):
        folder = os.path.join(self.profile.root, "copy")
        self.assertEqual(sorted(self.host.ok("web.publish", to=folder)["sent"]), sorted(PAGES + PICTURES))
        self.assertEqual(files_below(folder), files_below(self.web))
        self.assertEqual(self.host.ok("web.publish", to=folder)["sent"], [])


class CheckFirst(PublishCase):
    def test_a_web_whose_check_finds_errors_is_published_only_when_asked_to_anyway(self):
        self.change_web("index.htm", b'<a href="missing.htm">gone</a>')
        refused = self.host.ok("web.publish", to=self.url)
        question = events_of(refused, "msgbox")[0]
        self.assertIn("Publish anyway?", question["text"])
        self.assertEqual(question["buttons"], "yesno")
        self.assertTrue(refused["cancelled"])
        self.assertFalse(os.path.exists(os.path.join(self.served, "site")))

        self.host.ok("msgbox.queue", button="yes")
        published = self.host.ok("web.publish", to=self.url)
        self.assertEqual(sorted(published["sent"]), sorted(PAGES + PICTURES))
        self.assertEqual(self.published(), files_below(self.web))


class AddinEvents(PublishCase):
    def setUp(self):
        super().setUp()
        self.host.quit()
        self.profile.register(TESTADDIN)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.web)

    def told(self):
        return self.host.ok("settings.get", app="FpTestAddin", section="Counts", key="LastPublish")["value"]

    def test_the_addins_hear_before_and_after_and_may_cancel(self):
        self.host.ok("web.publish", to=self.url)
        self.assertEqual(self.told(), "succeeded " + "file://" + self.web)
        self.host.ok("settings.set", app="FpTestAddin", section="Counts", key="CancelPublish", value="1")
        self.change_web("index.htm", b"<p>later</p>")
        reply = self.host.send("web.publish", to=self.url)
        self.assertEqual(reply["error"], "An add-in cancelled the publish; nothing was sent.")
        self.assertEqual(self.told(), "before " + "file://" + self.web)
        self.assertNotEqual(self.published()["index.htm"], b"<p>later</p>")


class Conflicts(PublishCase):
    def test_a_second_host_editing_the_server_web_between_two_publishes_is_a_conflict(self):
        self.host.ok("web.publish", to=self.url)
        other_profile = Profile()
        self.addCleanup(other_profile.cleanup)
        with Host(other_profile) as other:
            other.ok("web.open", url=self.url)
            other.ok("page.open", path="index.htm")
            other.ok("page.select", start=0, end=3)
            other.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
            other.ok("page.save")
        theirs = self.published()["index.htm"]
        self.change_web("index.htm", b"<p>ours</p>")
        self.assertEqual(self.host.ok("publish.plan", to=self.url)["conflicts"], ["index.htm"])

        kept = self.host.ok("web.publish", to=self.url)
        question = events_of(kept, "msgbox")[1]
        self.assertIn("index.htm", question["text"])
        self.assertEqual(question["buttons"], "yesno")
        self.assertNotIn("index.htm", kept["sent"])
        self.assertEqual(self.published()["index.htm"], theirs)

        self.host.ok("msgbox.queue", button="ok")
        self.host.ok("msgbox.queue", button="yes")
        self.assertEqual(self.host.ok("web.publish", to=self.url)["sent"], ["index.htm"])
        self.assertEqual(self.published()["index.htm"], b"<p>ours</p>")


class Resume(PublishCase):
    def test_a_publish_cut_by_the_server_dying_sends_only_the_rest_when_run_again(self):
        for i in range(300):
            write(os.path.join(self.web, f"pictures/p{i // 30}/{i}.gif"), b"GIF89a" + str(i).encode() * 200)
        every = set(files_below(self.web))
        threading.Thread(target=self.kill_after_puts, args=(40,), daemon=True).start()
        cut = self.host.ok("web.publish", to=self.url)
        self.assertEqual(len(cut["failed"]), 1, cut["failed"])
        self.assertIn(self.server.origin.removeprefix("http://"), cut["failed"][0]["text"])
        self.assertLess(len(cut["sent"]), len(every))

        self.server = self.start_server(self.server.port)
        rest = self.host.ok("web.publish", to=self.url)
        self.assertEqual(rest["failed"], [])
        self.assertEqual(set(rest["sent"]) & set(cut["sent"]), set())
        self.assertEqual(self.published(), files_below(self.web))

    def kill_after_puts(self, count):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if sum(line.startswith("PUT ") for line in self.server._logged()) >= count:
                self.server.kill()
                return
            time.sleep(0.01)


class SignIn(PublishCase):
    auth = "Basic"
    users = {USER: PASSWORD}

    def test_wrong_credentials_are_told_and_nothing_is_sent(self):
        for _ in range(3):
            self.host.ok("credentials.queue", user=USER, password="wrong")
        reply = self.host.send("web.publish", to=self.url)
        self.assertFalse(reply["ok"])
        self.assertIn("refused the user name and password", reply["error"])
        self.assertFalse(os.path.exists(os.path.join(self.served, "site")))


class BadInput(PublishCase):
    def test_each_is_refused_or_named_and_nothing_is_lost(self):
        os.makedirs(os.path.join(self.profile.root, "empty web/folder"))
        down = f"http://127.0.0.1:{free_port()}/site"
        rows = [
            ("server down", self.web, down, "Could not connect to server"),
            ("inside the web", self.web, os.path.join(self.web, "copy"), "cannot be published into its own folder"),
            ("around the web", self.web, self.profile.root, "cannot be published into a folder that holds it"),
            ("no files", os.path.join(self.profile.root, "empty web"), self.url, "The web has no files"),
        ]
        for what, web, to, text in rows:
            with self.subTest(what):
                self.host.ok("web.open", path=web)
                for cmd in ("publish.plan", "web.publish"):
                    reply = self.host.send(cmd, to=to)
                    self.assertFalse(reply["ok"], reply)
                    self.assertIn(text, reply["error"])
        self.assertFalse(os.path.exists(os.path.join(self.web, "copy")))
        self.assertFalse(os.path.exists(os.path.join(self.served, "site")))

    def test_a_folder_the_server_refuses_is_named_and_the_rest_is_sent(self):
        self.host.ok("web.publish", to=self.url)
        self.server.stop()
        self.server = self.start_server(self.server.port, read_only=("site/news",))
        self.change_web("news/today.htm", b"<p>later</p>")
        self.change_web("index.htm", b"<p>later</p>")
        reply = self.host.ok("web.publish", to=self.url)
        self.assertEqual(reply["sent"], ["index.htm"])
        self.assertEqual([f["path"] for f in reply["failed"]], ["news/today.htm"])
        self.assertIn(self.url + "/news/today.htm", reply["failed"][0]["text"])
        self.assertIn("403 Forbidden", reply["failed"][0]["text"])
        closing = events_of(reply, "msgbox")[-1]
        self.assertIn("1 failed", closing["text"])
        self.assertIn("403 Forbidden", closing["text"])

    def test_a_file_that_vanishes_during_the_publish_is_named(self):
        for i in range(200):
            write(os.path.join(self.web, f"pictures/{i}.gif"), b"GIF89a" + str(i).encode())
        threading.Thread(target=self.remove_after_first_put, daemon=True).start()
        reply = self.host.ok("web.publish", to=self.url, deleteExtra=True)
        self.assertEqual([f["path"] for f in reply["failed"]][:1], ["news/old/1998.htm"])
        self.assertIn("no longer in the web", reply["failed"][0]["text"])
        self.assertIn("index.htm", reply["sent"])

    def remove_after_first_put(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if any(line.startswith("PUT ") for line in self.server._logged()):
                os.remove(os.path.join(self.web, "news/old/1998.htm"))
                return
            time.sleep(0.005)


class RefusingDav(StandIn):
    """An empty destination whose server is full for one name and refuses another."""

    def do_PROPFIND(self):
        self.read_body()
        if self.path.rstrip("/") != "/site":
            return self.answer(404)
        self.answer_listing([member("/site/", True)])

    def do_PUT(self):
        self.read_body()
        if self.path.endswith("/big.gif"):
            return self.answer(507, b"no room")
        if self.path.endswith("/con.htm"):
            return self.answer(400, b"bad name")
        self.answer(201)


class StandInFaults(unittest.TestCase):
    def test_a_full_server_and_a_refused_name_are_named_by_file(self):
        profile = Profile()
        self.addCleanup(profile.cleanup)
        web = os.path.join(profile.root, "web")
        for name in ("index.htm", "big.gif", "con.htm"):
            write(os.path.join(web, name), b"x")
        server = serve(self, RefusingDav)
        url = f"http://127.0.0.1:{server.server_address[1]}/site"
        with Host(profile) as host:
            host.ok("web.open", path=web)
            reply = host.ok("web.publish", to=url)
        self.assertEqual(reply["sent"], ["index.htm"])
        failed = {f["path"]: f["text"] for f in reply["failed"]}
        self.assertIn(url + "/big.gif", failed["big.gif"])
        self.assertIn("507 Insufficient Storage", failed["big.gif"])
        self.assertIn(url + "/con.htm", failed["con.htm"])
        self.assertIn("400 Bad Request", failed["con.htm"])


if __name__ == "__main__":
    unittest.main()
