"""Bad input on the automation channel: each bad line gets one clear refusal, nothing of it
runs, and the host goes on."""
import os
import unittest

from fphost_driver import Host, Profile

NOT_JSON = "The line is not JSON: "
NOT_A_REQUEST = 'A request is a JSON object with a text "cmd".'
LINE_CAP = 1024 * 1024
MEGABYTE = 1024 * 1024
# A sanitizer build's peak memory counts its shadow memory and the freed blocks it keeps.
SANITIZED = bool(os.environ.get("FP_SANITIZERS"))


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


class BadInput(unittest.TestCase):
    def setUp(self):
        self.profile = Profile()
        self.host = Host(self.profile)

    def tearDown(self):
        self.assertEqual(self.host.quit(), 0)
        self.profile.cleanup()

    def test_each_bad_line_gets_one_refusal_and_the_host_goes_on(self):
        deep = b'{"cmd":"quit","x":' + b"[" * 100000 + b"]" * 100000 + b"}"
        cases = [
            ("an empty line", b"", "An empty line is not a request."),
            ("malformed JSON", b'{"cmd":"quit"', NOT_JSON),
            ("two objects", b'{"cmd":"host"}{"cmd":"quit"}', NOT_JSON),
            ("bytes after a NUL", b'{"cmd":"host"}\0{"cmd":"quit"}', NOT_JSON + "a NUL byte at byte 14."),
            ("invalid UTF-8", b'{"cmd":"qu\xe9t"}', NOT_JSON),
            ("invalid UTF-8 in an argument", b'{"cmd":"settings.set","app":"A","section":"S","key":"K",'
                                             b'"value":"\xc3"}', NOT_JSON),
            ("a line over the cap", b'{"cmd":"quit","x":"' + b"a" * LINE_CAP + b'"}',
             f"A request line is longer than {LINE_CAP} bytes."),
            ("deep nesting", deep, "A request nests arrays and objects deeper than 64 levels."),
            ("an array", b'["quit"]', NOT_A_REQUEST),
            ("a number for cmd", b'{"cmd":1}', NOT_A_REQUEST),
            ("an unknown command", b'{"cmd":"web.destroy"}', 'Unknown cmd "web.destroy".'),
            ("a number for a text", b'{"cmd":"web.open","path":5}', '"path" must be a text.'),
            ("a list for a text", b'{"cmd":"settings.set","app":"A","section":"S","key":"K","value":["v"]}',
             '"value" must be a text.'),
            ("a text for the path", b'{"cmd":"bars.click","bar":"","path":"&File"}',
             '"path" must be a list of captions.'),
            ("a number among the captions", b'{"cmd":"bars.click","bar":"","path":["&File",5]}',
             '"path" must be a list of captions.'),
            ("a text for a truth", b'{"cmd":"filedialog.queue","cancel":"yes"}', '"cancel" must be true or false.'),
            ("a number for a truth", b'{"cmd":"credentials.queue","user":"u","password":"p","remember":1}',
             '"remember" must be true or false.'),
            ("a missing argument", b'{"cmd":"settings.get","app":"A","section":"S"}', 'The request needs "key".'),
        ]
        for what, line, error in cases:
            with self.subTest(what):
                reply = self.host.send_bytes(line)
                self.assertEqual((reply["ok"], reply["events"]), (False, []))
                self.assertTrue(reply["error"].startswith(error), reply["error"][:200])
                self.assertEqual(self.host.ok("host")["activeWeb"], None, "the next reply is the next request's")
        self.assertEqual(self.host.ok("settings.section", app="A", section="S")["values"], {})

    def test_a_ten_megabyte_line_is_refused_without_being_held(self):
        self.host.ok("host")
        before = peak_memory_kb(self.host.proc.pid)
        reply = self.host.send_bytes(b'{"cmd":"quit","x":"' + b"a" * (10 * MEGABYTE) + b'"}')
        self.assertEqual(reply["error"], f"A request line is longer than {LINE_CAP} bytes.")
        self.assertTrue(self.host.ok("host")["ok"])
        grown = peak_memory_kb(self.host.proc.pid) - before
        if not SANITIZED:
            self.assertLess(grown, 4 * 1024, "kilobytes the peak grew by: the line was held")


if __name__ == "__main__":
    unittest.main()
