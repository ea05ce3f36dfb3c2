"""How long fphost takes to open a web on a server (WebDAV, Apache httpd with mod_dav on
127.0.0.1) of 10,000 files in 500 folders, and to build the picker's tree of it, beside the time
`curl` takes for the same PROPFIND requests (one Depth 1 listing per folder, one connection).

    FPHOST=build/bin/fphost TOLVARIFP=build/lib/tolvarifp/TolvariFP.so python3 bench/server_web/server_web_bench.py
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))

from dav_server import DavServer  # noqa: E402
from fphost_driver import TOLVARIFP, Host, Profile  # noqa: E402

FILES, FOLDERS, TOP_FOLDERS = 10000, 500, 50
RUNS = 3
EXTENSIONS = [".htm", ".gif", ".jpg", ".css", ".asp", ".png", ".txt"]
PROPFIND_BODY = ('<?xml version="1.0" encoding="utf-8"?>\n<D:propfind xmlns:D="DAV:"><D:prop><D:resourcetype/>'
                 "</D:prop></D:propfind>\n")


def make_web(root):
    """Folders over two levels, every folder with the same share of the files; gives the folders."""
    folders = [""]
    for top in range(TOP_FOLDERS):
        folders.append(f"section{top}")
        folders += [f"section{top}/part{sub}" for sub in range(1, FOLDERS // TOP_FOLDERS)]
    for folder in folders:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for i in range(FILES):
        folder = folders[1 + i % (len(folders) - 1)]
        open(os.path.join(root, folder, f"file{i}{EXTENSIONS[i % len(EXTENSIONS)]}"), "wb").close()
    with open(os.path.join(root, "TolvariPropertiesFP.tvx"), "wb") as out:
        out.write(b"M100\r\n\r\nNONE\r\nTab\r\n")
    return folders


def timed(work):
    start = time.perf_counter()
    work()
    return (time.perf_counter() - start) * 1000


def median_of(work):
    return statistics.median(timed(work) for _ in range(RUNS))


def main():
    scratch = tempfile.mkdtemp(prefix="server-web-bench-")
    profile = Profile()
    try:
        web = os.path.join(scratch, "web")
        folders = make_web(web)
        with DavServer(web) as server:
            urls = [server.url + "/" + (folder + "/" if folder else "") for folder in folders]
            body = os.path.join(scratch, "propfind.xml")
            with open(body, "w") as out:
                out.write(PROPFIND_BODY)
            curl = ["curl", "-s", "-X", "PROPFIND", "-H", "Depth: 1",
                    "-H", "Content-Type: application/xml; charset=utf-8", "--data-binary", "@" + body, *urls]
            curl_ms = median_of(lambda: subprocess.run(curl, check=True, stdout=subprocess.DEVNULL))

            profile.register(TOLVARIFP)
            with Host(profile, TOLVARI_STORE_BASE="http://127.0.0.1:9") as host:
                open_ms = median_of(lambda: host.ok("web.open", url=server.url))
                host.ok("bars.click", bar="", path=["&Tolvari E-Commerce", "&View Cart"])
                first_tree_ms = timed(lambda: host.ok("form.click", form="frmViewCart", control="Command3"))
                tree_ms = median_of(lambda: host.ok("form.click", form="frmFolderList", control="Command4"))
                nodes = len(host.ok("web.files")["files"])

        print(f"server web: {FILES} files in {FOLDERS} folders ({nodes} entries), {len(urls)} PROPFIND requests each,"
              f" median of {RUNS}")
        print(f"{'':28} {'ms':>9} {'x curl':>8}")
        for what, ms in [("curl, same PROPFINDs", curl_ms), ("fphost: open the web", open_ms),
                         ("fphost: picker's tree", tree_ms), ("fphost: picker's first tree", first_tree_ms)]:
            print(f"{what:28} {ms:9.1f} {ms / curl_ms:8.2f}")
    finally:
        profile.cleanup()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
