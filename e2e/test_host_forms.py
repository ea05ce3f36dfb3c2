"""The automation's form requests on the test add-in's form frmTestForm, whose label Label1
logs every event procedure that ran."""
import os
import unittest

from fphost_driver import TESTADDIN, Host, Profile, events_of, find_control

FORM = "frmTestForm"
SHOW = dict(bar="", path=["&Test Add-In", "Show &Form"])


class Forms(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.profile.register(TESTADDIN)
        self.host = Host(self.profile)
        self.shown = self.host.ok("bars.click", **SHOW)

    def tearDown(self):
        self.host.quit()
        self.profile.cleanup()

    def control(self, name):
        return find_control(self.host.ok("form.get", form=FORM), name)

    def log(self):
        return self.control("Label1")["caption"].split("\n")

    def test_a_shown_form_is_listed_with_its_controls_by_kind(self):
        self.assertEqual(events_of(self.shown, "form-shown"), [{"type": "form-shown", "form": FORM}])
        self.assertIn({"form": FORM, "caption": "Test Form", "visible": True}, self.host.ok("forms")["forms"])
        form = self.host.ok("form.get", form=FORM)
        self.assertEqual((form["caption"], form["visible"]), ("Test Form", True))
        kinds = {c["name"]: c["kind"] for c in form["controls"]}
        self.assertEqual(kinds, {"Text1": "textbox", "Text2": "textbox", "Check1": "checkbox", "Frame1": "frame",
                                 "Option1": "option", "Option2": "option", "Combo1": "combobox",
                                 "Command1": "button", "Command2": "button", "Command3": "button",
                                 "Command4": "button", "Label1": "label", "Label2": "label", "Tree1": "tree"})
        expect = {
            "Text2": {"text": "", "password": True, "enabled": True},
            "Check1": {"caption": "&Bold", "value": 0},
            "Option1": {"caption": "&Small", "value": True},
            "Combo1": {"items": ["Tab", "Semicolon", "Comma"], "index": 0, "text": "Tab", "visible": True},
            "Command2": {"caption": "&Never", "enabled": False},
            "Label2": {"caption": "hidden label", "visible": False},
            "Frame1": {"caption": "Size"},
        }
        for name, fields in expect.items():
            with self.subTest(name):
                control = find_control(form, name)
                self.assertEqual({k: control[k] for k in fields}, fields)

    def test_the_tree_gives_its_nodes_and_a_node_is_selected_by_its_full_path(self):
        [root] = self.control("Tree1")["nodes"]
        self.assertEqual({k: root[k] for k in ("text", "key", "icon", "selectedIcon", "expanded", "fullPath")},
                         {"text": "web", "key": "R", "icon": "root", "selectedIcon": None, "expanded": True,
                          "fullPath": "web"})
        folder, page = root["children"]
        self.assertEqual((folder["key"], folder["selectedIcon"], folder["children"][0]["fullPath"]),
                         ("R/a", "ofolder", "web\\a\\x.gif"))
        self.assertEqual((page["key"], page["text"]), (None, "index.htm"))
        self.host.ok("tree.select", form=FORM, control="Tree1", path="web\\a\\x.gif")
        self.assertEqual(self.log(), ["Tree1_NodeClick:web\\a\\x.gif"])
        [root] = self.control("Tree1")["nodes"]
        self.assertTrue(root["children"][0]["children"][0]["selected"])
        self.assertFalse(self.host.send("tree.select", form=FORM, control="Tree1", path="web\\none")["ok"])

    def test_user_actions_run_the_event_procedures(self):
        self.host.ok("form.set", form=FORM, control="Text1", text="caf\u00e9")
        self.host.ok("form.set", form=FORM, control="Check1", value=1)
        self.host.ok("form.set", form=FORM, control="Check1", value=1)
        self.host.ok("form.set", form=FORM, control="Option2", value=True)
        self.host.ok("form.choose", form=FORM, control="Combo1", index=2)
        self.host.ok("form.choose", form=FORM, control="Combo1", text="Semicolon")
        self.host.ok("form.click", form=FORM, control="Command1")
        self.assertEqual(self.log(), ["Text1_Change:caf\u00e9", "Check1_Click:1", "Option2_Click", "Combo1_Click:2",
                                      "Combo1_Click:1", "Command1_Click:caf\u00e9"])
        form = self.host.ok("form.get", form=FORM)
        self.assertEqual(form["focus"], "Text2")
        self.assertEqual((find_control(form, "Option1")["value"], find_control(form, "Combo1")["text"]),
                         (False, "Semicolon"))

    def test_actions_the_user_could_not_do_are_refused(self):
        cases = [
            ("disabled button", "form.click", dict(control="Command2")),
            ("no such control", "form.click", dict(control="Command9")),
            ("a label is not a button", "form.click", dict(control="Label1")),
            ("hidden control", "form.set", dict(control="Label2", text="x")),
            ("entry out of range", "form.choose", dict(control="Combo1", index=7)),
            ("entry not there", "form.choose", dict(control="Combo1", text="Pipe")),
            ("check box value", "form.set", dict(control="Check1", value=5)),
            ("check box value beyond 32 bits", "form.set", dict(control="Check1", value=4294967297)),
            ("check box value too big for any integer", "form.set", dict(control="Check1", value=1e300)),
            ("check box value with a fraction", "form.set", dict(control="Check1", value=0.5)),
            ("check box value as a text", "form.set", dict(control="Check1", value="1")),
            ("option value as a number", "form.set", dict(control="Option2", value=1)),
            ("entry beyond 32 bits", "form.choose", dict(control="Combo1", index=4294967297)),
            ("negative entry beyond 32 bits", "form.choose", dict(control="Combo1", index=-4294967295)),
            ("entry too big for any integer", "form.choose", dict(control="Combo1", index=1e300)),
            ("entry as a text", "form.choose", dict(control="Combo1", index="1")),
            ("text as a number", "form.set", dict(control="Text1", text=5)),
            ("missing text", "form.set", dict(control="Text1")),
            ("unknown form", "form.get", dict(form="frmNone")),
        ]
        for what, cmd, args in cases:
            with self.subTest(what):
                reply = self.host.send(cmd, **{"form": FORM, **args})
                self.assertFalse(reply["ok"])
                self.assertTrue(reply["error"])
                self.assertNotIn("json.exception", reply["error"])
        self.assertEqual(self.control("Label1")["caption"], "", "no event procedure ran")
        self.assertEqual(self.host.send("form.choose", form=FORM, control="Combo1", index=4294967297)["error"],
                         "The combo box Combo1 has no entry 4294967297.")
        self.assertEqual(self.host.send("form.set", form=FORM, control="Check1", value=1e300)["error"],
                         "A check box takes the value 0 or 1.")

    def test_hiding_showing_and_unloading_give_their_events_once(self):
        self.assertEqual(events_of(self.host.ok("bars.click", **SHOW), "form-shown"), [], "already visible")
        reply = self.host.ok("form.click", form=FORM, control="Command4")
        self.assertEqual(events_of(reply, "form-hidden"), [{"type": "form-hidden", "form": FORM}])
        self.assertIn({"form": FORM, "caption": "Test Form", "visible": False}, self.host.ok("forms")["forms"])
        self.assertEqual(len(events_of(self.host.ok("bars.click", **SHOW), "form-shown")), 1)
        self.assertEqual(events_of(self.host.ok("form.close", form=FORM), "form-hidden"),
                         [{"type": "form-hidden", "form": FORM}])
        self.host.ok("bars.click", **SHOW)
        reply = self.host.ok("form.click", form=FORM, control="Command3")
        self.assertEqual([e["type"] for e in reply["events"]], ["form-hidden", "form-unloaded"])
        self.assertNotIn(FORM, [f["form"] for f in self.host.ok("forms")["forms"]])

    def test_screenshots_of_a_form_and_of_the_main_window(self):
        for what, args in [("form", {"form": FORM}), ("main window", {})]:
            with self.subTest(what):
                target = os.path.join(self.profile.root, what.replace(" ", "-") + ".png")
                self.host.ok("screenshot", file=target, **args)
                with open(target, "rb") as png:
                    self.assertEqual(png.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
