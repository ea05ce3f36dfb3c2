"""Registering add-ins with fphost, and add-ins that fail to load or to connect."""
import os
import shutil
import unittest

from fphost_driver import FPHOST, TESTADDIN, Host, Profile

PROG_ID = "FpTestAddin.Connect"
PLATFORM = os.path.join(os.path.dirname(os.path.dirname(FPHOST)), "lib", "libfpplatform.so")


class Registration(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()

    def tearDown(self):
        self.profile.cleanup()

    def test_register_and_unregister_add_and_remove_the_addin(self):
        self.profile.register(TESTADDIN)
        with Host(self.profile) as host:
            self.assertEqual([a["progId"] for a in host.ok("addins")["addins"]], [PROG_ID])
            self.assertEqual(host.ok("registry.get", key=r"HKEY_CURRENT_USER\Software\Microsoft\Office\FrontPage"
                                                         r"\Addins\FpTestAddin.Connect", name="LoadBehavior")["value"], 3)
        done = self.profile.run_host("--unregister", TESTADDIN)
        self.assertEqual(done.returncode, 0, done.stderr)
        with Host(self.profile) as host:
            self.assertEqual(host.ok("addins")["addins"], [])

    def test_register_fails_clearly_for_what_is_not_an_addin_module(self):
        text_file = os.path.join(self.profile.root, "notes.txt")
        with open(text_file, "w") as out:
            out.write("not a module")
        for what, module, says in [("missing file", os.path.join(self.profile.root, "none.so"), "cannot be loaded"),
                                   ("not a shared object", text_file, "cannot be loaded"),
                                   ("a library without the entry points", PLATFORM, "DllRegisterServer")]:
            with self.subTest(what):
                done = self.profile.run_host("--register", module)
                self.assertEqual(done.returncode, 1)
                self.assertIn(says, done.stderr)
                self.assertIn(module, done.stderr)


class DamagedRegistry(unittest.TestCase):
    def test_a_corrupt_registry_is_reported_and_the_host_goes_on(self):
        profile = Profile()
        try:
            os.makedirs(os.path.join(profile.config, "fphost"))
            with open(os.path.join(profile.config, "fphost", "registry.db"), "wb") as db:
                db.write(b"this is not a database" * 100)
            with Host(profile) as host:
                for cmd, args in [("addins", {}), ("settings.get", dict(app="A", section="S", key="K"))]:
                    with self.subTest(cmd):
                        reply = host.send(cmd, **args)
                        self.assertFalse(reply["ok"])
                        self.assertTrue(reply["error"])
                self.assertEqual(host.ok("host")["version"], "6.0")
        finally:
            profile.cleanup()


class FailingAddins(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.module = os.path.join(self.profile.root, "copy", "fptestaddin.so")
        os.makedirs(os.path.dirname(self.module))
        shutil.copy(TESTADDIN, self.module)
        shutil.copy(os.path.join(os.path.dirname(TESTADDIN), "fptestaddin.gif"), os.path.dirname(self.module))
        self.profile.register(self.module)

    def tearDown(self):
        self.profile.cleanup()

    def assert_reported(self, says, **env):
        with Host(self.profile, **env) as host:
            [addin] = host.ok("addins")["addins"]
            self.assertEqual((addin["progId"], addin["connected"]), (PROG_ID, False))
            self.assertIn(says, addin["error"])
            self.assertEqual(host.ok("host")["version"], "6.0", "the host goes on")
            bars = [b["name"] for b in host.ok("bars")["bars"]]
            self.assertNotIn("TestBar", bars)

    def test_a_module_that_is_gone_is_reported(self):
        os.remove(self.module)
        self.assert_reported("cannot be loaded")

    def test_a_module_that_is_not_an_addin_is_reported(self):
        shutil.copy(PLATFORM, self.module)
        self.assert_reported("is not an add-in module")

    def test_an_addin_whose_connection_fails_is_reported(self):
        self.assert_reported("OnConnection failed: The test add-in was told to refuse the connection.",
                             FP_TESTADDIN_REFUSE="1")


if __name__ == "__main__":
    unittest.main()
