"""Opening View Cart in the real host on a web with 20,000 files in its root, beside its
opening on the demo web in the same run (one host on each web, the two clicked in turn): the
open-web check asks for the properties file alone, so the size of the root should not show.
Measured with and without a properties file in the web (View Cart, or Store Properties in its
place, opens).

    FPHOST=build/bin/fphost TOLVARIFP=build/lib/tolvarifp/TolvariFP.so \\
        python3 bench/viewcart_open/viewcart_open_bench.py
"""
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from fphost_driver import TOLVARIFP, Host, Profile  # noqa: E402

ROOT_FILES = 20_000
RUNS = 7
OPENINGS_PER_RUN = 25  # a run's time is their mean, so that one slow round trip weighs little
DEMO_WEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "demo-web")
PROPERTIES = "TolvariPropertiesFP.tvx"
VIEW_CART = ["&Tolvari E-Commerce", "&View Cart"]


def make_webs(profile, with_properties):
    suffix = "file" if with_properties else "nofile"
    demo = profile.copy_web(DEMO_WEB, f"demo-{suffix}")
    big = profile.copy_web(DEMO_WEB, f"big-{suffix}")
    for i in range(ROOT_FILES):
        with open(os.path.join(big, f"page{i:05d}.htm"), "wb") as page:
            page.write(b"<html><body>%d</body></html>\r\n" % i)
    if with_properties:
        for web in (demo, big):
            with open(os.path.join(web, PROPERTIES), "wb") as f:
                f.write(b"bench\r\n\r\nNONE\r\nTab\r\n")
    return demo, big


def opening_seconds(host, form):
    start = time.perf_counter()
    reply = host.ok("bars.click", bar="", path=VIEW_CART)
    seconds = time.perf_counter() - start
    shown = [e["form"] for e in reply["events"] if e.get("type") == "form-shown"]
    if shown != [form]:
        raise RuntimeError(f"expected {form} to open, got {reply['events']}")
    host.ok("form.close", form=form)
    return seconds


def summary(values, scale=1000.0):
    return (f"{min(values) * scale:8.2f} {statistics.median(values) * scale:8.2f}"
            f" {max(values) * scale:8.2f}")


def main():
    profile = Profile()
    try:
        profile.register(TOLVARIFP)
        for with_properties, form in ((True, "frmViewCart"), (False, "frmSetup")):
            demo, big = make_webs(profile, with_properties)
            with Host(profile, TOLVARI_STORE_BASE="http://127.0.0.1:9") as on_demo, \
                    Host(profile, TOLVARI_STORE_BASE="http://127.0.0.1:9") as on_big:
                on_demo.ok("web.open", path=demo)
                on_big.ok("web.open", path=big)
                for host in (on_demo, on_big):  # the dialog made once, the caches warm
                    opening_seconds(host, form)
                demo_runs, big_runs = [], []
                for run in range(RUNS):  # in turn, each web first every other run
                    pair = [(on_demo, demo_runs), (on_big, big_runs)]
                    for host, runs in pair if run % 2 == 0 else reversed(pair):
                        runs.append(statistics.fmean(opening_seconds(host, form)
                                                     for _ in range(OPENINGS_PER_RUN)))
            ratios = [b / d for b, d in zip(big_runs, demo_runs)]
            print(f"View Cart opening ({form} opens; properties file: {'yes' if with_properties else 'no'}),"
                  f" {RUNS} runs of {OPENINGS_PER_RUN}, ms per opening     min   median      max")
            print(f"  demo web ({len(os.listdir(demo))} entries in its root)        {summary(demo_runs)}")
            print(f"  web with {ROOT_FILES} files in its root     {summary(big_runs)}")
            print(f"  ratio (big / demo)                   {summary(ratios, 1.0)}   (at most 1.2)")
            print(f"  ratio of the medians                 "
                  f"{statistics.median(big_runs) / statistics.median(demo_runs):8.2f}")
            print("  per run: " + " ".join(f"{r:.2f}" for r in ratios))
    finally:
        profile.cleanup()


if __name__ == "__main__":
    main()
