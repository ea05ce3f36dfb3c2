"""fphost's webs and pages through the automation protocol: listing order, page editing and
saving, and the refusal of bad input."""
import os
import time
import unittest

from fphost_driver import Host, Profile, events_of


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def read(path):
    with open(path, "rb") as source:
        return source.read()


class WebsAndPages(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.web = os.path.join(self.profile.root, "web")
        for name in ("index.htm", "B.htm", "a.htm", ".htaccess", "images/logo.gif", "images/Top.gif",
                     "news/old/1998.htm", "news/today.htm", "Zeta/z.htm"):
            write(os.path.join(self.web, name), b"<p>" + name.encode() + b"</p>")
        self.host = Host(self.profile)

    def tearDown(self):
        self.host.quit()
        self.profile.cleanup()

    def test_folders_come_before_files_each_in_byte_order(self):
        os.makedirs(os.path.join(self.profile.root, "outside"))
        os.symlink(os.path.join(self.profile.root, "outside"), os.path.join(self.web, "out"))
        os.symlink(self.web, os.path.join(self.web, "news", "loop"))
        self.host.ok("web.open", path=self.web)
        self.assertEqual(self.host.ok("web.files")["files"], [
            {"path": "Zeta", "folder": True}, {"path": "Zeta/z.htm", "folder": False},
            {"path": "images", "folder": True},
            {"path": "images/Top.gif", "folder": False}, {"path": "images/logo.gif", "folder": False},
            {"path": "news", "folder": True},
            {"path": "news/old", "folder": True}, {"path": "news/old/1998.htm", "folder": False},
            {"path": "news/today.htm", "folder": False},
            {"path": ".htaccess", "folder": False}, {"path": "B.htm", "folder": False},
            {"path": "a.htm", "folder": False}, {"path": "index.htm", "folder": False},
        ])

    def test_the_listing_is_read_from_disk_at_each_request(self):
        self.host.ok("web.open", url="file://" + self.web)
        before = len(self.host.ok("web.files")["files"])
        write(os.path.join(self.web, "later.htm"), b"x")
        self.assertEqual(len(self.host.ok("web.files")["files"]), before + 1)

    def test_a_page_is_edited_and_saved_atomically(self):
        self.host.ok("web.open", path=self.web)
        reply = self.host.ok("page.open", path="news/today.htm")
        self.assertEqual(reply["encoding"], "utf-8")
        self.assertEqual(self.host.ok("host")["activePage"], "news/today.htm")
        self.host.ok("page.select", start=3, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.host.ok("page.save")
        self.assertEqual(read(os.path.join(self.web, "news/today.htm")), b"<p>news/today.htm</p>")
        self.assertEqual(sorted(os.listdir(os.path.join(self.web, "news"))), ["old", "today.htm"])

    def test_closing_a_changed_page_asks_and_the_default_answer_saves(self):
        self.host.ok("web.open", path=self.web)
        page = os.path.join(self.web, "a.htm")
        self.host.ok("page.open", path="a.htm")
        self.assertEqual(events_of(self.host.ok("page.close"), "msgbox"), [], "an unchanged page closes quietly")
        self.host.ok("page.open", path="a.htm")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        reply = self.host.ok("page.close")
        [box] = events_of(reply, "msgbox")
        self.assertEqual((box["buttons"], box["icon"], box["text"]),
                         ("yesnocancel", "exclamation", "Save changes to a.htm?"))
        self.assertEqual(read(page), b"a.htm</p>")
        self.assertIsNone(self.host.ok("host")["activePage"])

    def test_queued_answers_take_the_place_of_the_default_in_order(self):
        self.host.ok("web.open", path=self.web)
        page = os.path.join(self.web, "a.htm")
        self.host.ok("page.open", path="a.htm")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        self.host.ok("msgbox.queue", button="cancel")
        self.host.ok("msgbox.queue", button="no")
        reply = self.host.send("page.close")
        self.assertFalse(reply["ok"])
        self.assertEqual([b["answer"] for b in events_of(reply, "msgbox")], ["cancel"])
        self.assertEqual(self.host.ok("host")["activePage"], "a.htm", "Cancel keeps the page open")
        reply = self.host.ok("page.close")
        self.assertEqual([b["answer"] for b in events_of(reply, "msgbox")], ["no"])
        self.assertEqual(read(page), b"<p>a.htm</p>", "No closes without saving")
        self.assertFalse(self.host.send("msgbox.queue", button="maybe")["ok"])

    def test_the_file_menus_web_commands_take_queued_folder_answers(self):
        reply = self.host.ok("bars.click", bar="", path=["&File", "&Open Web..."])
        self.assertEqual(events_of(reply, "filedialog"), [{"type": "filedialog", "filter": "Open Web", "offered": [], "result": None}])
        self.assertIsNone(self.host.ok("host")["activeWeb"])
        self.host.ok("filedialog.queue", path=self.web)
        self.host.ok("bars.click", bar="", path=["&File", "&Open Web..."])
        self.assertEqual(self.host.ok("host")["activeWeb"], "file://" + self.web)
        fresh = os.path.join(self.profile.root, "fresh")
        self.host.ok("filedialog.queue", path=fresh)
        reply = self.host.ok("bars.click", bar="", path=["&File", "&New Web..."])
        self.assertEqual(events_of(reply, "web-new"), [{"type": "web-new", "url": "file://" + fresh}])
        self.assertTrue(os.path.isfile(os.path.join(fresh, "index.htm")))
        self.host.ok("bars.click", bar="", path=["&File", "&Close Web"])
        self.assertIsNone(self.host.ok("host")["activeWeb"])

    def test_file_exit_ends_the_host_after_its_reply(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="a.htm")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        reply = self.host.ok("bars.click", bar="", path=["&File", "E&xit"])
        self.assertEqual(len(events_of(reply, "msgbox")), 1, "asked about the unsaved page")
        self.assertEqual(self.host.proc.wait(timeout=30), 0)
        self.assertEqual(read(os.path.join(self.web, "a.htm")), b"a.htm</p>")

    def test_preview_in_browser_saves_the_page_then_opens_its_file(self):
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="news/today.htm")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        reply = self.host.ok("bars.click", bar="", path=["&File", "Preview in &Browser"])
        page = os.path.join(self.web, "news", "today.htm")
        self.assertEqual(events_of(reply, "open-address"), [{"type": "open-address", "address": page}])
        self.assertEqual(read(page), b"news/today.htm</p>")
        self.host.ok("page.close")
        reply = self.host.ok("bars.click", bar="", path=["&File", "Preview in &Browser"])
        self.assertEqual(events_of(reply, "open-address"), [])
        self.assertEqual(events_of(reply, "msgbox")[0]["text"], "No page is open.")

    def test_a_command_that_needs_a_page_tells_in_a_message_box_that_none_is_open(self):
        self.host.ok("web.open", path=self.web)
        for path in (["&File", "Preview in &Browser"], ["&Edit", "&Find and Replace..."], ["&Edit", "Find &Next"]):
            with self.subTest(path[-1]):
                reply = self.host.ok("bars.click", bar="", path=path)
                told = [(e["icon"], e["text"]) for e in events_of(reply, "msgbox")]
                self.assertEqual(told, [("critical", "No page is open.")])

    def test_a_page_that_is_not_utf8_opens_as_windows_1252_and_saves_back_alike(self):
        write(os.path.join(self.web, "old.htm"), b"<p>Caf\xe9 \x80 5</p>\r\n")
        self.host.ok("web.open", path=self.web)
        self.assertEqual(self.host.ok("page.open", path="old.htm")["encoding"], "windows-1252")
        self.assertEqual(self.host.ok("page.text")["text"], "<p>Caf\u00e9 \u20ac 5</p>\r\n")
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])
        self.host.ok("page.save")
        self.assertEqual(read(os.path.join(self.web, "old.htm")), b"Caf\xe9 \x80 5</p>\r\n")

    def test_bad_webs_and_pages_are_refused_and_the_host_goes_on(self):
        missing = os.path.join(self.profile.root, "missing")
        cases = [
            ("missing folder", "web.open", dict(path=missing)),
            ("relative folder not in the home folder", "web.open", dict(path="web")),
            ("a file, not a folder", "web.open", dict(path=os.path.join(self.web, "a.htm"))),
            ("no server there", "web.open", dict(url="http://127.0.0.1:9/")),
            ("unknown scheme", "web.open", dict(url="ftp://127.0.0.1/")),
            ("page with no web", "page.open", dict(path="a.htm")),
        ]
        for what, cmd, args in cases:
            with self.subTest(what):
                reply = self.host.send(cmd, **args)
                self.assertFalse(reply["ok"])
                self.assertTrue(reply["error"])
        self.host.ok("web.open", path=self.web)
        write(os.path.join(self.profile.root, "secret.htm"), b"x")
        for what, args in [("missing page", dict(path="none.htm")), ("climbs out", dict(path="../secret.htm")),
                           ("absolute", dict(path=os.path.join(self.profile.root, "secret.htm"))),
                           ("a folder", dict(path="news"))]:
            with self.subTest(what):
                self.assertFalse(self.host.send("page.open", **args)["ok"])
        self.assertIsNone(self.host.ok("host")["activePage"])
        self.host.ok("page.open", path="a.htm")
        for what, args in [("past the end", dict(start=0, end=999)), ("negative", dict(start=-1, end=0)),
                           ("text not there", dict(after="nowhere"))]:
            with self.subTest(what):
                self.assertFalse(self.host.send("page.select", **args)["ok"])
        self.assertFalse(self.host.send("page.view", mode="outline")["ok"])
        self.assertEqual(self.host.ok("host")["activeWeb"], "file://" + self.web)

    def test_bad_requests_get_a_clear_error_and_the_host_goes_on(self):
        for line in ["", " \t", "not json", "[1, 2]", '{"no": "cmd"}', '{"cmd": 5}', '{"cmd": "no.such"}',
                     '{"cmd": "web.open"}', '{"cmd": "page.select", "start": "x", "end": 1}',
                     '{"cmd": "form.get", "form": "frmNothing"}', '{"cmd": "bars.click", "bar": "Nope", "path": ["x"]}',
                     '{"cmd": "bars.click", "bar": "", "path": ["&File"]}', '{"cmd": "addin.connect", "progId": "X.Y"}']:
            with self.subTest(line):
                reply = self.host.send_raw(line)
                self.assertEqual((reply["ok"], reply["events"]), (False, []))
                self.assertIsInstance(reply["error"], str)
                self.assertTrue(reply["error"])
        self.assertEqual(self.host.ok("host")["version"], "6.0")


WEB_TOO_LARGE = ("The web is too large to list whole: a listing of it stops after 10000 folders or "
                 "200000 files and folders.")
MAX_WALK_ENTRIES = 200_000


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for the host")


class WalkBounds(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        os.makedirs(self.web)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def test_folders_that_each_hold_two_links_to_the_next_are_each_listed_once(self):
        for level in range(41):
            os.makedirs(os.path.join(self.web, f"f{level:02}"))
        for level in range(40):
            for name in ("x", "y"):
                os.symlink(f"../f{level + 1:02}", os.path.join(self.web, f"f{level:02}", name))
        write(os.path.join(self.web, "f40", "end.htm"), b"x")
        self.host.ok("web.open", path=self.web)
        start = time.monotonic()
        files = self.host.ok("web.files")["files"]
        self.assertLess(time.monotonic() - start, 5)
        self.assertEqual(files, [{"path": f"f{level:02}", "folder": True} for level in range(40)]
                         + [{"path": "f40", "folder": True}, {"path": "f40/end.htm", "folder": False}])
        self.assertLess(peak_memory_kb(self.host.proc.pid), 300_000)

    def test_a_web_past_the_bound_is_told_too_large_and_the_folder_list_notes_what_it_leaves_out(self):
        big = os.path.join(self.web, "big")
        os.makedirs(big)
        for number in range(MAX_WALK_ENTRIES + 1):
            os.close(os.open(os.path.join(big, f"{number:06}.gif"), os.O_CREAT | os.O_WRONLY, 0o644))
        write(os.path.join(self.web, "index.htm"), b"x")
        self.host.ok("web.open", path=self.web)
        reply = self.host.send("web.files")
        self.assertFalse(reply["ok"])
        self.assertEqual(reply["error"], WEB_TOO_LARGE)
        self.host.ok("window.expand", path="big")
        rows = self.host.ok("window.folders")["rows"]
        self.assertEqual(rows[:3], [{"path": "", "folder": True, "expanded": True, "open": False},
                                    {"path": "big", "folder": True, "expanded": True, "open": False},
                                    {"path": "big/000000.gif", "folder": False, "expanded": False, "open": False}])
        self.assertEqual(rows[MAX_WALK_ENTRIES + 1]["path"], f"big/{MAX_WALK_ENTRIES - 1:06}.gif")
        self.assertEqual(rows[MAX_WALK_ENTRIES + 2:],
                         [{"path": "", "folder": False, "expanded": False, "open": False, "note": True},
                          {"path": "index.htm", "folder": False, "expanded": False, "open": False}])


class Start(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()

    def tearDown(self):
        self.profile.cleanup()

    def test_the_version_text_is_given_on_the_command_line(self):
        for args, version in [((), "6.0"), (("--host-version", "4.0"), "4.0"), (("--host-version", "x"), "x")]:
            with self.subTest(args=args), Host(self.profile, *args) as host:
                self.assertEqual(host.ok("host"), {"ok": True, "events": [], "version": version, "activeWeb": None,
                                                   "activePage": None, "view": None})

    def test_the_end_of_input_ends_the_host_like_quit(self):
        host = Host(self.profile)
        host.ok("host")
        host.proc.stdin.close()
        self.assertEqual(host.proc.wait(timeout=30), 0)

    def test_an_unknown_option_gives_the_usage(self):
        done = self.profile.run_host("--bogus")
        self.assertEqual(done.returncode, 2)
        self.assertIn("usage: fphost", done.stderr)


if __name__ == "__main__":
    unittest.main()
