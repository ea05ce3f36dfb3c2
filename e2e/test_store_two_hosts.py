"""Two hosts of one user at once, each on its own web, share the per-user working folder:
neither may ever read, mirror or publish the other web's store properties."""
import os
import sys
import threading
import time
import unittest

from fphost_driver import TOLVARIFP, Host, Profile
from test_store_check import (APP, BASE, KEY, LOG_IN, STORE_PROPS, addresses, messages,
                              properties_bytes, scramble, shown_forms)
from tolvari_names import PROPERTIES_FILE

SECONDS = 3.0
LEAST_ROUNDS = 20  # on a slow machine the test takes longer rather than looking less
WEBS = {  # web name: (merchant ID, password, item file, item file type)
    "alpha": ("11111", "alpha-secret", "/srv/alpha/items.txt", "Tab"),
    "beta": ("22222", "beta-secret", "/srv/beta/items.csv", "Comma"),
}


class OneHost:
    """A host on one web, clicking Store Properties and Update Store Properties in a loop;
    every value it meets that is not its own web's is kept as a finding."""

    def __init__(self, profile, name):
        self.merchant, self.password, self.item_file, self.item_type = WEBS[name]
        self.web = os.path.join(profile.root, name)
        os.makedirs(self.web)
        self.file_bytes = properties_bytes(self.merchant, scramble(self.password),
                                           self.item_file, self.item_type)
        with open(os.path.join(self.web, PROPERTIES_FILE), "wb") as out:
            out.write(self.file_bytes)
        self.host = Host(profile, TOLVARI_SCRAMBLER_KEY=KEY, TOLVARI_STORE_BASE=BASE)
        self.url = self.host.ok("web.open", path=self.web)["url"]
        self.rounds = 0
        self.findings = []
        self.error = None

    def note(self, what, seen):
        self.findings.append(f"round {self.rounds}: {what}: {seen!r}")

    def check(self):
        reply = self.host.ok("bars.click", bar=STORE_PROPS[0], path=STORE_PROPS[1])
        if messages(reply) or shown_forms(reply) != ["frmSetup"]:
            self.note("the check", reply["events"])
        values = self.host.ok("settings.section", app=APP, section=self.url)["values"]
        mirrored = (values.get("strUserName"), values.get("ItemFile"), values.get("ItemFileType"))
        if mirrored != (self.merchant, self.item_file, self.item_type):
            self.note("the settings section", mirrored)
        (address,) = addresses(self.host.ok("bars.click", bar=LOG_IN[0], path=LOG_IN[1])) or [None]
        if not (address or "").endswith(f"nccust={self.merchant}&password={self.password}"):
            self.note("the stored password", address)

    def update(self):
        # The dialog shows what the check just mirrored: the update publishes it again.
        reply = self.host.ok("form.click", form="frmSetup", control="Command9")
        if messages(reply):
            self.note("the update", reply["events"])
        with open(os.path.join(self.web, PROPERTIES_FILE), "rb") as published:
            data = published.read()
        if data != self.file_bytes:
            self.note("the published file", data)

    def run(self, start, deadline):
        try:
            start.wait()
            while time.monotonic() < deadline or self.rounds < LEAST_ROUNDS:
                self.rounds += 1
                self.check()
                self.update()
        except Exception as error:  # reported by the test, not lost in the thread
            self.error = error


class TwoHostsOnTwoWebs(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.hosts = [OneHost(self.profile, name) for name in WEBS]
        for one in self.hosts:
            self.addCleanup(one.host.quit)

    def test_no_value_of_one_web_reaches_the_other(self):
        start = threading.Barrier(len(self.hosts))
        deadline = time.monotonic() + SECONDS
        threads = [threading.Thread(target=one.run, args=(start, deadline)) for one in self.hosts]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for one in self.hosts:
            self.assertIsNone(one.error)
        summary = ", ".join(f"{os.path.basename(one.web)}: {one.rounds} rounds, "
                            f"{len({f.split(':')[0] for f in one.findings})} with a finding"
                            for one in self.hosts)
        print(f"\n{summary}", file=sys.stderr)
        findings = [finding for one in self.hosts for finding in one.findings[:5]]
        self.assertEqual(findings, [], summary)

if __name__ == "__main__":
    unittest.main()
