"""The Debian package tools/package.sh builds: extracted into a temporary root, its fphost
starts, tells its version and connects the packaged add-in in an automation session."""
import glob
import json
import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ["FP_SOURCE_DIR"]
BUILD = os.environ["FP_BUILD_DIR"]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="fphost-package-")
        out = os.path.join(cls.work.name, "out")
        made = subprocess.run([os.path.join(SOURCE, "tools", "package.sh")], capture_output=True, text=True,
                              env=dict(os.environ, BUILD_DIR=BUILD, PACKAGE_DIR=out), timeout=240)
        if made.returncode != 0:
            raise AssertionError(f"package.sh failed:\n{made.stderr}")
        [cls.deb] = glob.glob(os.path.join(out, "fphost_*.deb"))
        cls.root = os.path.join(cls.work.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def env(self):
        home = os.path.join(self.work.name, "home")
        os.makedirs(home, exist_ok=True)
        return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_STATE_HOME=os.path.join(home, "state"), QT_QPA_PLATFORM="offscreen")

    def test_the_package_holds_the_installed_application(self):
        for path in ("usr/bin/fphost", "usr/lib/libfpplatform.so", "usr/lib/fpplatform/network.so",
                     "usr/lib/fphost/preview_engine.so", "usr/lib/fphost/dav_listing.so",
                     "usr/lib/tolvarifp/TolvariFP.so",
                     "usr/lib/tolvarifp/TolvariFP.conf", "usr/lib/tolvarifp/icons/logo.png",
                     "usr/share/tolvarifp/demo-web/index.htm", "usr/share/applications/fphost.desktop",
                     "usr/share/icons/hicolor/128x128/apps/fphost.png",
                     "usr/share/metainfo/example.tolvari.fphost.metainfo.xml"):
            self.assertTrue(os.path.exists(os.path.join(self.root, path)), path)
        depends = subprocess.run(["dpkg-deb", "-f", self.deb, "Depends"], capture_output=True, text=True).stdout
        self.assertIn("libqt6webenginewidgets6", depends)

    def test_the_package_brings_the_desktop_opener(self):
        # Help, Sign Up, Log In and Preview in Browser hand their addresses to xdg-open.
        fields = subprocess.run(["dpkg-deb", "-f", self.deb, "Depends", "Recommends"], capture_output=True,
                                text=True, check=True).stdout
        self.assertRegex(fields, r"(?m)^(Depends|Recommends):.*\bxdg-utils\b", fields)

    def test_its_fphost_runs_and_connects_its_addin(self):
        fphost = os.path.join(self.root, "usr", "bin", "fphost")
        version = subprocess.run([fphost, "--version"], capture_output=True, text=True, env=self.env(), timeout=60)
        self.assertEqual((version.returncode, version.stdout), (0, "fphost 6.0\n"))
        addin = os.path.join(self.root, "usr", "lib", "tolvarifp", "TolvariFP.so")
        registered = subprocess.run([fphost, "--register", addin], capture_output=True, text=True, env=self.env(),
                                    timeout=60)
        self.assertEqual(registered.returncode, 0, registered.stderr)
        demo = os.path.join(self.root, "usr", "share", "tolvarifp", "demo-web")
        requests = [{"cmd": "addins"}, {"cmd": "web.open", "path": demo}, {"cmd": "page.open", "path": "index.htm"},
                    {"cmd": "page.view", "mode": "preview"}, {"cmd": "preview.eval", "expression": "6 * 7"},
                    {"cmd": "quit"}]
        session = subprocess.run([fphost, "--automation"], input="".join(json.dumps(r) + "\n" for r in requests),
                                 capture_output=True, text=True, env=self.env(), timeout=120)
        replies = [json.loads(line) for line in session.stdout.splitlines()]
        self.assertEqual([(a["progId"], a["connected"]) for a in replies[0]["addins"]], [("TolvariFP.AddInDesigner1", True)])
        # The installed program finds its browser engine module and renders the page with it.
        self.assertEqual(replies[4].get("value"), 42, replies[1:5])


if __name__ == "__main__":
    unittest.main()
