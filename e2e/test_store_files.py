"""The per-user files of the host and the add-in: the user's alone from the first start,
made so again at the next start when they were opened up, and no temporary file left by a
killed writer kept beside them or in a web."""
import os
import stat
import subprocess
import unittest

from fphost_driver import TOLVARIFP, Host, Profile
from test_store_check import (APP, BASE, KEY, STORE_PROPS, messages, properties_bytes, scramble,
                              shown_forms)
from tolvari_names import PROPERTIES_FILE


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def gone_pid():
    """The id of a process that was killed, as a killed writer's is."""
    child = subprocess.Popen(["sleep", "60"])
    child.kill()
    child.wait()
    return child.pid


class PrivateFilesAndStaleTemporaries(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.config = os.path.join(self.profile.config, "fphost")
        self.working = os.path.join(self.profile.state, APP)
        self.web = os.path.join(self.profile.root, "shop")
        os.makedirs(os.path.join(self.web, "images"))
        with open(os.path.join(self.web, PROPERTIES_FILE), "wb") as out:
            out.write(properties_bytes("10442", scramble("pw"), "", "Tab"))

    def start_host(self):
        host = Host(self.profile, TOLVARI_SCRAMBLER_KEY=KEY, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(host.quit)
        return host

    def private_files(self):
        files = [os.path.join(self.config, name)
                 for name in ("registry.db", "registry.db-wal", "registry.db-shm", "secret.key")]
        files.append(os.path.join(self.working, PROPERTIES_FILE))
        return [f for f in files if os.path.exists(f)]

    def assert_private(self):
        for folder in (self.config, self.working):
            self.assertEqual(mode(folder), 0o700, folder)
        for path in self.private_files():
            self.assertEqual(mode(path), 0o600, path)

    def test_private_from_the_first_start_and_mended_at_the_next(self):
        host = self.start_host()
        host.ok("web.open", path=self.web)
        reply = host.ok("bars.click", bar=STORE_PROPS[0], path=STORE_PROPS[1])
        self.assertEqual((messages(reply), shown_forms(reply)), ([], ["frmSetup"]))
        self.assertEqual(messages(host.ok("form.click", form="frmSetup", control="Command9")), [])
        self.assertEqual(len(self.private_files()), 5, "the database, its WAL and index, key, working copy")
        self.assert_private()
        host.quit()

        os.chmod(self.config, 0o755)
        os.chmod(self.working, 0o755)
        loosened = [p for p in self.private_files() if not p.endswith("secret.key")]
        for path in loosened:
            os.chmod(path, 0o644)
        self.start_host().ok("web.open", path=self.web)
        self.assert_private()

    def test_temporaries_of_killed_writers_go_at_start_and_when_a_web_opens(self):
        self.start_host().quit()  # the folders exist
        dead, alive = gone_pid(), os.getpid()
        stale = [os.path.join(self.working, f".fphost-tmp-{dead}-0"),
                 os.path.join(self.working, f".fphost-tmp-{dead}-3"),
                 os.path.join(self.config, f".fphost-tmp-{dead}-1"),
                 os.path.join(self.web, f".fphost-tmp-{dead}-a1B2c3"),
                 os.path.join(self.web, "images", f".fphost-tmp-{dead}-Zz9Yy8")]
        kept = [os.path.join(self.working, f".fphost-tmp-{alive}-0"),
                os.path.join(self.config, f".fphost-tmp-{alive}-1"),
                os.path.join(self.web, "images", f".fphost-tmp-{alive}-q1w2e3"),
                os.path.join(self.web, ".fphost-tmp-Q1w2E3"),  # no writer named: not known to be gone
                os.path.join(self.web, f"index.htm.tmp.{dead}.0"),  # an author's file of that look
                os.path.join(self.web, "images", "logo.tmp.gif")]
        for path in stale + kept:
            with open(path, "wb") as out:
                out.write(b"half written")

        host = self.start_host()
        host.ok("host")  # started: the add-ins are connected
        self.assertEqual([p for p in stale if os.path.exists(p)], stale[3:], "the web is not open yet")
        host.ok("web.open", path=self.web)
        self.assertEqual([p for p in stale if os.path.exists(p)], [])
        self.assertEqual([p for p in kept if not os.path.exists(p)], [])


if __name__ == "__main__":
    unittest.main()
