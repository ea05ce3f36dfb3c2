#!/usr/bin/env python3
"""Makes the AppStream screenshot through the automation mode: the demo web's home page with
every snippet inserted, in the Preview view.  Usage: make_screenshot.py OUTPUT.png
(FPHOST, TOLVARIFP and FP_DEMO_WEB name the built host, module and demo web)."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from fphost_driver import DEMO_WEB, TOLVARIFP, Host, Profile  # noqa: E402
from store_web import BASE, write_properties  # noqa: E402
from test_snippet_dialogs import DIALOGS  # noqa: E402
from tolvari_names import MENU  # noqa: E402

# The pictures the snippets show, from the demo web's own images.
PICTURES = {"frmViewCart": {"Text2": "images/cart.gif", "Text3": "images/cart.gif", "Text4": ""},
            "frmSearch": {"Text2": "images/search.gif", "Text3": "images/search.gif", "Text4": ""}}


def main(output):
    profile = Profile()
    try:
        profile.register(TOLVARIFP)
        web = os.path.join(profile.root, "Harbour Gifts")
        shutil.copytree(DEMO_WEB, web)
        write_properties(web, "demo123", "NONE", "Tab")
        with Host(profile, TOLVARI_STORE_BASE=BASE) as host:
            host.ok("web.open", path=web)
            host.ok("page.open", path="index.htm")
            host.ok("page.select", after="made in small batches.</p>")
            for dialog in DIALOGS:
                pictured = dialog.form in PICTURES
                typed, chosen, _ = dialog.image_example if pictured else dialog.text_example
                host.ok("bars.click", bar="", path=[MENU, dialog.menu])
                host.ok("form.set", form=dialog.form, control="Check1", value=1 if pictured else 0)
                for control, entry in chosen.items():
                    host.ok("form.choose", form=dialog.form, control=control, text=entry)
                for control, text in {**typed, **PICTURES.get(dialog.form, {})}.items():
                    host.ok("form.set", form=dialog.form, control=control, text=text)
                host.ok("form.click", form=dialog.form, control="Command4")
                host.ok("page.select", after="made in small batches.</p>")
            host.ok("page.view", mode="preview")
            host.ok("screenshot", file=os.path.abspath(output))
    finally:
        profile.cleanup()


if __name__ == "__main__":
    main(sys.argv[1])
