"""Two fphost processes writing the per-user settings at the same time lose nothing."""
import threading
import unittest

from fphost_driver import Host, Profile

WRITES = 60


class ConcurrentSettings(unittest.TestCase):
    def test_two_hosts_saving_at_once_lose_no_value(self):
        profile = Profile()
        try:
            hosts = [Host(profile), Host(profile)]
            failures = []

            def save_all(number, host):
                for i in range(WRITES):
                    reply = host.send("settings.set", app="Race", section="file:///webs/shop", key=f"h{number}-{i}",
                                      value=str(i))
                    if not reply["ok"]:
                        failures.append(reply)

            writers = [threading.Thread(target=save_all, args=(n, h)) for n, h in enumerate(hosts)]
            for writer in writers:
                writer.start()
            for writer in writers:
                writer.join()
            self.assertEqual(failures, [])
            expected = {f"h{n}-{i}": str(i) for n in range(2) for i in range(WRITES)}
            for host in hosts:
                self.assertEqual(host.ok("settings.section", app="Race", section="file:///webs/shop")["values"], expected)
            self.assertEqual(hosts[0].ok("settings.get", app="Race", section="file:///webs/shop", key="h1-7")["value"], "7")
            self.assertIsNone(hosts[0].ok("settings.get", app="Race", section="file:///webs/shop", key="none")["value"])
            for host in hosts:
                self.assertEqual(host.quit(), 0)
        finally:
            profile.cleanup()


if __name__ == "__main__":
    unittest.main()
