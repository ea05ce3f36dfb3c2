"""The host killed with SIGKILL at random moments while it writes: "Update Store &Properties",
a page save after a paste, and an image import. After each kill the written file is the old
or the new content, never torn or empty; the registry database is sound and opens in the
next host; and the next host leaves no temporary file of the dead one behind."""
import json
import os
import random
import signal
import sqlite3
import time
import unittest

from fphost_driver import TOLVARIFP, Host, Profile
from test_store_check import KEY, scramble
from tolvari_names import MENU, PROPERTIES_FILE

STORE_PROPS = [MENU, "&Store Properties"]
VIEW_CART = [MENU, "&View Cart"]
PAGE = "index.htm"
IMAGE = "cart.gif"
IMAGE_SIZE = 1 << 20
# Trials run until either bound is reached, so that a slow machine (or a sanitizer build)
# runs fewer of them in about the same time.
MAX_TRIALS = 200
TIME_BUDGET = 40.0
MIN_TRIALS_EACH = 5
TEMP_PREFIX = ".fphost-tmp-"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def send_without_waiting(host, cmd, **args):
    host.proc.stdin.write(json.dumps({"cmd": cmd, **args}) + "\n")
    host.proc.stdin.flush()


def web_files(web):
    found = []
    for folder, _, files in os.walk(web):
        found += [os.path.relpath(os.path.join(folder, f), web) for f in files]
    return found


class Scenario:
    """One kind of write: prepares a running host up to its last request, then names that
    request and the file it writes with its old and new content."""

    name = ""

    def __init__(self, test):
        self.test = test

    def prepare(self, host, trial):
        """Leaves `host` one request short of the write; gives (cmd, args, path, new content)."""
        raise NotImplementedError


class UpdateStoreProperties(Scenario):
    name = "Update Store Properties"

    def prepare(self, host, trial):
        host.ok("bars.click", bar="", path=STORE_PROPS)
        for box, value in (("Text1", f"merchant-{trial}"), ("Text2", f"secret-{trial}"),
                           ("Text4", "NONE")):
            host.ok("form.set", form="frmSetup", control=box, text=value)
        host.ok("form.set", form="frmSetup", control="Check1", value=1)
        new = (f"merchant-{trial}\r\n".encode() + scramble(f"secret-{trial}") + b"\r\nNONE\r\nTab\r\n")
        return ("form.click", {"form": "frmSetup", "control": "Command9"},
                os.path.join(self.test.web, PROPERTIES_FILE), new)


class PageSaveAfterPaste(Scenario):
    name = "page save after a paste"

    def prepare(self, host, trial):
        host.ok("page.open", path=PAGE)
        host.ok("page.select", after="<body>")
        host.ok("bars.click", bar="", path=VIEW_CART)
        host.ok("form.set", form="frmViewCart", control="Text1", text=f"Cart {trial}")
        host.ok("form.click", form="frmViewCart", control="Command4")
        new = host.ok("page.text")["text"].encode()
        return ("page.save", {}, os.path.join(self.test.web, PAGE), new)


class ImageImport(Scenario):
    name = "image import"

    def prepare(self, host, trial):
        local = os.path.join(self.test.profile.root, "pictures", IMAGE)
        os.makedirs(os.path.dirname(local), exist_ok=True)
        new = b"GIF89a" + bytes([trial % 251]) * (IMAGE_SIZE - 6)
        with open(local, "wb") as f:
            f.write(new)
        host.ok("bars.click", bar="", path=VIEW_CART)
        host.ok("form.click", form="frmViewCart", control="Command3")
        host.ok("filedialog.queue", path=local)
        return ("form.click", {"form": "frmFolderList", "control": "Command3"},
                os.path.join(self.test.web, "images", IMAGE), new)


class KilledWhileWriting(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.web = os.path.join(self.profile.root, "shop")
        os.makedirs(os.path.join(self.web, "images"))
        with open(os.path.join(self.web, PAGE), "wb") as f:
            f.write(b"<html><body>\r\n<p>Shop</p>\r\n</body></html>\r\n")
        self.registry = os.path.join(self.profile.config, "fphost", "registry.db")

    def start_host(self):
        host = Host(self.profile, TOLVARI_SCRAMBLER_KEY=KEY)
        self.addCleanup(self.end, host)
        return host

    @staticmethod
    def end(host):
        if host.proc.poll() is None:
            host.proc.kill()
        host.proc.wait()

    def open_checked_host(self):
        """The next host: it must open the registry the dead one left, open the web, and so
        remove every temporary file the dead one left."""
        host = self.start_host()
        reply = host.send("settings.get", app="TolvariFP", section="probe", key="probe")
        self.assertTrue(reply.get("ok"), f"the registry does not open after a kill: {reply}")
        host.ok("web.open", path=self.web)
        self.assertEqual(self.temporary_files(), [], "temporary files of the killed host are left")
        return host

    def assert_registry_sound(self):
        if not os.path.exists(self.registry):
            return
        db = sqlite3.connect(f"file:{self.registry}?mode=ro", uri=True)
        try:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
        finally:
            db.close()

    def temporary_files(self):
        """Temporary files in the web, beside the working copy and beside the secret key."""
        left = [f for f in web_files(self.web) if os.path.basename(f).startswith(TEMP_PREFIX)]
        for folder in (os.path.join(self.profile.state, "TolvariFP"),
                       os.path.join(self.profile.config, "fphost")):
            if os.path.isdir(folder):
                left += [os.path.join(folder, f) for f in os.listdir(folder) if f.startswith(TEMP_PREFIX)]
        return left

    def time_the_write(self, scenario, trial):
        """Runs one write to its end; gives how long its request took."""
        host = self.open_checked_host()
        cmd, args, path, new = scenario.prepare(host, trial)
        started = time.monotonic()
        host.ok(cmd, **args)
        took = time.monotonic() - started
        self.assertEqual(read(path), new, f"{scenario.name} wrote something else")
        host.quit()
        return took

    def kill_during_write(self, scenario, trial, window, outcomes):
        host = self.open_checked_host()
        cmd, args, path, new = scenario.prepare(host, trial)
        old = read(path)
        send_without_waiting(host, cmd, **args)
        time.sleep(random.uniform(0, window))
        host.proc.send_signal(signal.SIGKILL)
        host.proc.wait()
        now = read(path)
        self.assertTrue(now in (old, new),
                        f"{scenario.name}, trial {trial}: {path} is neither the old nor the new content "
                        f"({None if now is None else len(now)} bytes)")
        outcomes[scenario.name]["new" if now == new and now != old else "old"] += 1
        self.assert_registry_sound()

    def test_every_kill_leaves_old_or_new_content_and_a_sound_registry(self):
        scenarios = [UpdateStoreProperties(self), PageSaveAfterPaste(self), ImageImport(self)]
        # Each write is timed once; kills then fall anywhere from before it starts to a
        # little after it would have ended.
        windows = {s.name: 1.5 * self.time_the_write(s, trial) + 0.002
                   for trial, s in enumerate(scenarios)}
        outcomes = {s.name: {"old": 0, "new": 0} for s in scenarios}
        started = time.monotonic()
        trial = len(scenarios)
        while trial < MAX_TRIALS:
            elapsed = time.monotonic() - started
            if elapsed > TIME_BUDGET and trial >= len(scenarios) * (MIN_TRIALS_EACH + 1):
                break
            scenario = scenarios[trial % len(scenarios)]
            self.kill_during_write(scenario, trial, windows[scenario.name], outcomes)
            trial += 1
        self.open_checked_host().quit()
        self.assert_registry_sound()
        print(f"\n{trial - len(scenarios)} kills in {time.monotonic() - started:.1f} s: {outcomes}")
        self.assertEqual(sorted(web_files(self.web)),
                         sorted([PAGE, PROPERTIES_FILE, os.path.join("images", IMAGE)]))


if __name__ == "__main__":
    unittest.main()
