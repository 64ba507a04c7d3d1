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
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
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
