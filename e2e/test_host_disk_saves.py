"""Saves of a page of a web on disk whose file another program (or the host itself, through the
object model) changed since the editor read it: nothing is written over the change, the author is
asked whether to keep the edits: Yes lets the next save write them over that change (and over no
later one), No reads the page again from disk."""
import os
import unittest

from fphost_driver import Host, Profile, message_texts
from test_host_webs import read, write

PAGE = b"<p>one two three</p>\r\n"
EDITED = PAGE[3:].decode()  # PAGE with its first three characters cut
THEIRS = b"<p>theirs</p>\r\n"
CHANGED = "The page {} was changed on disk since it was opened."
QUESTION = " Keep your edits in the editor? (Yes: the next Save replaces the changed page. No reloads the page from disk.)"


class DiskSaves(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        self.page = os.path.join(self.web, "index.htm")
        write(self.page, PAGE)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)
        self.host.ok("web.open", path=self.web)
        self.host.ok("page.open", path="index.htm")
        self.cut()

    def cut(self):
        self.host.ok("page.select", start=0, end=3)
        self.host.ok("bars.click", bar="", path=["&Edit", "Cu&t"])

    def assert_refused(self, reply, on_disk):
        self.assertFalse(reply["ok"])
        told = CHANGED.format(os.path.realpath(self.page))
        self.assertEqual(reply["error"], told)
        self.assertEqual(message_texts(reply), [told + QUESTION])
        self.assertEqual(read(self.page), on_disk)

    def test_a_page_changed_on_disk_is_not_written_over_and_no_reloads_it(self):
        with self.subTest("the host's own saves follow one another"):
            self.host.ok("page.save")
            self.cut()
            self.host.ok("page.save")
            self.assertEqual(read(self.page), PAGE[6:])
        self.cut()
        for theirs in (THEIRS, b"<p>theirs again</p>\r\n"):
            with self.subTest("Yes keeps the edits", theirs=theirs):
                write(self.page, theirs)
                self.assert_refused(self.host.send("page.save"), theirs)
                self.assertEqual(self.host.ok("page.text")["text"], PAGE[9:].decode())
        with self.subTest("the save after Yes writes the edits over the changed page"):
            self.host.ok("page.save")
            self.assertEqual(read(self.page), PAGE[9:])
        with self.subTest("No reloads the page from disk"):
            write(self.page, THEIRS)
            self.host.ok("msgbox.queue", button="no")
            self.assert_refused(self.host.send("page.save"), THEIRS)
            self.assertEqual(self.host.ok("page.text")["text"], THEIRS.decode())
        with self.subTest("the page read again saves"):
            self.cut()
            self.host.ok("page.save")
            self.assertEqual(read(self.page), THEIRS[3:])

    def test_a_page_deleted_on_disk_since_it_was_opened_is_made_again_only_after_yes(self):
        os.remove(self.page)
        reply = self.host.send("page.save")
        self.assertFalse(reply["ok"])
        self.assertEqual(reply["error"], CHANGED.format(os.path.realpath(self.page)))
        self.assertFalse(os.path.exists(self.page))
        self.host.ok("page.save")
        self.assertEqual(read(self.page), EDITED.encode())

    def test_a_save_refused_on_closing_the_page_is_told_once_and_keeps_the_page(self):
        write(self.page, THEIRS)
        reply = self.host.ok("bars.click", bar="", path=["&File", "Close &Page"])  # "Save changes?" takes Yes
        told = message_texts(reply)
        self.assertEqual(len(told), 2, told)
        self.assertIn("Save changes to index.htm?", told[0])
        self.assertIn(QUESTION, told[1])
        self.assertEqual(self.host.ok("page.text")["text"], EDITED)
        self.assertEqual(read(self.page), THEIRS)


if __name__ == "__main__":
    unittest.main()
