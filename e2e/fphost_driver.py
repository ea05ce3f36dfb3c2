"""Drives `fphost --automation` as a separate process, one JSON request per line.

Every driver gets a fresh HOME, XDG_CONFIG_HOME and XDG_STATE_HOME, so tests never touch the
user's registry, settings or working files.
"""
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading

FPHOST = os.environ.get("FPHOST", "fphost")
TOLVARIFP = os.environ.get("TOLVARIFP", "")
TESTADDIN = os.environ.get("FP_TESTADDIN", "")
DEMO_WEB = os.environ.get("FP_DEMO_WEB", "")
REPLY_TIMEOUT = float(os.environ.get("FP_REPLY_TIMEOUT", "30"))


class HostError(AssertionError):
    pass


class Profile:
    """A fresh per-user environment (home, config, state) in a temporary folder."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="fphost-e2e-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.state = os.path.join(self.root, "state")
        for folder in (self.home, self.config, self.state):
            os.makedirs(folder)

    def env(self, **extra):
        env = dict(os.environ)
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_STATE_HOME=self.state,
                   QT_QPA_PLATFORM="offscreen")
        env.update(extra)
        return env

    def run_host(self, *args, **extra_env):
        """Runs fphost with arguments (e.g. --register PATH); returns the CompletedProcess."""
        return subprocess.run([FPHOST, *args], env=self.env(**extra_env), capture_output=True,
                              text=True, timeout=60)

    def register(self, module):
        done = self.run_host("--register", module)
        if done.returncode != 0:
            raise HostError(f"--register {module} failed: {done.stderr}")
        return done

    def copy_web(self, source, name="web"):
        """Copies a web folder (e.g. the demo web) into the profile; returns its path."""
        target = os.path.join(self.root, name)
        shutil.copytree(source, target)
        return target

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Host:
    """One running `fphost --automation`."""

    def __init__(self, profile, *args, launcher=(), cwd=None, **extra_env):
        """`launcher`: a command that runs the host given after it (for instance in a mount
        namespace of its own); `cwd`: the folder it starts in."""
        self.profile = profile
        self.proc = subprocess.Popen([*launcher, os.path.abspath(FPHOST), "--automation", *args], cwd=cwd,
                                     env=profile.env(**extra_env),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, encoding="utf-8", bufsize=1)
        self._lines = queue.Queue()
        self._stderr = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self._lines), daemon=True).start()
        threading.Thread(target=self._drain, daemon=True).start()

    @staticmethod
    def _pump(stream, lines):
        for line in stream:
            lines.put(line)
        lines.put(None)

    def _drain(self):
        for line in self.proc.stderr:
            self._stderr.append(line)

    def stderr(self):
        return "".join(self._stderr)

    def send_raw(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self._reply(line)

    def send_bytes(self, line):
        """Sends one line given as bytes (without its line end), valid UTF-8 or not."""
        self.proc.stdin.buffer.write(line + b"\n")
        self.proc.stdin.buffer.flush()
        return self._reply(line[:80])

    def _reply(self, sent):
        try:
            reply = self._lines.get(timeout=REPLY_TIMEOUT)
        except queue.Empty:
            raise HostError(f"no reply to {sent!r}; stderr:\n{self.stderr()}")
        if reply is None:
            raise HostError(f"host ended before replying to {sent!r}; stderr:\n{self.stderr()}")
        return json.loads(reply)

    def send(self, cmd, **args):
        """Sends one request and gives the whole reply (ok or not)."""
        return self.send_raw(json.dumps({"cmd": cmd, **args}))

    def ok(self, cmd, **args):
        """Sends one request that must succeed; gives the reply."""
        reply = self.send(cmd, **args)
        if not reply.get("ok"):
            raise HostError(f"{cmd} {args} failed: {reply}")
        return reply

    def quit(self):
        if self.proc.poll() is None:
            try:
                self.send("quit")
            except HostError:
                pass
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.quit()


def events_of(reply, kind):
    """The events of one kind in a reply, in order."""
    return [e for e in reply.get("events", []) if e.get("type") == kind]


def message_texts(reply):
    """The texts of the message boxes a reply tells of, in order."""
    return [e["text"] for e in events_of(reply, "msgbox")]


def find_control(form_reply, name):
    for control in form_reply["controls"]:
        if control["name"] == name:
            return control
    raise KeyError(name)
