"""fphost's command line: --help, --version and --register with a bare file name."""
import os
import subprocess
import unittest

from fphost_driver import FPHOST, TESTADDIN, Host, Profile, events_of

PROG_ID = "FpTestAddin.Connect"


def make_web(folder):
    os.makedirs(folder)
    with open(os.path.join(folder, "index.htm"), "w") as page:
        page.write("<p>home</p>")
    return folder


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)

    def run_in(self, folder, *args):
        return subprocess.run([os.path.abspath(FPHOST), *args], env=self.profile.env(), cwd=folder,
                              capture_output=True, text=True, timeout=60)

    def test_help_and_version_print_to_standard_output(self):
        help_text = self.profile.run_host("--help")
        self.assertEqual(help_text.returncode, 0)
        self.assertTrue(help_text.stdout.startswith("usage: fphost [WEB_FOLDER | WEB_ADDRESS]\n"), help_text.stdout)
        for option in ("--register", "--automation", "--version"):
            self.assertIn(option, help_text.stdout)
        version = self.profile.run_host("--version")
        self.assertEqual((version.returncode, version.stdout), (0, "fphost 6.0\n"))
        self.assertEqual(self.profile.run_host("--nonsense").returncode, 2)

    def test_a_bare_module_name_is_the_module_in_the_current_folder(self):
        folder, name = os.path.split(TESTADDIN)
        done = self.run_in(folder, "--register", name)
        self.assertEqual(done.returncode, 0, done.stderr)
        with Host(self.profile) as host:
            self.assertEqual([a["progId"] for a in host.ok("addins")["addins"]], [PROG_ID])
        # A library the loader would find on its own search path is not taken for one here.
        elsewhere = self.run_in(self.profile.root, "--register", "libc.so.6")
        self.assertEqual(elsewhere.returncode, 1)
        self.assertIn(os.path.join(self.profile.root, "libc.so.6") + " cannot be loaded", elsewhere.stderr)

    def test_the_folder_it_starts_in_lends_it_no_library(self):
        # A file named as a library the host needs, in the folder it is started from, is not
        # loaded in place of the real one.
        for needed in ("libgumbo.so.1", "libhunspell-1.7.so.0"):
            with open(os.path.join(self.profile.root, needed), "w") as planted:
                planted.write("not a library\n")
        version = self.run_in(self.profile.root, "--version")
        self.assertEqual((version.returncode, version.stdout), (0, "fphost 6.0\n"), version.stderr)

    def test_a_web_folder_is_taken_as_a_shell_takes_it(self):
        home, root = self.profile.home, self.profile.root
        make_web(os.path.join(home, "shop"))
        make_web(os.path.join(root, "sites", "shop"))
        make_web(os.path.join(root, "shop"))
        for given, started_in, opened in [("~/shop", root, os.path.join(home, "shop")),
                                          ("~", root, home),
                                          ("sites/shop", root, os.path.join(root, "sites", "shop")),
                                          ("../shop", os.path.join(root, "sites"), os.path.join(root, "shop"))]:
            with self.subTest(given=given, started_in=started_in):
                with Host(self.profile, given, cwd=started_in) as host:
                    reply = host.ok("host")
                    self.assertEqual(events_of(reply, "msgbox"), [])
                    self.assertEqual(reply["activeWeb"], "file://" + opened)


if __name__ == "__main__":
    unittest.main()
