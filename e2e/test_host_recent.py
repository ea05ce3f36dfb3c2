"""Opening a web from the window: its home page, File > Recent Webs and a web that is gone."""
import os
import unittest

from fphost_driver import Host, Profile, events_of

OPEN_WEB = ["&File", "&Open Web..."]
RECENT = ["&File", "Recent &Webs"]


def make_web(root, name, *pages):
    web = os.path.join(root, name)
    os.makedirs(web)
    for page in pages:
        with open(os.path.join(web, page), "w") as f:
            f.write(f"<p>{page}</p>")
    return web


class RecentWebsTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.host = Host(self.profile)
        self.addCleanup(self.host.quit)

    def open_from_menu(self, web):
        self.host.ok("filedialog.queue", path=web)
        self.host.ok("bars.click", bar="", path=OPEN_WEB)
        return self.host.ok("host")

    def recent(self, host=None):
        [menu_bar] = [b for b in (host or self.host).ok("bars")["bars"] if b["name"] == "Menu Bar"]
        [file_menu] = [c for c in menu_bar["controls"] if c["caption"] == "&File"]
        [popup] = [c for c in file_menu["controls"] if c["caption"] == RECENT[1]]
        return [c["caption"] for c in popup["controls"]]

    def test_the_window_opens_the_home_page_and_the_automation_open_does_not(self):
        cases = [(("default.htm", "index.html", "index.htm"), "index.htm"),
                 (("default.htm", "index.html"), "index.html"),
                 (("default.htm", "other.htm"), "default.htm"),
                 (("other.htm",), None)]
        for number, (pages, home) in enumerate(cases):
            with self.subTest(pages=pages):
                web = make_web(self.profile.root, f"web{number}", *pages)
                self.assertEqual(self.open_from_menu(web)["activePage"], home)
                self.host.ok("web.open", path=web)
                self.assertIsNone(self.host.ok("host")["activePage"])

    def test_the_last_eight_webs_are_kept_newest_first_across_starts(self):
        webs = [make_web(self.profile.root, f"web{n}", "index.htm") for n in range(9)]
        for web in webs:
            self.open_from_menu(web)
        self.open_from_menu(webs[4])
        expected = [webs[4]] + [w for w in reversed(webs) if w != webs[4]][:7]
        self.assertEqual(self.recent(), [f"&{i + 1} {w}" for i, w in enumerate(expected)])
        self.host.quit()
        with Host(self.profile) as again:
            self.assertEqual(self.recent(again), [f"&{i + 1} {w}" for i, w in enumerate(expected)])
            again.ok("bars.click", bar="", path=RECENT + [f"&2 {expected[1]}"])
            self.assertEqual((again.ok("host")["activeWeb"], again.ok("host")["activePage"]),
                             ("file://" + expected[1], "index.htm"))
            self.assertEqual(self.recent(again)[0], f"&1 {expected[1]}")

    def test_a_web_that_is_gone_is_offered_for_removal_not_opened(self):
        kept = make_web(self.profile.root, "kept", "index.htm")
        gone = make_web(self.profile.root, "gone", "index.htm")
        self.open_from_menu(gone)
        self.open_from_menu(kept)
        os.remove(os.path.join(gone, "index.htm"))
        os.rmdir(gone)
        self.host.ok("msgbox.queue", button="no")
        reply = self.host.ok("bars.click", bar="", path=RECENT + [f"&2 {gone}"])
        [box] = events_of(reply, "msgbox")
        self.assertEqual((box["text"], box["buttons"]),
                         (f"The web {gone} is no longer there. Remove it from Recent Webs?", "yesno"))
        self.assertEqual(self.host.ok("host")["activeWeb"], "file://" + kept)
        self.assertEqual(self.recent(), [f"&1 {kept}", f"&2 {gone}"])
        self.host.ok("msgbox.queue", button="yes")
        self.host.ok("bars.click", bar="", path=RECENT + [f"&2 {gone}"])
        self.assertEqual(self.recent(), [f"&1 {kept}"])

    def offered(self):
        [dialog] = events_of(self.host.ok("bars.click", bar="", path=OPEN_WEB), "filedialog")
        return dialog["offered"]

    def test_open_web_offers_the_last_webs_newest_first_and_an_address_that_did_not_open(self):
        first, second = (make_web(self.profile.root, name, "index.htm") for name in ("first", "second"))
        self.assertEqual(self.offered(), [])
        self.open_from_menu(first)
        self.open_from_menu(second)
        self.assertEqual(self.offered(), [second, first])
        missing = os.path.join(self.profile.root, "missing")
        self.host.ok("filedialog.queue", path=missing)
        self.assertEqual(len(events_of(self.host.ok("bars.click", bar="", path=OPEN_WEB), "msgbox")), 1)
        self.assertEqual(self.offered(), [missing, second, first])
        self.open_from_menu(first)
        self.assertEqual(self.offered(), [first, second])
        new_web = events_of(self.host.ok("bars.click", bar="", path=["&File", "&New Web..."]), "filedialog")
        self.assertEqual(new_web[0]["offered"], [])

    def test_a_folder_is_taken_as_a_shell_user_means_it_in_the_dialog_and_web_open(self):
        home = self.profile.home
        shop = make_web(home, "shop", "index.htm")
        make_web(self.profile.root, "shop", "index.htm")  # the host's current folder holds one too
        host = Host(self.profile, cwd=self.profile.root)
        self.addCleanup(host.quit)
        for given, opened in [("~/shop", shop), ("~", home), ("shop", shop), ("./shop/../shop/", shop)]:
            with self.subTest(given=given):
                host.ok("filedialog.queue", path=given)
                reply = host.ok("bars.click", bar="", path=OPEN_WEB)
                self.assertEqual(events_of(reply, "msgbox"), [])
                self.assertEqual(host.ok("host")["activeWeb"], "file://" + opened)
                self.assertEqual(self.recent(host)[0], f"&1 {opened}")
                host.ok("web.close")
                self.assertEqual(host.ok("web.open", path=given)["url"], "file://" + opened)
        host.ok("filedialog.queue", path="~/fresh")
        reply = host.ok("bars.click", bar="", path=["&File", "&New Web..."])
        self.assertEqual(events_of(reply, "web-new"), [{"type": "web-new", "url": "file://" + home + "/fresh"}])
        self.assertEqual(host.ok("web.new", path="other")["url"], "file://" + home + "/other")


if __name__ == "__main__":
    unittest.main()
