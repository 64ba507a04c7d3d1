"""Runs the local resolver as a process and checks what a client sees and what it logs."""

import http.client
import json
import os
import signal
import socket
import subprocess
import sys
import re
import shutil
import ssl
import tempfile
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import resolver  # noqa: E402  (the module itself, for the tests that run it in-process)
SCRIPT = os.path.join(HERE, "resolver.py")
START = "<!-- 你的HTML代码 -->".encode()
END = b"<script src"


def start_server(*extra):
    """The process and its port, once it listens (port 0: a free one)."""
    process = subprocess.Popen(
        [sys.executable, SCRIPT, "--port", "0", *extra],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    if not line.startswith("listening on "):
        process.kill()
        raise RuntimeError("resolver did not start: " + line + process.stderr.read())
    return process, int(line.split()[-1])


def stop_server(process):
    process.send_signal(signal.SIGTERM)
    code = process.wait(timeout=10)
    process.stdout.close()
    process.stderr.close()
    return code


def fragment_of(body):
    start = body.find(START)
    if start < 0:
        return None
    end = body.find(END, start + len(START))
    return None if end < 0 else body[start + len(START):end]


class ResolverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.workdir.name, "requests.jsonl")
        cls.process, cls.port = start_server("--log", cls.log)

    @classmethod
    def tearDownClass(cls):
        cls.exit_code = stop_server(cls.process)
        cls.workdir.cleanup()
        assert cls.exit_code == 0, cls.exit_code

    def get(self, path, headers=None, timeout=30):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request("GET", path, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.getheaders(), reply.read()
        finally:
            connection.close()

    def log_entries(self):
        with open(self.log, encoding="utf-8") as log:
            return [json.loads(line) for line in log]

    def test_page_holds_a_useful_fragment_between_the_markers(self):
        status, headers, body = self.get("/?share=1AbCdE&pwd=x7yz")
        self.assertEqual(status, 200)
        self.assertIn(("Content-Type", "text/html; charset=utf-8"), headers)
        text = fragment_of(body).decode("utf-8")
        self.assertIn("分享标识：1AbCdE", text)
        self.assertIn("提取码：x7yz", text)
        self.assertIn('href="https://pan.baidu.com/s/1AbCdE?pwd=x7yz"', text)
        self.assertIn("打开分享页面", text)

    def test_page_lists_the_files_each_with_a_link_that_downloads_it(self):
        _, _, body = self.get("/?share=1Files&pwd=ab12", headers={"Host": "127.0.0.1:%d" % self.port})
        text = fragment_of(body).decode("utf-8")
        links = re.findall(r'<tr><td>([^<]*)</td><td>([^<]*)</td><td><a href="([^"]*)">点我下载</a>', text)
        self.assertEqual([(name, size) for name, size, _ in links],
                         [("使用说明.txt", "1.5 KB"), ("资料合集.zip", "20 KB"), ("演示视频.mp4", "64 KB")])
        sizes = []
        for name, _, href in links:
            with self.subTest(name):
                prefix = "http://127.0.0.1:%d" % self.port
                self.assertTrue(href.startswith(prefix + "/files/"), href)
                status, headers, data = self.get(href[len(prefix):])
                self.assertEqual(status, 200)
                self.assertIn(("Content-Disposition",
                               "attachment; filename*=UTF-8''" + urllib.parse.quote(name, safe="")), headers)
                self.assertTrue(data.startswith(name.encode() + " 的内容\n".encode()))
                sizes.append(len(data))
                self.assertEqual(data, self.get(href[len(prefix):])[2], "the same bytes again")
        self.assertEqual(sizes, [1536, 20480, 65536])
        status, _, _ = self.get("/files/" + urllib.parse.quote("没有.txt"))
        self.assertEqual(status, 404)
        downloads = [entry for entry in self.log_entries() if "file" in entry]
        self.assertEqual([entry["file"] for entry in downloads][-3:],
                         ["演示视频.mp4", "演示视频.mp4", "没有.txt"])

    def test_identifier_is_escaped_and_an_empty_code_is_said(self):
        _, _, body = self.get("/?share=a%3Cb%26c&pwd=")
        text = fragment_of(body).decode("utf-8")
        self.assertIn("分享标识：a&lt;b&amp;c", text)
        self.assertIn("提取码：（无）", text)
        self.assertIn("https://pan.baidu.com/s/a%3Cb%26c?pwd=", text)

    def test_behaviours_chosen_by_identifier_prefix(self):
        rows = [
            # prefix, status, fragment expected, check on the body
            ("nostart", 200, False, lambda b: self.assertNotIn(START, b)),
            ("noend", 200, False, lambda b: self.assertNotIn(END, b[b.find(START):])),
            ("status500", 500, True, None),
            ("empty", 200, False, lambda b: self.assertEqual(b, b"")),
            ("badutf8", 200, True, lambda b: self.assertRaises(UnicodeDecodeError, fragment_of(b).decode)),
            ("zerobyte", 200, True, lambda b: self.assertIn(b"\x00", fragment_of(b))),
            ("cookies", 200, True, None),
        ]
        for prefix, status, has_fragment, check in rows:
            with self.subTest(prefix):
                got_status, _, body = self.get("/?share={}-abc&pwd=1234".format(prefix))
                self.assertEqual(got_status, status)
                self.assertEqual(fragment_of(body) is not None, has_fragment)
                if check:
                    check(body)

    def test_page_is_ready_on_the_third_request_of_a_share(self):
        for share in ("ready3-AbCdEf", "ready3-Other1"):
            with self.subTest(share):
                fragments = [fragment_of(self.get("/?share={}&pwd=1234".format(share))[2]) for _ in range(4)]
                self.assertEqual([f is not None for f in fragments], [False, False, True, True])
                self.assertIn("分享标识：{}".format(share), fragments[2].decode("utf-8"))

    def test_cookies_and_big_header_block(self):
        _, headers, _ = self.get("/?share=cookies-abc&pwd=1234")
        self.assertEqual([v for k, v in headers if k == "Set-Cookie"], ["a=1; path=/", "b=2"])
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        with connection:
            connection.sendall(b"GET /?share=bigheaders-abc&pwd=1234 HTTP/1.1\r\nHost: x\r\n\r\n")
            received = b""
            while b"\r\n\r\n" not in received:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                received += chunk
        block = received[:received.find(b"\r\n\r\n") + 4]
        self.assertGreater(len(block), 5000)
        self.assertIn(b"Set-Cookie: a=1; path=/\r\n", block)

    def test_dropped_connection_gets_no_answer(self):
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError)):
            self.get("/?share=drop-abc&pwd=1234")

    def test_delayed_answer_is_the_normal_page(self):
        with self.assertRaises(TimeoutError):  # nothing comes in the first half second
            self.get("/?share=delay2-abc&pwd=1234", timeout=0.5)
        status, _, body = self.get("/?share=delay2-abc&pwd=1234")
        self.assertEqual(status, 200)
        self.assertIn("delay2-abc".encode(), fragment_of(body))

    def test_slow_answer_is_the_normal_page_after_its_seconds(self):
        with self.assertRaises(TimeoutError):
            self.get("/?share=slow1-abc&pwd=1234", timeout=0.5)
        began = time.monotonic()
        status, _, body = self.get("/?share=slow1-abc&pwd=1234")
        self.assertGreaterEqual(time.monotonic() - began, 1)
        self.assertEqual(status, 200)
        self.assertIn("slow1-abc".encode(), fragment_of(body))

    def test_silent_server_keeps_the_connection_open_without_a_byte(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as connection:
            connection.sendall(b"GET /?share=silent-abc&pwd=1234 HTTP/1.1\r\nHost: x\r\n\r\n")
            connection.settimeout(1.5)
            # A timeout, not an empty read: the connection is still open and nothing came.
            with self.assertRaises(TimeoutError):
                connection.recv(1)
        with self.assertRaises(TimeoutError):
            self.get("/?share=silent-def&pwd=1234", timeout=1)
        behaviours = {e["share"]: e["behaviour"] for e in self.log_entries()}
        self.assertEqual(behaviours.get("silent-abc"), "silent", "the request was read and logged")
        self.assertEqual(behaviours.get("silent-def"), "silent")

    def test_late_page_is_ready_a_time_after_the_first_request_of_its_share(self):
        def ready(share):
            return fragment_of(self.get("/?share={}&pwd=1234".format(share))[2]) is not None

        def at(seconds):  # seconds after the first request of late4-AbCdEf
            time.sleep(max(0, first + seconds - time.monotonic()))

        first = time.monotonic()
        self.assertEqual([ready("late4-AbCdEf"), ready("late4-AbCdEf")], [False, False])
        at(2)
        # Counted from each share's own first request, not from the server's.
        self.assertFalse(ready("late4-Other1"))
        at(4.2)
        self.assertEqual([ready("late4-AbCdEf"), ready("late4-Other1")], [True, False])
        at(6.2)
        self.assertEqual([ready("late4-Other1"), ready("late4-AbCdEf")], [True, True])

    def test_big_page_is_64_mib_with_the_fragment_first(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            connection.request("GET", "/?share=big64m-abc&pwd=1234")
            reply = connection.getresponse()
            self.assertEqual(reply.status, 200)
            first = reply.read(64 * 1024)
            total = len(first)
            last = first
            while True:
                chunk = reply.read(1024 * 1024)
                if not chunk:
                    break
                total += len(chunk)
                last = chunk
        finally:
            connection.close()
        self.assertEqual(total, 64 * 1024 * 1024)
        self.assertIn("big64m-abc".encode(), fragment_of(first))
        self.assertTrue(last.endswith(b"</body></html>\n"))

    def test_big_page_with_the_fragment_last_is_64_mib(self):
        status, _, body = self.get("/?share=bigend64m-abc&pwd=1234", timeout=60)
        self.assertEqual(status, 200)
        self.assertEqual(len(body), 64 * 1024 * 1024)
        self.assertNotIn(START, body[:-4096])
        self.assertIn("bigend64m-abc".encode(), fragment_of(body[-4096:]))

    def test_every_request_is_logged_as_received(self):
        self.get("/?share=logged&pwd=abcd",
                 headers={"Accept": "*/*", "Referer": "http://127.0.0.1/?share=logged&pwd=abcd",
                          "Accept-Language": "zh-cn"})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError)):
            self.get("/?share=drop-logged&pwd=abcd")
        entries = {e["share"]: e for e in self.log_entries()}
        entry = entries["logged"]
        self.assertEqual(entry["requestline"], "GET /?share=logged&pwd=abcd HTTP/1.1")
        self.assertEqual(entry["pwd"], "abcd")
        self.assertEqual(entry["behaviour"], "normal")
        names = [name for name, _ in entry["headers"]]
        self.assertLess(names.index("Accept"), names.index("Referer"))
        self.assertIn(["Accept-Language", "zh-cn"], entry["headers"])
        self.assertEqual(entries["drop-logged"]["behaviour"], "drop")

    def test_percent_encoded_gbk_identifier_is_decoded(self):
        self.get("/?share=%D6%D0&pwd=%E6%96%87")
        shares = [(e["share"], e["pwd"]) for e in self.log_entries()]
        self.assertIn(("中", "文"), shares)


class TimedBehaviourNameTest(unittest.TestCase):
    def test_identifier_prefix_chooses_a_timed_behaviour_and_its_seconds(self):
        rows = [
            # share identifier, behaviour chosen, its kind and seconds
            ("slow10-abc", "slow10", ("slow", 10)),
            ("slow3-abc", "slow3", ("slow", 3)),
            ("slow0-abc", "slow0", ("slow", 0)),
            ("late-abc", "late", ("late", 7)),
            ("late12-abc", "late12", ("late", 12)),
            ("silent-abc", "silent", (None, 0)),
            ("ready3-abc", "ready3", (None, 0)),
            ("slow-abc", "normal", (None, 0)),  # a slow mode needs its seconds
            ("slow1000-abc", "normal", (None, 0)),  # at most three digits
            ("slow10x-abc", "normal", (None, 0)),
            ("slow10", "normal", (None, 0)),  # no dash: a plain identifier
            ("Slow10-abc", "normal", (None, 0)),
        ]
        for share, behaviour, kind in rows:
            with self.subTest(share):
                chosen = resolver.choose_behaviour(share, None)
                self.assertEqual(chosen, behaviour)
                self.assertEqual(resolver.timed(chosen), kind)


class HeldConnectionTest(unittest.TestCase):
    """A silent answer's thread, seen from inside the server's process."""

    def setUp(self):
        self.server = resolver.Server(("127.0.0.1", 0), resolver.Handler)
        self.server.request_log = resolver.RequestLog(None)
        self.server.request_counter = resolver.RequestCounter()
        self.server.fixed_behaviour = None
        self.before = set(threading.enumerate())
        self.serving = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05})
        self.serving.start()
        self.addCleanup(self.stop)

    def stop(self):
        if self.serving.is_alive():
            self.server.shutdown()
            self.serving.join(timeout=10)
        self.server.server_close()

    def send_silent_request(self):
        connection = socket.create_connection(self.server.server_address[:2], timeout=30)
        connection.sendall(b"GET /?share=silent-abc&pwd=1 HTTP/1.1\r\nHost: x\r\n\r\n")
        deadline = time.monotonic() + 10
        while not self.server.held and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertEqual(len(self.server.held), 1, "the request is held")
        return connection, next(iter(self.server.held))

    def test_held_thread_ends_when_the_client_closes(self):
        connection, held = self.send_silent_request()
        connection.close()
        held.join(timeout=5)
        self.assertFalse(held.is_alive())
        self.assertEqual(self.server.held, set())

    def test_held_thread_ends_with_the_server(self):
        connection, held = self.send_silent_request()
        with connection:
            self.stop()
            self.assertFalse(held.is_alive(), "the held thread outlived server_close")
            self.assertEqual(set(threading.enumerate()) - self.before, set())
            connection.settimeout(5)
            self.assertEqual(connection.recv(1), b"", "the server closed the connection")


class FixedBehaviourTest(unittest.TestCase):
    def test_start_option_applies_to_every_request_and_ready_file_names_the_port(self):
        with tempfile.TemporaryDirectory() as workdir:
            ready = os.path.join(workdir, "ready")
            process, port = start_server("--behaviour", "nostart", "--ready-file", ready)
            try:
                with open(ready, encoding="ascii") as f:
                    self.assertEqual(int(f.read()), port)
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                connection.request("GET", "/?share=plain&pwd=1234")
                body = connection.getresponse().read()
                connection.close()
                self.assertNotIn(START, body)
                self.assertIn("plain".encode(), body)
            finally:
                self.assertEqual(stop_server(process), 0)

    def test_timed_behaviour_can_be_fixed_and_an_unknown_one_is_refused(self):
        process, port = start_server("--behaviour", "slow0")
        try:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            connection.request("GET", "/?share=plain&pwd=1234")
            self.assertIsNotNone(fragment_of(connection.getresponse().read()))
            connection.close()
        finally:
            self.assertEqual(stop_server(process), 0)
        refused = subprocess.run([sys.executable, SCRIPT, "--port", "0", "--behaviour", "slowly"],
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("unknown behaviour 'slowly'", refused.stderr)

    def test_sigterm_ends_the_server_while_a_request_is_held_silent(self):
        with tempfile.TemporaryDirectory() as workdir:
            log = os.path.join(workdir, "requests.jsonl")
            process, port = start_server("--log", log)
            try:
                connection = socket.create_connection(("127.0.0.1", port), timeout=30)
                connection.sendall(b"GET /?share=silent-abc&pwd=1234 HTTP/1.1\r\nHost: x\r\n\r\n")
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline and not (os.path.exists(log) and os.path.getsize(log)):
                    time.sleep(0.01)
                with open(log, encoding="utf-8") as entries:
                    self.assertIn('"behaviour": "silent"', entries.read())
            finally:
                self.assertEqual(stop_server(process), 0)
            with connection:
                connection.settimeout(5)
                self.assertEqual(connection.recv(1), b"")


@unittest.skipUnless(shutil.which("openssl"), "openssl makes the test certificates")
class HttpsTest(unittest.TestCase):
    def test_serves_over_tls_to_a_client_that_trusts_the_test_ca_only(self):
        with tempfile.TemporaryDirectory() as workdir:
            subprocess.run([os.path.join(HERE, "make_test_certs.sh"), workdir], check=True)
            process, port = start_server(
                "--https", os.path.join(workdir, "server.pem"), os.path.join(workdir, "server.key"))
            try:
                trusting = ssl.create_default_context(cafile=os.path.join(workdir, "ca.pem"))
                for host in ("127.0.0.1", "localhost"):
                    with self.subTest(host):
                        connection = http.client.HTTPSConnection(host, port, timeout=30,
                                                                 context=trusting)
                        connection.request("GET", "/?share=1Tls&pwd=ab12")
                        body = connection.getresponse().read()
                        connection.close()
                        text = fragment_of(body).decode("utf-8")
                        self.assertIn("分享标识：1Tls", text)
                        self.assertIn('href="https://%s:%d/files/' % (host, port), text)
                # A client without the test CA refuses, and the server carries on.
                stranger = ssl.create_default_context()
                connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=30,
                                                         context=stranger)
                with self.assertRaises(ssl.SSLCertVerificationError):
                    connection.request("GET", "/?share=1Tls&pwd=ab12")
                connection.close()
                connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=30,
                                                         context=trusting)
                connection.request("GET", "/?share=again&pwd=ab12")
                self.assertEqual(connection.getresponse().status, 200)
                connection.close()
            finally:
                self.assertEqual(stop_server(process), 0)


if __name__ == "__main__":
    unittest.main()
