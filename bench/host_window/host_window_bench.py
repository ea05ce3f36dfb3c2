"""The host as an editor: start-up to the first automation reply with the add-in connected
(beside a minimal Qt Widgets program that shows a main window and answers the same request),
opening a web of 100,000 files in 5,000 folders (beside `find` over it), saving a small page of
that web, opening a tab of a 1 MB page while another page is open, and selecting and pasting in
the middle of a 10 MB page.

    FPHOST=build/bin/fphost TOLVARIFP=build/lib/tolvarifp/TolvariFP.so \\
    FP_TESTADDIN=build/lib/fptestaddin.so MINIMAL=build/bin/bench_minimal_window \\
    python3 bench/host_window/host_window_bench.py
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from fphost_driver import TESTADDIN, TOLVARIFP, Host, Profile  # noqa: E402

MINIMAL = os.environ.get("MINIMAL", "build/bin/bench_minimal_window")
ROUNDS = 5
# Start-ups take tens of milliseconds and the machine's load drifts: many rounds, the three
# programs in turn, so that each median sees the same conditions.
STARTUP_ROUNDS = 21
FOLDERS, FILES_PER_FOLDER = 5000, 20


def ms(seconds):
    return f"{seconds * 1000:8.1f} ms"


def timed(action):
    start = time.perf_counter()
    result = action()
    return time.perf_counter() - start, result


def startup(profile):
    def host_round():
        start = time.perf_counter()
        with Host(profile) as host:
            host.ok("addins")
            return time.perf_counter() - start

    def minimal_round(*args):
        start = time.perf_counter()
        with subprocess.Popen([MINIMAL, *args], env=profile.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True) as minimal:
            minimal.stdin.write(json.dumps({"cmd": "addins"}) + "\n")
            minimal.stdin.flush()
            if not json.loads(minimal.stdout.readline())["ok"]:
                raise RuntimeError("the minimal window gave no reply")
            answered = time.perf_counter() - start
            minimal.stdin.close()
            if minimal.wait(timeout=60) != 0:
                raise RuntimeError("the minimal window failed")
        return answered

    host_round(), minimal_round(), minimal_round("--text")  # warm the caches
    hosts, minimals, texts = [], [], []
    for _ in range(STARTUP_ROUNDS):
        hosts.append(host_round())
        minimals.append(minimal_round())
        texts.append(minimal_round("--text"))
    host, minimal, text = statistics.median(hosts), statistics.median(minimals), statistics.median(texts)
    print(f"start-up to first reply      {ms(host)}   minimal Qt window {ms(minimal)}   ratio {host / minimal:.2f}x")
    print(f"  (for reference: the minimal window with a menu and a status line {ms(text)}, ratio {host / text:.2f}x)")


def big_web(root):
    web = os.path.join(root, "big")
    for folder in range(FOLDERS):
        path = os.path.join(web, f"d{folder // 100:02d}", f"f{folder:04d}")
        os.makedirs(path)
        for file in range(FILES_PER_FOLDER):
            with open(os.path.join(path, f"p{file:02d}.htm"), "w") as f:
                f.write("<p>x</p>\n")
    with open(os.path.join(web, "index.htm"), "w") as f:
        f.write("<html><body><p>small</p></body></html>\n")
    return web


def web_open_and_save(profile, host):
    web = big_web(profile.root)
    find, _ = timed(lambda: subprocess.run(["find", web], capture_output=True, check=True))
    opened, _ = timed(lambda: host.ok("web.open", path=web))
    print(f"opening {FOLDERS * FILES_PER_FOLDER + 1} files   {ms(opened)}   find {ms(find)}   ratio {opened / find:.2f}x")
    host.ok("page.open", path="index.htm")
    saves = []
    for _ in range(ROUNDS):
        host.ok("page.select", after="<p>")
        host.ok("bars.click", bar="", path=["&Test Add-In", "&Paste Marker"])
        saves.append(timed(lambda: host.ok("page.save"))[0])
    print(f"saving a small page there    {ms(statistics.median(saves))}   aim     20.0 ms")
    host.ok("web.close")
    shutil.rmtree(web)


def big_page(profile, host):
    web = os.path.join(profile.root, "page")
    os.makedirs(web)
    with open(os.path.join(web, "big.htm"), "w", newline="") as f:
        f.write(page_of(10 * 1024 * 1024))
    host.ok("web.open", path=web)
    host.ok("page.open", path="big.htm")
    middle = 5 * 1024 * 1024
    selects, pastes = [], []
    for round_ in range(ROUNDS):
        at = middle + round_ * 1000
        selects.append(timed(lambda: host.ok("page.select", start=at, end=at + 10))[0])
        pastes.append(timed(lambda: host.ok("bars.click", bar="", path=["&Test Add-In", "&Paste Marker"]))[0])
    print(f"select in a 10 MB page       {ms(max(selects))}   aim     50.0 ms (slowest of {ROUNDS})")
    print(f"paste in a 10 MB page        {ms(max(pastes))}   aim     50.0 ms (slowest of {ROUNDS})")


def page_of(size):
    line = "<p>" + "x" * 90 + "</p>\r\n"
    return "<html><body>\r\n" + line * (size // len(line)) + "</body></html>\r\n"


def tab_of_big_page(profile, host):
    web = os.path.join(profile.root, "tabs")
    os.makedirs(web)
    for name, size in (("small.htm", 1024), ("big.htm", 1024 * 1024)):
        with open(os.path.join(web, name), "w", newline="") as f:
            f.write(page_of(size))
    host.ok("web.open", path=web)
    host.ok("page.open", path="small.htm")
    opens = []
    for _ in range(ROUNDS):
        opens.append(timed(lambda: host.ok("page.open", path="big.htm"))[0])
        host.ok("tab.close", path="big.htm")
    print(f"a tab of a 1 MB page         {ms(max(opens))}   aim    100.0 ms (slowest of {ROUNDS}, one page open)")
    host.ok("web.close")


def main():
    profile = Profile()
    try:
        profile.register(TOLVARIFP)
        startup(profile)
        profile.register(TESTADDIN)
        with Host(profile) as host:
            web_open_and_save(profile, host)
            tab_of_big_page(profile, host)
            big_page(profile, host)
    finally:
        profile.cleanup()


if __name__ == "__main__":
    main()
