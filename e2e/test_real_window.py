"""The real window under an X server with a window manager (Xvfb and openbox), driven by real
key and mouse input (xdotool): what a new user meets first in the dialogs and the menus."""
import os
import subprocess
import time
import unittest

from fphost_driver import TOLVARIFP, Host, Profile
from store_web import BASE, PAGE, StoreWebCase
from tolvari_names import MENU, VIEW_CART

WAIT_SECONDS = 15
STORE_PROPS = ("&Store Properties", "frmSetup")
# A title bar's height, by which a frame's centre may stand off when the manager decorates it.
CENTRE_SLACK = 40
# Under a real X server the Mesa GL driver, loaded for the window's GL context, keeps a block
# that the leak checker finds only after the driver was unloaded, so that no suppression can
# name it. The sanitizer run checks these hosts for every other fault, and every other host's
# leaks.
SANITIZER_OPTIONS = ({"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
                     if os.environ.get("FP_SANITIZERS") else {})


def wait_for(check, what):
    """Polls `check` until it gives a true value, for at most WAIT_SECONDS."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Desktop:
    """Xvfb on a free display with openbox managing its windows."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as announced:
            self.display = ":" + announced.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.managed, "openbox to manage the display")

    def managed(self):
        shown = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
        return "window id" in shown

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=WAIT_SECONDS).stdout

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=WAIT_SECONDS)

    def window_named(self, title):
        found = self.run("xdotool", "search", "--onlyvisible", "--name", "^" + title + "$").split()
        return found[0] if found else None

    def activate(self, title):
        window = wait_for(lambda: self.window_named(title), "the window " + title)
        self.xdotool("windowactivate", "--sync", window)
        wait_for(lambda: self.run("xdotool", "getactivewindow").strip() == window, title + " to be active")

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait(timeout=WAIT_SECONDS)


class RealWindow(StoreWebCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE, QT_QPA_PLATFORM="xcb",
                         DISPLAY=self.desktop.display, **SANITIZER_OPTIONS)
        self.addCleanup(self.host.quit)
        self.url = self.open_web(self.make_web("shop"))

    def form(self, name):
        return self.host.ok("form.get", form=name)

    def open_setup(self):
        self.open_dialog(STORE_PROPS)
        self.desktop.activate("Tolvari Store Properties")

    def test_escape_closes_the_picker(self):
        self.open_dialog(VIEW_CART)
        self.click("frmViewCart", "Command3")
        self.desktop.activate("Select File")
        self.desktop.xdotool("key", "Escape")
        wait_for(lambda: not self.form("frmFolderList")["visible"], "Escape to close the picker")
        self.assertTrue(self.form("frmViewCart")["visible"])

    def test_store_properties_takes_the_first_typing_in_the_merchant_id_box_each_time(self):
        self.open_setup()
        self.desktop.xdotool("key", "ctrl+a", "BackSpace")
        self.desktop.xdotool("type", "4711")
        wait_for(lambda: self.controls("frmSetup")[0]["Text1"]["text"] == "4711", "the typing in Text1")
        self.desktop.xdotool("key", "Tab", "Tab", "Tab", "Tab")  # on to the Step 4 button
        wait_for(lambda: self.form("frmSetup")["focus"] == "Command4", "the focus on Command4")
        cancel = self.host.ok("form.geometry", form="frmSetup", control="Command8")
        self.desktop.xdotool("mousemove", str(cancel["x"] + cancel["width"] // 2),
                             str(cancel["y"] + cancel["height"] // 2), "click", "1")
        wait_for(lambda: not self.form("frmSetup")["visible"], "a click on Cancel to close the dialog")

        self.open_setup()
        self.assertEqual(self.form("frmSetup")["focus"], "Text1")
        self.desktop.xdotool("key", "ctrl+a", "BackSpace")
        self.desktop.xdotool("type", "815")
        wait_for(lambda: self.controls("frmSetup")[0]["Text1"]["text"] == "815", "the typing in Text1 again")

    def test_dialogs_open_centred_on_the_window(self):
        window = self.host.ok("window.geometry")
        for command, form in (STORE_PROPS, VIEW_CART):
            with self.subTest(form):
                self.open_dialog((command, form))
                self.desktop.activate(self.form(form)["caption"])
                dialog = self.host.ok("form.geometry", form=form)
                for axis, size in (("x", "width"), ("y", "height")):
                    self.assertAlmostEqual(dialog[axis] + dialog[size] / 2, window[axis] + window[size] / 2,
                                           delta=CENTRE_SLACK)
                self.host.ok("form.close", form=form)

    def test_ctrl_tab_goes_to_the_next_tab_and_ctrl_w_closes_it_from_the_editor(self):
        self.host.ok("page.new", name="second.htm")
        self.desktop.activate("second.htm \u2013 shop \u2013 fphost")
        window = self.host.ok("window.geometry")  # a click into the editor, which then has the keys
        self.desktop.xdotool("mousemove", str(window["x"] + window["width"] * 3 // 4),
                             str(window["y"] + window["height"] // 2), "click", "1")
        self.desktop.xdotool("type", "z")
        wait_for(lambda: "z" in self.host.ok("page.text")["text"], "the typing in the editor")
        self.desktop.xdotool("key", "ctrl+Tab")
        wait_for(lambda: self.host.ok("host")["activePage"] == PAGE, "Ctrl+Tab to the other tab")
        self.desktop.xdotool("key", "ctrl+w")
        wait_for(lambda: [t["path"] for t in self.host.ok("window.tabs")["tabs"]] == ["second.htm"],
                 "Ctrl+W to close it")

    def test_help_is_the_last_menu_and_the_view_menu_checks_the_view_chosen_by_keyboard(self):
        menus = self.host.ok("window.menus")["menus"]
        self.assertEqual([m["caption"] for m in menus][-2:], [MENU, "&Help"])
        self.host.ok("page.view", mode="preview")
        self.desktop.activate("index.htm \u2013 shop \u2013 fphost")
        self.desktop.xdotool("key", "alt+v")
        self.desktop.xdotool("key", "n")
        wait_for(lambda: self.host.ok("host")["view"] == "normal", "View > Normal chosen by keyboard")
        [view] = [m for m in self.host.ok("window.menus")["menus"] if m["caption"] == "&View"]
        self.assertEqual({i["caption"]: i["checked"] for i in view["items"] if i["checkable"]},
                         {"&Normal": True, "&Design": False, "&Split": False, "&Preview": False,
                          "&Word Wrap": False})


if __name__ == "__main__":
    unittest.main()
