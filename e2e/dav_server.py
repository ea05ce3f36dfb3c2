"""A WebDAV server for tests and the demo: Apache httpd with mod_dav, run in the foreground on
127.0.0.1 on a free port, serving one folder, with or without authentication.

Every server gets its own ServerRoot, configuration, PID file and lock database in a fresh
temporary folder. Apache refuses to serve as root, so a root caller hands the served folder
to an unprivileged account, which the server then runs as.

    python3 e2e/dav_server.py FOLDER    serves FOLDER, prints its address, runs until killed
"""
import base64
import hashlib
import os
import pwd
import grp
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

APACHE = os.environ.get("FP_APACHE", "/usr/sbin/apache2")
MODULES = "/usr/lib/apache2/modules"
REALM = "Tolvari test"
START_TIMEOUT = 20

_BASE_MODULES = ["mpm_event", "authn_core", "authz_core", "authz_user", "auth_basic", "auth_digest",
                 "authn_file", "alias", "dav", "dav_fs", "mime", "headers"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _run_account():
    """The account Apache serves as when started by root; None when not root."""
    if os.geteuid() != 0:
        return None
    for user in ("www-data", "nobody"):
        try:
            entry = pwd.getpwnam(user)
            return entry.pw_name, grp.getgrgid(entry.pw_gid).gr_name, entry.pw_uid, entry.pw_gid
        except KeyError:
            continue
    raise RuntimeError("no unprivileged account to run Apache as")


def _open_the_way(folder):
    """Lets the server's account pass through the folders above the served one (a test's temporary
    folders are the creator's alone)."""
    parent = os.path.dirname(folder)
    while parent != os.path.dirname(parent):
        mode = os.stat(parent).st_mode
        if not mode & 0o001:
            os.chmod(parent, (mode & 0o7777) | 0o001)
        parent = os.path.dirname(parent)


def _chown_tree(folder, uid, gid):
    os.chown(folder, uid, gid)
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            os.lchown(os.path.join(root, name), uid, gid)


class DavServer:
    """Serves `folder` over WebDAV at `url` (http://127.0.0.1:PORT/PREFIX).

    auth: None, "Basic" or "Digest"; users: {name: password}; read_only: folders below the served one
    that are read but never written (403 Forbidden)."""

    def __init__(self, folder, prefix="web", auth=None, users=None, read_only=()):
        self.folder = os.path.abspath(folder)
        self.prefix = prefix
        self.auth = auth
        self.users = users or {}
        self.read_only = read_only
        self.root = tempfile.mkdtemp(prefix="fp-dav-")
        self.port = free_port()
        self.origin = f"http://127.0.0.1:{self.port}"
        self.url = f"{self.origin}/{prefix}"
        self.proc = None

    def _auth_lines(self):
        if not self.auth:
            return ["Require all granted"]
        users_file = self._write_users()
        provider = "AuthDigestProvider file" if self.auth == "Digest" else "AuthBasicProvider file"
        lines = [f"AuthType {self.auth}", f'AuthName "{REALM}"', provider, f"AuthUserFile {users_file}",
                 "Require valid-user"]
        if self.auth == "Digest":
            lines.append(f'AuthDigestDomain "/{self.prefix}/"')
        return lines

    def set_users(self, users):
        """Gives the users new passwords; Apache reads the file afresh for every request."""
        self.users = users
        self._write_users()

    def _write_users(self):
        users_file = os.path.join(self.root, "users")
        with open(users_file + ".new", "w") as out:
            for name, password in self.users.items():
                if self.auth == "Digest":
                    digest = hashlib.md5(f"{name}:{REALM}:{password}".encode()).hexdigest()
                    out.write(f"{name}:{REALM}:{digest}\n")
                else:
                    sha = base64.b64encode(hashlib.sha1(password.encode()).digest()).decode()
                    out.write(f"{name}:{{SHA}}{sha}\n")
        os.chmod(users_file + ".new", 0o644)
        os.replace(users_file + ".new", users_file)
        return users_file

    def _config(self, account):
        modules = [f"LoadModule {name}_module {MODULES}/mod_{name}.so" for name in _BASE_MODULES]
        run_as = [f"User {account[0]}", f"Group {account[1]}"] if account else []
        return "\n".join(modules + run_as + [
            f"ServerRoot {self.root}",
            "ServerName 127.0.0.1",
            f"Listen 127.0.0.1:{self.port}",
            f"PidFile {self.root}/httpd.pid",
            f"DefaultRuntimeDir {self.root}",
            f"ErrorLog {self.root}/error.log",
            f'CustomLog {self.root}/access.log "%m %U %{{Depth}}i %>s"',
            "LogLevel warn",
            f"DavLockDB {self.root}/lock/DavLock",
            "TypesConfig /etc/mime.types",
            "KeepAlive On",
            "MaxKeepAliveRequests 0",
            "Timeout 30",
            f'Alias "/{self.prefix}" "{self.folder}"',
            "<Directory />",
            "  Require all denied",
            "</Directory>",
            f'<Directory "{self.folder}">',
            "  Dav On",
            "  Options None",
            "  AllowOverride None",
            *("  " + line for line in self._auth_lines()),
            "</Directory>",
            *(line for folder in self.read_only for line in (
                f'<Directory "{self.folder}/{folder}">',
                "  <LimitExcept GET HEAD OPTIONS PROPFIND>",
                "    Require all denied",
                "  </LimitExcept>",
                "</Directory>")),
            "",
        ])

    def start(self):
        account = _run_account()
        os.makedirs(os.path.join(self.root, "lock"))
        os.makedirs(self.folder, exist_ok=True)
        if account:
            _chown_tree(self.folder, account[2], account[3])
            _open_the_way(self.folder)
            os.chown(os.path.join(self.root, "lock"), account[2], account[3])
            os.chmod(self.root, 0o755)
        config = os.path.join(self.root, "httpd.conf")
        with open(config, "w") as out:
            out.write(self._config(account))
        self.proc = subprocess.Popen([APACHE, "-f", config, "-DFOREGROUND"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, start_new_session=True)
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("Apache did not start: " + self.proc.stderr.read().decode() + self.error_log())
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return self
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("Apache did not listen in time: " + self.error_log())

    def error_log(self):
        try:
            with open(os.path.join(self.root, "error.log")) as log:
                return log.read()
        except OSError:
            return ""

    def requests(self):
        """The requests served so far, one "METHOD PATH DEPTH STATUS" each ("-" for no Depth).

        Apache logs a request just after answering it, so a client can be on before its line is
        written: the log is read until it has stood still for a moment (two seconds at most)."""
        seen, deadline = None, time.monotonic() + 2
        while True:
            lines = self._logged()
            if lines == seen or time.monotonic() > deadline:
                return lines
            seen = lines
            time.sleep(0.1)

    def _logged(self):
        try:
            with open(os.path.join(self.root, "access.log")) as log:
                return log.read().splitlines()
        except OSError:
            return []

    def adopt(self, path):
        """Hands a file or folder the test made inside the served folder to the server's account."""
        account = _run_account()
        if account:
            _chown_tree(path, account[2], account[3]) if os.path.isdir(path) else os.chown(path, account[2],
                                                                                             account[3])

    def kill(self):
        """Ends the server at once, as a crash would: its connections are cut, its port closed."""
        os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        if self.proc:
            self.proc.stderr.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: dav_server.py FOLDER")
    server = DavServer(sys.argv[1]).start()
    print(server.url, flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        server.proc.wait()
    except KeyboardInterrupt:
        pass
    finally:
        server.stop()


if __name__ == "__main__":
    main()
