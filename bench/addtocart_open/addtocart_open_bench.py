"""Opening the Add To Cart dialog in the real host on item files of 10,000 to 1,000,000
products: the time of the command (open-web check, Form_Load, showing), the host's peak
memory above its base, one paging click, and `cut -f1` on the same file beside it. A fresh
host per run, which opens the dialog twice: the first opening also makes the dialog, the next
reads the item file again into the dialog that is there. Each run times `cut` right after
and gives the ratios.

    FPHOST=build/bin/fphost TOLVARIFP=build/lib/tolvarifp/TolvariFP.so \
        python3 bench/addtocart_open/addtocart_open_bench.py
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from fphost_driver import TOLVARIFP, Host, Profile  # noqa: E402

SIZES = (10_000, 100_000, 1_000_000)
RUNS = 7
MENU = ["&Tolvari E-Commerce", "&Add To Cart"]


def write_item_file(path, products):
    with open(path, "wb") as f:
        f.write(b"Code\tName\tPrice\tCategory\r\n")
        f.writelines(b"SKU-%07d\tBlue cotton shirt %07d\t%d.%02d\tClothing\r\n"
                     % (i, i, 5 + i % 95, i % 100) for i in range(products))


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def timed(host, cmd, **args):
    start = time.perf_counter()
    reply = host.ok(cmd, **args)
    return time.perf_counter() - start, reply


def open_dialog(host):
    seconds, reply = timed(host, "bars.click", bar="", path=MENU)
    if any(e.get("type") == "msgbox" for e in reply["events"]):
        raise RuntimeError(f"unexpected message: {reply['events']}")
    return seconds


def open_once(profile, web, products):
    """Times the first opening in a fresh host (which also makes the dialog) and, after
    Cancel, the next one (the item file read again); gives (first s, again s, page s,
    peak MiB, base MiB)."""
    with Host(profile, TOLVARI_STORE_BASE="http://127.0.0.1:9") as host:
        host.ok("web.open", path=web)
        base = peak_mib(host.proc.pid)
        first = open_dialog(host)
        page_seconds, _ = timed(host, "form.click", form="frmAddToCart", control="Command2")
        host.ok("form.click", form="frmAddToCart", control="Command5")
        again = open_dialog(host)
        return first, again, page_seconds, peak_mib(host.proc.pid), base


def cut_seconds(path):
    start = time.perf_counter()
    subprocess.run(["cut", "-f1", path], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def spread(values, digits):
    ordered = sorted(values)
    return "/".join(f"{v:.{digits}f}" for v in (ordered[0], statistics.median(ordered), ordered[-1]))


def main():
    profile = Profile()
    try:
        profile.register(TOLVARIFP)
        print(f"{RUNS} runs a size; min/median/max")
        for products in SIZES:
            item_file = os.path.join(profile.root, f"items-{products}.txt")
            write_item_file(item_file, products)
            web = os.path.join(profile.root, f"web-{products}")
            os.makedirs(web)
            with open(os.path.join(web, "TolvariPropertiesFP.tvx"), "wb") as f:
                f.write(f"bench\r\n\r\n{item_file}\r\nTab\r\n".encode())
            file_mib = os.path.getsize(item_file) / 2**20
            firsts, agains, cuts, pages, growths = [], [], [], [], []
            for _ in range(RUNS):
                first, again, page_seconds, peak, base = open_once(profile, web, products)
                firsts.append(first)
                agains.append(again)
                cuts.append(cut_seconds(item_file))
                pages.append(page_seconds)
                growths.append((peak - base) / file_mib)
            first_ratios = [o / c for o, c in zip(firsts, cuts)]
            again_ratios = [o / c for o, c in zip(agains, cuts)]
            print(f"{products:>9} products, {os.path.getsize(item_file) / 1e6:.1f} MB:"
                  f" cut s {spread(cuts, 3)}  first opening s {spread(firsts, 3)}"
                  f"  next opening s {spread(agains, 3)}  +30 s {spread(pages, 4)}"
                  f"  memory above base / file {spread(growths, 2)}")
            print(f"    first/cut {spread(first_ratios, 2)}, per run: "
                  + " ".join(f"{r:.2f}" for r in first_ratios))
            print(f"    next/cut {spread(again_ratios, 2)}, per run: "
                  + " ".join(f"{r:.2f}" for r in again_ratios))
    finally:
        profile.cleanup()


if __name__ == "__main__":
    main()
