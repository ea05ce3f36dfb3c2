"""How long fphost takes to publish a web on disk of 10,000 files in 500 folders (pictures and
pages) to a web on a server (Apache httpd with mod_dav on 127.0.0.1): the first time, again with
nothing changed, and again with 10 files changed, each beside `rclone sync` of the same folder to
the same server (a WebDAV remote, its own folder) in the same run, and the floor: `curl` making the
same folders and sending the same files one after another on one connection.

    FPHOST=build/bin/fphost python3 bench/publish/publish_bench.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))
os.environ.setdefault("FP_REPLY_TIMEOUT", "900")

from dav_server import DavServer  # noqa: E402
from fphost_driver import Host, Profile  # noqa: E402

FILES, FOLDERS, TOP_FOLDERS = 10000, 500, 50
CHANGED = 10
EXTENSIONS = [".gif", ".htm", ".jpg", ".png", ".htm"]


def make_web(root):
    """Folders over two levels, each with the same share of the files (a few KB each); gives the
    folders and the files' paths."""
    folders = []
    for top in range(TOP_FOLDERS):
        folders.append(f"section{top}")
        folders += [f"section{top}/part{sub}" for sub in range(1, FOLDERS // TOP_FOLDERS)]
    for folder in folders:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    files = []
    for i in range(FILES):
        path = f"{folders[i % len(folders)]}/file{i}{EXTENSIONS[i % len(EXTENSIONS)]}"
        with open(os.path.join(root, path), "wb") as out:
            out.write((f"<p>file {i}</p>\n" * (50 + i % 200)).encode())
        files.append(path)
    return folders, files


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def rclone_sync(web, url, config):
    env = dict(os.environ, RCLONE_CONFIG=config, RCLONE_CONFIG_DEST_TYPE="webdav", RCLONE_CONFIG_DEST_URL=url,
               RCLONE_CONFIG_DEST_VENDOR="other")
    subprocess.run(["rclone", "sync", web, "dest:"], check=True, env=env, stdout=subprocess.DEVNULL)


def curl_floor(web, url, folders, files, scratch):
    """MKCOL of every folder, then a PUT of every file, each list in one curl (one connection)."""
    made = os.path.join(scratch, "mkcol.cfg")
    with open(made, "w") as out:
        out.writelines(f'url = "{url}/{folder}/"\n' for folder in folders)
    sent = os.path.join(scratch, "put.cfg")
    with open(sent, "w") as out:
        for path in files:
            out.write(f'upload-file = "{os.path.join(web, path)}"\nurl = "{url}/{path}"\n')
    subprocess.run(["curl", "-s", "-X", "MKCOL", "-K", made], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["curl", "-s", "-K", sent], check=True, stdout=subprocess.DEVNULL)


def main():
    scratch = tempfile.mkdtemp(prefix="publish-bench-")
    profile = Profile()
    try:
        web = os.path.join(scratch, "web")
        folders, files = make_web(web)
        served = os.path.join(scratch, "served")
        for name in ("fphost", "rclone", "curl"):
            os.makedirs(os.path.join(served, name))
        config = os.path.join(scratch, "rclone.conf")
        open(config, "w").close()
        rows = []
        with DavServer(served) as server, Host(profile) as host:
            host.ok("web.open", path=web)
            # Into folders that are there: rclone makes no missing root.
            fphost_url, rclone_url = server.url + "/fphost", server.url + "/rclone"

            def publish():
                reply = host.ok("web.publish", to=fphost_url)
                if reply["failed"]:
                    raise AssertionError(reply["failed"][:3])
                return reply

            floor = timed(lambda: curl_floor(web, server.url + "/curl", folders, files, scratch))
            rows.append(("first publish", timed(publish), timed(lambda: rclone_sync(web, rclone_url, config))))
            time.sleep(1.1)  # past the second in which Apache marks a fresh file's tag weak
            rows.append(("nothing changed", timed(publish), timed(lambda: rclone_sync(web, rclone_url, config))))
            for path in files[:: FILES // CHANGED][:CHANGED]:
                with open(os.path.join(web, path), "ab") as out:
                    out.write(b"<p>changed</p>\n")
            rows.append((f"{CHANGED} files changed", timed(publish), timed(lambda: rclone_sync(web, rclone_url, config))))
            sent_last = len(host.ok("publish.plan", to=fphost_url)["unchanged"])

        print(f"publish: {FILES} files in {FOLDERS} folders to Apache mod_dav on 127.0.0.1; "
              f"{sent_last} unchanged after the last publish")
        print(f"curl floor (MKCOL every folder, PUT every file, one connection): {floor:.2f} s")
        print(f"{'':18} {'fphost s':>9} {'rclone s':>9} {'x rclone':>9} {'x curl':>8}")
        for what, ours, theirs in rows:
            print(f"{what:18} {ours:9.2f} {theirs:9.2f} {ours / theirs:9.2f} {ours / floor:8.2f}")
    finally:
        profile.cleanup()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
