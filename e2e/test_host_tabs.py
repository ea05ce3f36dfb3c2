"""Several pages open at once, each in a tab of its own: the tabs as automation sees them, switching
between them, and closing one that has unsaved changes."""
import os
import signal
import time
import unittest

from fphost_driver import Host, Profile, message_texts
from test_host_webs import write

# How often a test looks for the questions a stop signal raised, 20 ms apart.
SIGNAL_POLLS = 250
PAGES = {"a.htm": b"<p>first page</p>\r\n", "news/b.htm": b"<p>second page</p>\r\n"}
# A page of 10 MB whose spell check takes about a second, with a misspelt word a line.
BIG_PAGE = b"<html><body>\r\n" + b"<p>Line wrongg here</p>\r\n" * 400000 + b"</body></html>\r\n"
# The longest that closing a tab may hold the host up, its page's spell check under way.
CLOSE_SECONDS = 0.4


class TabsTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        for name, data in PAGES.items():
            write(os.path.join(self.web, name), data)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.web)

    def tabs(self):
        return [(t["path"], t["changed"], t["current"]) for t in self.host.ok("window.tabs")["tabs"]]

    def cut(self, start, end):
        self.host.ok("page.select", start=start, end=end)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])

    def test_another_page_opens_in_a_tab_of_its_own_and_each_keeps_its_state(self):
        self.assertEqual(self.tabs(), [])
        self.host.ok("page.open", path="a.htm")
        self.cut(0, 3)
        self.host.ok("page.select", start=2, end=6)
        reply = self.host.ok("page.open", path="news/b.htm")
        self.assertEqual(message_texts(reply), [], "opening another page asks nothing")
        self.assertEqual(self.tabs(), [("a.htm", True, False), ("news/b.htm", False, True)])
        self.assertEqual(self.host.ok("host")["activePage"], "news/b.htm")

        self.host.ok("tab.select", path="a.htm")
        self.assertEqual(self.host.ok("host")["activePage"], "a.htm")
        selection = self.host.ok("page.selection")
        self.assertEqual((selection["start"], selection["end"]), (2, 6))
        self.assertEqual(self.host.ok("page.text")["text"], "first page</p>\r\n")
        self.host.ok("bars.click", bar="", path=["&Edit", "&Undo"])
        self.assertEqual(self.tabs(), [("a.htm", False, True), ("news/b.htm", False, False)])

        self.host.ok("page.open", path="news/b.htm")
        self.assertEqual(self.tabs(), [("a.htm", False, False), ("news/b.htm", False, True)],
                         "a page already open gets no second tab")

    def test_closing_a_changed_tab_asks_and_cancel_keeps_it(self):
        self.host.ok("page.open", path="a.htm")
        self.cut(0, 3)
        self.host.ok("page.open", path="news/b.htm")
        # The question shows the page it asks about: its tab becomes current.
        cases = [("cancel", False, [("a.htm", True, True), ("news/b.htm", False, False)]),
                 ("no", True, [("news/b.htm", False, True)])]
        for answer, closed, tabs in cases:
            with self.subTest(answer):
                self.host.ok("msgbox.queue", button=answer)
                reply = self.host.send("tab.close", path="a.htm")
                self.assertEqual(reply["ok"], closed, reply)
                self.assertEqual(message_texts(reply), ["Save changes to a.htm?"])
                self.assertEqual(self.tabs(), tabs)
        with open(os.path.join(self.web, "a.htm"), "rb") as page:
            self.assertEqual(page.read(), PAGES["a.htm"], "No discards the edits")
        reply = self.host.send("tab.select", path="a.htm")
        self.assertEqual(reply["error"], "No tab holds the page a.htm.")

    def test_quit_saves_each_changed_page_answered_yes(self):
        for path in PAGES:
            self.host.ok("page.open", path=path)
            self.cut(0, 3)
            self.host.ok("msgbox.queue", button="yes")
        self.assertEqual(self.host.quit(), 0)
        for path, data in PAGES.items():
            with open(os.path.join(self.web, path), "rb") as page:
                self.assertEqual(page.read(), data[3:], path)

    def test_stopping_the_host_asks_for_each_changed_page_until_cancelled(self):
        for path in PAGES:
            self.host.ok("page.open", path=path)
            self.cut(0, 3)
        self.host.ok("msgbox.queue", button="no")
        self.host.ok("msgbox.queue", button="cancel")
        self.host.proc.send_signal(signal.SIGTERM)
        asked = []
        for _ in range(SIGNAL_POLLS):
            asked += message_texts(self.host.ok("host"))
            if len(asked) == 2:
                break
            time.sleep(0.02)
        self.assertEqual(asked, ["Save changes to a.htm?", "Save changes to news/b.htm?"])
        self.assertEqual(self.tabs(), [("a.htm", True, False), ("news/b.htm", True, True)],
                         "Cancel keeps the host and every page as it was")

    def test_a_tab_closed_while_its_page_is_checked_does_not_wait_for_the_check(self):
        write(os.path.join(self.web, "big.htm"), BIG_PAGE)
        self.host.ok("page.open", path="a.htm")
        self.host.ok("page.open", path="big.htm")
        start = time.perf_counter()
        self.host.ok("tab.close", path="big.htm")
        # The next reply comes once the host has done with the closed tab.
        self.assertEqual(self.tabs(), [("a.htm", False, True)])
        self.assertLess(time.perf_counter() - start, CLOSE_SECONDS)
        self.host.ok("page.open", path="big.htm")
        self.assertEqual(self.host.quit(), 0, "the host ends with a check under way")

    def change_every_page(self):
        for path in PAGES:
            self.host.ok("page.open", path=path)
            self.cut(0, 3)

    def assert_on_disk_as_written(self):
        for path, data in PAGES.items():
            with open(os.path.join(self.web, path), "rb") as page:
                self.assertEqual(page.read(), data, path)

    def test_cancel_after_a_yes_saves_nothing_and_closes_nothing(self):
        self.change_every_page()
        # quit ends the host whatever the answers, so it goes last.
        for cmd in ("web.close", "quit"):
            with self.subTest(cmd):
                self.host.ok("msgbox.queue", button="yes")
                self.host.ok("msgbox.queue", button="cancel")
                reply = self.host.send(cmd)
                self.assertEqual(reply["ok"], cmd == "quit", reply)
                self.assertEqual(message_texts(reply), ["Save changes to a.htm?", "Save changes to news/b.htm?"])
                self.assert_on_disk_as_written()
                if cmd == "web.close":
                    self.assertEqual(self.tabs(), [("a.htm", True, False), ("news/b.htm", True, True)])

    def test_a_save_that_fails_leaves_every_page_open_and_is_told(self):
        self.change_every_page()
        # A folder where the page was: writing the page cannot replace it.
        b = os.path.join(self.web, "news/b.htm")
        os.remove(b)
        os.mkdir(b)
        for cmd in ("web.close", "quit"):
            with self.subTest(cmd):
                self.host.ok("msgbox.queue", button="yes")
                self.host.ok("msgbox.queue", button="yes")
                reply = self.host.send(cmd)
                told = reply["error"] if cmd == "web.close" else message_texts(reply)[-1]
                self.assertIn("Cannot write " + b, told)
                if cmd == "web.close":
                    self.assertEqual(self.tabs(), [("a.htm", False, False), ("news/b.htm", True, True)])


if __name__ == "__main__":
    unittest.main()
