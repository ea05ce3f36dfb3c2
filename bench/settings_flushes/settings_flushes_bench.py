"""Flushes to disk and settings commits of each snippet command's opening and OK, and of the
Store Properties opening and update, in the real host. The host runs under strace, which notes
every flush (fsync, fdatasync, sync_file_range, msync, syncfs, sync) with its time; a command's
flushes are those between its request and its reply. Commits are read from the registry's WAL
index header ("iChange", raised by SQLite at each write transaction). Every run changes the
web's properties file before each opening and the dialog's image before each OK, so that each
command has values to write. The limit is one flush per command.

    FPHOST=build/bin/fphost TOLVARIFP=build/lib/tolvarifp/TolvariFP.so \\
        python3 bench/settings_flushes/settings_flushes_bench.py
"""
import os
import re
import statistics
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from fphost_driver import TOLVARIFP, Host, Profile  # noqa: E402

RUNS = 5
LIMIT = 1
MENU = "&Tolvari E-Commerce"
PAGE = "index.htm"
FLUSHES = ("fsync", "fdatasync", "sync_file_range", "msync", "syncfs", "sync")
# (menu item, form, its main image field, fields an OK needs besides)
DIALOGS = [
    ("&Add To Cart", "frmAddToCart", "Text3", {"Text1": "A100"}),
    ("&View Cart", "frmViewCart", "Text2", {}),
    ("&Search", "frmSearch", "Text2", {}),
    ("&Quick Search", "frmQuickSearch", "Text5", {}),
    ("&Driven Search", "frmDrivenSearch", "Text2", {}),
    ("Quick &Form", "frmQuickForm", "Text2", {}),
]
SYSCALL = re.compile(r"^\d+\s+(\d+\.\d+)\s+(\w+)\(")


class Measured:
    """The running host under strace and the time window of each command."""

    def __init__(self, profile, web):
        self.trace = os.path.join(profile.root, "flushes.trace")
        self.host = Host(profile, TOLVARI_STORE_BASE="http://127.0.0.1:9", launcher=[
            "strace", "-f", "-ttt", "-qq", "-e", "trace=" + ",".join(FLUSHES), "-o", self.trace])
        self.shm = os.path.join(profile.config, "fphost", "registry.db-shm")
        self.web = web
        self.windows = []  # (command, run, start, end, commits)

    def commits(self):
        with open(self.shm, "rb") as index:
            return struct.unpack("=I", index.read(12)[8:12])[0]

    def measure(self, name, run, cmd, **args):
        before = self.commits()
        start = time.time()
        reply = self.host.ok(cmd, **args)
        end = time.time()
        self.windows.append((name, run, start, end, self.commits() - before))
        boxes = [e for e in reply["events"] if e.get("type") == "msgbox"]
        if boxes:
            raise RuntimeError(f"{name}: {boxes}")
        return reply

    def flush_times(self):
        times = []
        with open(self.trace) as trace:
            for line in trace:
                found = SYSCALL.match(line)
                if found and found.group(2) in FLUSHES:
                    times.append(float(found.group(1)))
        return times


def write_properties(web, merchant):
    with open(os.path.join(web, "TolvariPropertiesFP.tvx"), "wb") as f:
        f.write(f"{merchant}\r\n\r\nNONE\r\nTab\r\n".encode())


def one_run(m, run):
    for item, form, image, needed in DIALOGS:
        write_properties(m.web, f"merchant-{run}-{form}")
        m.measure(f"{form} opening", run, "bars.click", bar="", path=[MENU, item])
        for control, text in {image: f"images/run{run}.gif", **needed}.items():
            m.host.ok("form.set", form=form, control=control, text=text)
        m.host.ok("page.select", after="<p>")
        m.measure(f"{form} OK", run, "form.click", form=form, control="Command4")
    write_properties(m.web, f"merchant-{run}-frmSetup")
    m.measure("frmSetup opening", run, "bars.click", bar="", path=[MENU, "&Store Properties"])
    m.host.ok("form.set", form="frmSetup", control="Check2", value=run % 2)
    m.measure("frmSetup update", run, "form.click", form="frmSetup", control="Command9")


def main():
    profile = Profile()
    try:
        profile.register(TOLVARIFP)
        web = os.path.join(profile.root, "shop")
        os.makedirs(web)
        with open(os.path.join(web, PAGE), "wb") as page:
            page.write(b"<html>\r\n<body>\r\n<p>HERE</p>\r\n</body>\r\n</html>\r\n")
        m = Measured(profile, web)
        with m.host:
            m.host.ok("web.open", path=web)
            m.host.ok("page.open", path=PAGE)
            one_run(m, -1)  # the first use of each dialog and key
            m.windows.clear()
            for run in range(RUNS):
                one_run(m, run)
        flushes = m.flush_times()
        print(f"Flushes to disk and settings commits per command, {RUNS} runs (limit: {LIMIT} flush)")
        print(f"{'command':<26} {'flushes min/median/max':>22} {'commits min/median/max':>22}"
              f"  per run: flushes / limit")
        names = list(dict.fromkeys(w[0] for w in m.windows))
        for name in names:
            rows = [w for w in m.windows if w[0] == name]
            counts = [sum(start <= t <= end for t in flushes) for _, _, start, end, _ in rows]
            commits = [w[4] for w in rows]
            print(f"{name:<26} {min(counts):>8} {statistics.median(counts):>6} {max(counts):>6}"
                  f" {min(commits):>10} {statistics.median(commits):>6} {max(commits):>5}"
                  f"  {' '.join(f'{c / LIMIT:.0f}' for c in counts)}")
    finally:
        profile.cleanup()


if __name__ == "__main__":
    main()
