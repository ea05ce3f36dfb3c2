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
PAGES = ("index.htm", "b.htm")
RECOVER_TITLE = "Recover Unsaved Edits"


class CrashRecoveryCase(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.web = os.path.join(self.profile.root, "web")
        os.makedirs(self.web)
        for name in PAGES:
            with open(self.page_file(name), "wb") as f:
                f.write(PAGE)
        self.recovery = os.path.join(self.profile.state, "fphost", "recovery")

    def page_file(self, name="index.htm"):
        return os.path.join(self.web, name)

    def kept_files(self):
        return sorted(glob.glob(os.path.join(self.recovery, "*.page")))

    def host(self):
        host = Host(self.profile)
        self.addCleanup(host.quit)
        return host

    def host_with_unsaved_edits(self):
        """A host whose two open pages hold edits that are not saved, once they are kept."""
        host = self.host()
        host.ok("web.open", path=self.web)
        for name in PAGES:
            host.ok("page.open", path=name)
        host.ok("msgbox.queue", button="yes")
        host.ok("web.replace", text="old", **{"with": "typed"})
        deadline = time.monotonic() + KEEP_WAIT
        while len(self.kept_files()) < 2 and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(len(self.kept_files()), 2, "the unsaved edits were not kept")
        return host

    def kill(self, host):
        host.proc.kill()
        host.proc.wait()

    def offers(self, reply):
        return [e for e in events_of(reply, "msgbox") if e["title"] == RECOVER_TITLE]


class Recovery(CrashRecoveryCase):
    def test_the_next_host_recovers_the_edits_of_a_killed_one_and_says_which_page_changed_since(self):
        self.kill(self.host_with_unsaved_edits())
        with open(self.page_file("index.htm"), "wb") as f:
            f.write(b"<p>changed on disk</p>\r\n")
        host = self.host()
        host.ok("msgbox.queue", button="yes")
        host.ok("msgbox.queue", button="yes")
        offers = self.offers(host.ok("host"))
        self.assertEqual(len(offers), 2)
        changed = {name: "The page has changed since" in offer["text"]
                   for offer in offers for name in PAGES if " " + name + " " in offer["text"]}
        self.assertEqual(changed, {"index.htm": True, "b.htm": False})
        self.assertEqual({(o["buttons"], o["answer"]) for o in offers}, {("yesno", "yes")})
        tabs = host.ok("window.tabs")["tabs"]
        self.assertEqual(sorted((t["path"], t["changed"]) for t in tabs), [("b.htm", True), ("index.htm", True)])
        for name in PAGES:
            host.ok("tab.select", path=name)
            self.assertEqual(host.ok("page.text")["text"], "<p>typed text</p>\r\n")
        # Unsaved still: the pages on disk are as they were, and the edits are kept again.
        with open(self.page_file("index.htm"), "rb") as f:
            self.assertEqual(f.read(), b"<p>changed on disk</p>\r\n")
        with open(self.page_file("b.htm"), "rb") as f:
            self.assertEqual(f.read(), PAGE)
        self.assertEqual(len(self.kept_files()), 2)
        host.ok("page.save")
        self.assertEqual(len(self.kept_files()), 1)

    def test_no_discards_the_edits_and_removes_their_files(self):
        self.kill(self.host_with_unsaved_edits())
        host = self.host()
        host.ok("msgbox.queue", button="no")
        host.ok("msgbox.queue", button="no")
        offers = self.offers(host.ok("host"))
        self.assertEqual(len(offers), 2)
        for offer in offers:
            self.assertNotIn("changed since", offer["text"])
        self.assertEqual(self.kept_files(), [])
        self.assertEqual(host.ok("window.tabs")["tabs"], [])
        for name in PAGES:
            with open(self.page_file(name), "rb") as f:
                self.assertEqual(f.read(), PAGE)

    def test_a_running_host_keeps_its_edits_from_another(self):
        running = self.host_with_unsaved_edits()
        other = self.host()
        self.assertEqual(self.offers(other.ok("host")), [])
        self.assertEqual(len(self.kept_files()), 2)
        # Saved, a page's edits are no longer kept; closed without saving, neither.
        running.ok("page.save")
        self.assertEqual(len(self.kept_files()), 1)
        running.ok("tab.select", path="index.htm")
        running.ok("msgbox.queue", button="no")
        running.ok("page.close")
        self.assertEqual(self.kept_files(), [])


if __name__ == "__main__":
    unittest.main()
