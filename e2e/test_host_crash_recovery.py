"""Nothing typed is lost to a crash: a host killed with unsaved edits leaves them in a recovery
file, the next host offers them (Yes recovers them as the page's unsaved text, No discards them),
and two hosts that both run never take each other's."""
import glob
import os
import time
import unittest

from fphost_driver import Host, Profile, events_of

KEEP_WAIT = 10
PAGE = b"<p>old text</p>\r\n"
RECOVER_TITLE = "Recover Unsaved Edits"


class CrashRecoveryCase(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        os.makedirs(self.web)
        with open(self.page_file(), "wb") as f:
            f.write(PAGE)
        self.recovery = os.path.join(self.profile.state, "fphost", "recovery")

    def page_file(self):
        return os.path.join(self.web, "index.htm")

    def kept_files(self):
        return sorted(glob.glob(os.path.join(self.recovery, "*.page")))

    def host(self):
        host = Host(self.profile)
        self.addCleanup(host.quit)
        return host

    def host_with_unsaved_edits(self):
        """A host whose open page holds an edit that is not saved, once it is kept."""
        host = self.host()
        host.ok("web.open", path=self.web)
        host.ok("page.open", path="index.htm")
        host.ok("msgbox.queue", button="yes")
        host.ok("web.replace", text="old", **{"with": "typed"})
        deadline = time.monotonic() + KEEP_WAIT
        while not self.kept_files() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(len(self.kept_files()), 1, "the unsaved edit was not kept")
        return host

    def kill(self, host):
        host.proc.kill()
        host.proc.wait()

    def offers(self, reply):
        return [e for e in events_of(reply, "msgbox") if e["title"] == RECOVER_TITLE]


class Recovery(CrashRecoveryCase):
    def test_the_next_host_recovers_the_edits_of_a_killed_one_and_says_the_page_changed_since(self):
        self.kill(self.host_with_unsaved_edits())
        with open(self.page_file(), "wb") as f:
            f.write(b"<p>changed on disk</p>\r\n")
        host = self.host()
        host.ok("msgbox.queue", button="yes")
        [offer] = self.offers(host.ok("host"))
        self.assertIn("index.htm", offer["text"])
        self.assertIn("The page has changed since", offer["text"])
        self.assertEqual((offer["buttons"], offer["answer"]), ("yesno", "yes"))
        self.assertEqual(host.ok("page.text")["text"], "<p>typed text</p>\r\n")
        # Unsaved still: the page on disk is as it was changed, and the edits are kept again.
        with open(self.page_file(), "rb") as f:
            self.assertEqual(f.read(), b"<p>changed on disk</p>\r\n")
        self.assertEqual(len(self.kept_files()), 1)
        host.ok("page.save")
        self.assertEqual(self.kept_files(), [])

    def test_no_discards_the_edits_and_removes_their_file(self):
        self.kill(self.host_with_unsaved_edits())
        host = self.host()
        host.ok("msgbox.queue", button="no")
        [offer] = self.offers(host.ok("host"))
        self.assertNotIn("changed since", offer["text"])
        self.assertEqual(self.kept_files(), [])
        self.assertIsNone(host.ok("host")["activePage"])
        with open(self.page_file(), "rb") as f:
            self.assertEqual(f.read(), PAGE)

    def test_a_running_host_keeps_its_edits_from_another(self):
        running = self.host_with_unsaved_edits()
        other = self.host()
        self.assertEqual(self.offers(other.ok("host")), [])
        self.assertEqual(len(self.kept_files()), 1)
        # Saved, the edits are no longer kept.
        running.ok("page.save")
        self.assertEqual(self.kept_files(), [])


if __name__ == "__main__":
    unittest.main()
