"""Check Web in the real host with the add-in connected: a web of 1,000 pages of 50 KB in 20
folders, with 3,000 Add To Cart snippets, links, pictures and an item file of 100,000 products.
Each run times `web.check` (the report rebuilt: the host's rows and the add-ins') and, right
after, `xmllint --html` parsing the same pages, and gives the ratio. The first check parses every
page; the checks after it parse only the pages whose bytes changed (none here).

    FPHOST=build/bin/fphost TOLVARIFP=build/lib/tolvarifp/TolvariFP.so \
        python3 bench/web_check/web_check_bench.py
"""
import collections
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from fphost_driver import TOLVARIFP, Host, Profile  # noqa: E402
from store_web import write_properties  # noqa: E402

PAGES = 1000
FOLDERS = 20
PAGE_BYTES = 50 * 1024
SNIPPETS_A_PAGE = 3
PRODUCTS = 100_000
RUNS = 7
BASE = "https://store.example.test"
MERCHANT = "demo123"


def snippet(product):
    return ("<form method=\"post\" action=\"%s/dwos-bin/proc_ordr.pl\">\r\n"
            "<input type=\"hidden\" name=\"nccust\" value=\"%s\">\r\n"
            "<input type=\"hidden\" name=\"%s\" value=\"1\">\r\n"
            "<input type=\"submit\" name=\"order\" value=\"Add To Cart\">\r\n"
            "</form>\r\n" % (BASE, MERCHANT, product))


def page_text(number):
    # Links to pages of the web (one in fifty to a page it lacks), a picture, the store's snippets.
    paragraph = ("<p class=\"text\">Shoes made by hand: see <a href=\"../section%d/page%d.htm\">more</a>, "
                 "<a href=\"/index.htm#top\">home</a> or <a href=\"mailto:shop@example.com\">write</a>."
                 "<img src=\"../pics/shoe.gif\" alt=\"shoe\"></p>\r\n")
    missing = "<p><a href=\"gone%d.htm\">old</a></p>\r\n" % number if number % 50 == 0 else ""
    snippets = "".join(snippet("SKU-%07d" % ((number * SNIPPETS_A_PAGE + i) * 31 % PRODUCTS))
                       for i in range(SNIPPETS_A_PAGE))
    body = []
    size = len(snippets) + len(missing) + 64
    i = 0
    while size < PAGE_BYTES - 200:
        other = (number + i + 1) % PAGES
        line = paragraph % (other % FOLDERS, other)
        body.append(line)
        size += len(line)
        i += 1
    half = len(body) // 2
    return ("<html>\r\n<body>\r\n" + "".join(body[:half]) + snippets + missing + "".join(body[half:])
            + "</body>\r\n</html>\r\n")


def make_web(root):
    write_properties(root, merchant=MERCHANT, item_file="items.txt")
    with open(os.path.join(root, "items.txt"), "wb") as f:
        f.write(b"Code\tName\tPrice\r\n")
        f.writelines(b"SKU-%07d\tShoe %07d\t%d.%02d\r\n" % (i, i, 5 + i % 95, i % 100) for i in range(PRODUCTS))
    os.makedirs(os.path.join(root, "pics"))
    with open(os.path.join(root, "pics", "shoe.gif"), "wb") as f:
        f.write(b"GIF89a")
    with open(os.path.join(root, "index.htm"), "wb") as f:
        f.write(b"<html><body><a name=\"top\"></a><a href=\"section0/page0.htm\">shop</a></body></html>\r\n")
    pages = []
    for number in range(PAGES):
        folder = os.path.join(root, "section%d" % (number % FOLDERS))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "page%d.htm" % number)
        with open(path, "wb") as f:
            f.write(page_text(number).encode("ascii"))
        pages.append(path)
    return pages


def xmllint_seconds(pages):
    start = time.perf_counter()
    subprocess.run(["xmllint", "--html", "--noout", *pages], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def spread(values):
    ordered = sorted(values)
    return "%.3f/%.3f/%.3f" % (ordered[0], statistics.median(ordered), ordered[-1])


def main():
    profile = Profile()
    try:
        profile.register(TOLVARIFP)
        web = os.path.join(profile.root, "web")
        os.makedirs(web)
        pages = make_web(web)
        with Host(profile, TOLVARI_STORE_BASE=BASE) as host:
            host.ok("web.open", path=web)
            checks, anchors, rows = [], [], []
            for _ in range(RUNS):
                start = time.perf_counter()
                rows = host.ok("web.check")["rows"]
                checks.append(time.perf_counter() - start)
                anchors.append(xmllint_seconds(pages))
        sizes = [os.path.getsize(p) for p in pages]
        print("web: %d pages of %d KB (%.1f MB) in %d folders, %d snippets, an item file of %d products"
              % (PAGES, PAGE_BYTES // 1024, sum(sizes) / 1e6, FOLDERS, PAGES * SNIPPETS_A_PAGE, PRODUCTS))
        print("rows: %d (%s)" % (len(rows), ", ".join("%s: %d" % kv for kv in
                                                      sorted(collections.Counter(r["source"] for r in rows).items()))))
        print("%-30s %s" % ("", "min/median/max s"))
        print("%-30s %.3f" % ("web.check, first (all parsed)", checks[0]))
        print("%-30s %s" % ("web.check, again (%d runs)" % (RUNS - 1), spread(checks[1:])))
        print("%-30s %s" % ("xmllint --html --noout", spread(anchors)))
        print("ratio per run: " + " ".join("%.2f" % (c / a) for c, a in zip(checks, anchors)))
        print("under 1 s: first %s, again %s" % ("yes" if checks[0] < 1.0 else "no",
                                                 "yes" if max(checks[1:]) < 1.0 else "no"))
    finally:
        profile.cleanup()


if __name__ == "__main__":
    main()
