"""The store web fixture of the add-in's end-to-end tests: a running host with the add-in, and
webs that carry a store properties file and a test page with the caret in it."""
import os
import re
import sqlite3
from contextlib import closing

from fphost_driver import TOLVARIFP, Host, Profile, events_of
from tolvari_names import APP, MENU, PROPERTIES_FILE

BASE = "http://127.0.0.1:9"
PAGE = "index.htm"
PAGE_TEXT = "<html>\r\n<body>\r\n<p>HERE</p>\r\n</body>\r\n</html>\r\n"
CARET_AFTER = "<p>"


def write_properties(web, merchant="demo123", item_file="NONE", item_type="Tab"):
    """The web's store properties file: merchant ID, no saved password, item file, its type."""
    os.makedirs(web, exist_ok=True)
    with open(os.path.join(web, PROPERTIES_FILE), "wb") as f:
        f.write(f"{merchant}\r\n\r\n{item_file}\r\n{item_type}\r\n".encode("cp1252"))


class StoreWebCase:
    """A running host with the add-in and webs that carry a store properties file."""

    def start_host(self):
        self.profile = Profile()
        self.addCleanup(self.profile.cleanup)
        self.profile.register(TOLVARIFP)
        self.host = Host(self.profile, TOLVARI_STORE_BASE=BASE)
        self.addCleanup(self.host.quit)

    def make_web(self, name, merchant="demo123", item_file="NONE", item_type="Tab"):
        web = os.path.join(self.profile.root, name)
        os.makedirs(web)
        write_properties(web, merchant, item_file, item_type)
        with open(os.path.join(web, PAGE), "wb") as f:
            f.write(PAGE_TEXT.encode("cp1252"))
        return web

    def open_web(self, web):
        url = self.host.ok("web.open", path=web)["url"]
        self.host.ok("page.open", path=PAGE)
        self.host.ok("page.select", after=CARET_AFTER)
        return url

    def open_dialog(self, command):
        menu, form = command
        reply = self.host.ok("bars.click", bar="", path=[MENU, menu])
        self.assertIn(form, [f["form"] for f in self.host.ok("forms")["forms"] if f["visible"]])
        return reply

    def controls(self, form):
        reply = self.host.ok("form.get", form=form)
        return {c["name"]: c for c in reply["controls"]}, reply

    def type_into(self, form, **texts):
        for control, text in texts.items():
            self.host.ok("form.set", form=form, control=control, text=text)

    def tick(self, form, value=1):
        self.host.ok("form.set", form=form, control="Check1", value=value)

    def click(self, form, control):
        return self.host.ok("form.click", form=form, control=control)

    def page_text(self):
        return self.host.ok("page.text")["text"]

    def pasted(self):
        """The text pasted at the caret of the test page."""
        text = self.page_text()
        head, tail = PAGE_TEXT.split(CARET_AFTER, 1)
        head += CARET_AFTER
        self.assertTrue(text.startswith(head) and text.endswith(tail), text)
        return text[len(head):len(text) - len(tail)]

    def messages(self, reply):
        return [(b["text"], b["title"], b["icon"], b["buttons"]) for b in events_of(reply, "msgbox")]

    def setting(self, section, key):
        return self.host.ok("settings.get", app=APP, section=section, key=key)["value"]

    def form_exists(self, form):
        return form in [f["form"] for f in self.host.ok("forms")["forms"]]

    def registry(self):
        return closing(sqlite3.connect(os.path.join(self.profile.config, "fphost", "registry.db")))

    def log_setting_writes(self):
        """From now on the registry database itself notes every value written, in order."""
        with self.registry() as db:
            db.executescript(
                "CREATE TABLE write_log(key TEXT NOT NULL, name TEXT NOT NULL);"
                "CREATE TRIGGER log_insert AFTER INSERT ON registry_values"
                " BEGIN INSERT INTO write_log VALUES (NEW.key, NEW.name); END;"
                "CREATE TRIGGER log_update AFTER UPDATE ON registry_values"
                " BEGIN INSERT INTO write_log VALUES (NEW.key, NEW.name); END;")

    def take_setting_writes(self, section):
        """The names written into the settings section since the last call, in order."""
        with self.registry() as db, db:
            rows = db.execute("SELECT key, name FROM write_log ORDER BY rowid").fetchall()
            db.execute("DELETE FROM write_log")
        return [name for key, name in rows if key.endswith(f"\\{APP}\\{section}")]


def image_name_in(test, snippet, prefix):
    """The one image name that stands everywhere in an image link."""
    names = set(re.findall(prefix + r"(\d+)\b", snippet))
    test.assertEqual(len(names), 1, snippet)
    number = names.pop()
    test.assertRegex(number, r"^(0|[1-9]\d{0,3})$")
    return prefix + number
