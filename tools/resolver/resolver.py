#!/usr/bin/env python3
"""Local resolver service for development and tests.

Answers GET /?share=ID&pwd=CODE with a UTF-8 page whose useful part lies between
"<!-- 你的HTML代码 -->" and the next "<script src": the share identifier, the
extraction code, a link that opens the share page and the share's file list (name,
size and a download link each). GET /files/NAME serves that small file itself.

A behaviour for tests is chosen per request by a prefix of the share identifier
("nostart-abc") or for every request by --behaviour NAME:

  normal      the page as described above
  nostart     no start marker
  noend       the start marker but no "<script src" after it
  status500   status 500, with the normal page as its body
  empty       status 200 with an empty body
  drop        the connection is closed without an answer
  delay2      the normal page after two seconds
  big64m      a 64 MiB page, streamed; the fragment comes near the start
  bigend64m   a 64 MiB page, streamed; the fragment comes at its very end, so only a
              client that reads and converts the whole page finds it
  badutf8     malformed UTF-8 inside the fragment
  zerobyte    a zero byte inside the fragment, after the identifier; a client that
              reads the page up to its first zero byte loses the end marker
  bigheaders  a reply header block of more than 5000 bytes (Set-Cookie included)
  cookies     Set-Cookie: a=1; path=/ and Set-Cookie: b=2
  ready3      a "still working" page without the fragment for the first two
              requests of a share identifier, the normal page from the third on
  slow10      the normal page after ten seconds; slowN after N seconds (0-999)
  silent      the request is read and never answered: the connection stays open,
              without a byte, until the client closes it, the server stops or
              two minutes pass
  late        the "still working" page until seven seconds after the first request
              of a share identifier, the normal page from then on; lateN after N
              seconds (0-999)

Every request is appended to --log as one JSON object per line: the request line and
the header lines as received (bytes read as Latin-1, so nothing is re-encoded), with
the decoded identifier, code and the behaviour chosen.

With --https CERT KEY it speaks TLS with that certificate chain (PEM) and key, and its
links say https. --https-other NAME CERT (repeatable) names another certificate for the
same key, and --https-choice FILE a file read at each connection: when it holds such a
NAME, that certificate is shown instead.

Prints "listening on PORT" once it accepts connections (and writes PORT to
--ready-file when given); --port 0 picks a free port. Nothing else goes to stdout.
Ends cleanly on SIGTERM or SIGINT.
"""

import argparse
import html
import json
import os
import re
import select
import signal
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

START_MARKER = "<!-- 你的HTML代码 -->"
END_MARKER = "<script src"
SHARE_PAGE = "https://pan.baidu.com/s/"

BEHAVIOURS = (
    "normal", "nostart", "noend", "status500", "empty", "drop", "delay2", "big64m",
    "bigend64m", "badutf8", "zerobyte", "bigheaders", "cookies",
)
BEHAVIOURS += ("ready3",)
READY_ON_REQUEST = 3  # for "ready3"
BEHAVIOURS += ("slow10", "silent", "late")
TIMED_BEHAVIOUR = re.compile(r"(slow|late)([0-9]{1,3})\Z")
LATE_SECONDS = 7  # for "late" without a figure
SILENT_LIMIT = 120  # seconds a "silent" connection is held at most
SILENT_POLL = 0.2  # how often a held connection looks at its client and the server
BIG_BODY_SIZE = 64 * 1024 * 1024
STREAM_CHUNK = 64 * 1024
HEADER_PADDING = 6000  # bytes of extra header lines for "bigheaders"


def decode_parameter(raw):
    """A query value: percent-decoded, read as UTF-8, or as GBK when it is not."""
    data = urllib.parse.unquote_to_bytes(raw.replace("+", " "))
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("gbk", errors="replace")


def parse_query(path):
    query = urllib.parse.urlsplit(path).query
    values = {}
    for pair in query.split("&"):
        if not pair:
            continue
        name, _, value = pair.partition("=")
        values.setdefault(decode_parameter(name), decode_parameter(value))
    return values


def known_behaviour(name):
    return name in BEHAVIOURS or TIMED_BEHAVIOUR.match(name) is not None


def behaviour_option(name):
    """--behaviour's value: a known behaviour, a timed one with its figure included."""
    if not known_behaviour(name):
        raise argparse.ArgumentTypeError(
            "unknown behaviour {!r} (one of {}, slowN, lateN)".format(name, ", ".join(BEHAVIOURS)))
    return name


def timed(behaviour):
    """("slow" or "late", seconds) for a timed behaviour, else (None, 0)."""
    if behaviour == "late":
        return "late", LATE_SECONDS
    match = TIMED_BEHAVIOUR.match(behaviour)
    return (match.group(1), int(match.group(2))) if match else (None, 0)


def choose_behaviour(share, fixed):
    if fixed:
        return fixed
    prefix, dash, _ = share.partition("-")
    if dash and known_behaviour(prefix):
        return prefix
    return "normal"


# The files every share lists: name and size in bytes. Small, so a click on a link
# downloads at once.
SHARE_FILES = (
    ("使用说明.txt", 1536),
    ("资料合集.zip", 20480),
    ("演示视频.mp4", 65536),
)


def shown_size(size):
    return "{} 字节".format(size) if size < 1024 else "{:g} KB".format(round(size / 1024, 1))


def file_list(base):
    """The share's files as a table, each with a download link under base, UTF-8."""
    rows = "".join(
        "<tr><td>{}</td><td>{}</td><td><a href=\"{}/files/{}\">点我下载</a></td></tr>".format(
            html.escape(name), shown_size(size), html.escape(base),
            urllib.parse.quote(name, safe=""))
        for name, size in SHARE_FILES)
    return ("<table class=\"files\"><tr><th>文件名</th><th>大小</th><th></th></tr>"
            + rows + "</table>\n").encode()


def file_body(name):
    """The bytes of a listed file, or None; the same bytes on every request."""
    for listed, size in SHARE_FILES:
        if listed == name:
            line = "{} 的内容\n".format(name).encode()
            return (line * (size // len(line) + 1))[:size]
    return None


def fragment(share, code, inner=b"", base=None):
    """The useful part of the page, UTF-8; inner goes right after the identifier;
    with base, the file list follows, its links under base."""
    link = SHARE_PAGE + urllib.parse.quote(share, safe="") + "?pwd=" + urllib.parse.quote(code, safe="")
    shown_code = html.escape(code) if code else "（无）"
    return (
        '<div class="share"><p>分享标识：'.encode()
        + html.escape(share).encode()
        + inner
        + "</p><p>提取码：{}</p><p><a href=\"{}\" target=\"_blank\">打开分享页面</a></p></div>\n".format(
            shown_code, html.escape(link)
        ).encode()
        + (file_list(base) if base else b"")
    )


def page_parts(share, code, behaviour, base=None):
    """Head and tail of the page, UTF-8; the 64 MiB page pads between them."""
    head = (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>分享解析</title></head>\n<body>\n"
    ).encode()
    script = "<script src=\"/static/app.js\"></script>\n".encode()
    close = b"</body></html>\n"
    inner = b""
    if behaviour == "badutf8":
        inner = b" \xff\xfe\xe4\xb8 \xc0\xaf"
    elif behaviour == "zerobyte":
        inner = b"\x00"
    marked = START_MARKER.encode() + fragment(share, code, inner, base)
    if behaviour == "nostart":
        return head + fragment(share, code, base=base), script + close
    if behaviour == "noend":
        return head + marked, close
    if behaviour == "big64m":
        return head + marked + script, close
    if behaviour == "bigend64m":
        return head, marked + script + close
    return head + marked, script + close


class RequestCounter:
    """Requests seen per share identifier, for behaviours that change over time."""

    def __init__(self):
        self._counts = {}
        self._lock = threading.Lock()

    def next(self, share):
        with self._lock:
            self._counts[share] = self._counts.get(share, 0) + 1
            return self._counts[share]


class FirstRequests:
    """When each share identifier was first asked for (monotonic seconds)."""

    def __init__(self):
        self._times = {}
        self._lock = threading.Lock()

    def since_first(self, share):
        """Seconds since the first request of the share; 0 for the first itself."""
        now = time.monotonic()
        with self._lock:
            return now - self._times.setdefault(share, now)


def working_page():
    """A page that says the share is still being worked on: no fragment."""
    return (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>分享解析</title></head>\n"
        "<body><p>正在解析，请稍后再试</p></body></html>\n"
    ).encode()


class RequestLog:
    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8") if path else None
        self._lock = threading.Lock()

    def write(self, entry):
        if self._file is None:
            return
        line = json.dumps(entry, ensure_ascii=False)
        with self._lock:
            self._file.write(line + "\n")
            self._file.flush()

    def close(self):
        if self._file is not None:
            self._file.close()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in two writes: without this, Nagle holds the body until
    # the client acknowledges the headers, which a delayed ACK makes 40 ms.
    disable_nagle_algorithm = True
    server_version = "QuorvexLocalResolver/1"

    def log_message(self, format, *args):  # keep stdout and stderr quiet
        pass

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/files/"):
            self.serve_file(urllib.parse.unquote(path[len("/files/"):]))
            return
        params = parse_query(self.path)
        share = params.get("share", "")
        code = params.get("pwd", "")
        behaviour = choose_behaviour(share, self.server.fixed_behaviour)
        self.log_request_line(share=share, pwd=code, behaviour=behaviour)
        if "share" not in params:
            self.answer(400, "缺少分享标识（share）\n".encode())
            return
        if behaviour == "drop":
            self.close_connection = True
            return
        if behaviour == "delay2":
            time.sleep(2)
        if behaviour == "silent":
            self.hold_silently()
            return
        kind, seconds = timed(behaviour)
        if kind == "slow" and self.server.stopping.wait(seconds):
            self.close_connection = True
            return
        if kind == "late" and self.server.first_requests.since_first(share) < seconds:
            self.answer(200, working_page())
            return
        if behaviour == "empty":
            self.answer(200, b"")
            return
        if behaviour == "ready3" and self.server.request_counter.next(share) < READY_ON_REQUEST:
            self.answer(200, working_page())
            return
        head, tail = page_parts(share, code, behaviour, self.base())
        if behaviour in ("big64m", "bigend64m"):
            self.answer_big(head, tail)
            return
        extra = []
        if behaviour in ("cookies", "bigheaders"):
            extra += [("Set-Cookie", "a=1; path=/"), ("Set-Cookie", "b=2")]
        if behaviour == "bigheaders":
            extra += [("X-Padding-{}".format(i), "p" * 990) for i in range(HEADER_PADDING // 1000)]
        self.answer(500 if behaviour == "status500" else 200, head + tail, extra)

    def log_request_line(self, **fields):
        """One line of the request log: the request as it came, then the fields given."""
        self.server.request_log.write({
            "time": time.time(),
            "client": self.client_address[0],
            "requestline": self.requestline,
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[name, value] for name, value in self.headers.items()],
            **fields,
        })

    def hold_silently(self):
        """Keeps the connection open without answering until the client closes it, the
        server stops or SILENT_LIMIT passes; whatever the client sends is dropped."""
        self.close_connection = True
        self.server.held.add(threading.current_thread())
        try:
            deadline = time.monotonic() + SILENT_LIMIT
            while not self.server.stopping.is_set():
                left = deadline - time.monotonic()
                if left <= 0:
                    return
                readable, _, _ = select.select([self.connection], [], [], min(SILENT_POLL, left))
                if readable and not self.connection.recv(4096):
                    return
        except OSError:
            return
        finally:
            self.server.held.discard(threading.current_thread())

    def base(self):
        """This server as the client addressed it, for links back to it."""
        host = self.headers.get("Host") or "{}:{}".format(*self.server.server_address[:2])
        return ("https://" if self.server.secure else "http://") + host

    def serve_file(self, name):
        self.log_request_line(share="", pwd="", behaviour="file", file=name)
        body = file_body(name)
        if body is None:
            self.answer(404, "没有这个文件\n".encode())
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Disposition",
                         "attachment; filename*=UTF-8''" + urllib.parse.quote(name, safe=""))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer(self, status, body, extra_headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra_headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def answer_big(self, head, tail):
        # One padding chunk, written again and again: the page never sits in memory.
        filler = BIG_BODY_SIZE - len(head) - len(tail)
        chunk = (b"<!-- padding -->\n" * (STREAM_CHUNK // 17 + 1))[:STREAM_CHUNK]
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(BIG_BODY_SIZE))
        self.end_headers()
        try:
            self.wfile.write(head)
            while filler > 0:
                piece = chunk if filler >= len(chunk) else chunk[:filler]
                self.wfile.write(piece)
                filler -= len(piece)
            self.wfile.write(tail)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    secure = False
    tls = None

    others = {}
    choice_file = None

    def context(self):
        if self.choice_file:
            try:
                with open(self.choice_file, encoding="ascii") as f:
                    return self.others.get(f.read().strip(), self.tls)
            except OSError:
                pass
        return self.tls

    def get_request(self):
        # The handshake runs in the request's own thread: a client that refuses the
        # certificate must not hold up the others.
        connection, address = super().get_request()
        if self.tls is not None:
            connection = self.context().wrap_socket(connection, server_side=True,
                                                    do_handshake_on_connect=False)
        return connection, address

    def process_request_thread(self, request, client_address):
        if self.tls is not None:
            try:
                request.do_handshake()
            except (ssl.SSLError, OSError):
                # A client that does not trust the certificate hangs up here.
                self.shutdown_request(request)
                return
        super().process_request_thread(request, client_address)

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.stopping = threading.Event()  # ends held and slow answers early
        self.held = set()  # threads holding a "silent" connection
        self.first_requests = FirstRequests()

    def shutdown(self):
        self.stopping.set()
        super().shutdown()

    def server_close(self):
        # Handler threads are daemons, so nothing else waits for the held ones: they
        # end here, within one poll, rather than with the process.
        self.stopping.set()
        super().server_close()
        for thread in list(self.held):
            thread.join(timeout=2 * SILENT_POLL + 1)

    def handle_error(self, request, client_address):
        # A client that goes away mid-answer is normal here; anything else is a fault.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Local resolver service for Quorvex")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8737)
    parser.add_argument("--log", help="append every request to this file, one JSON object a line")
    parser.add_argument("--ready-file", help="write the port here once listening")
    parser.add_argument("--behaviour", type=behaviour_option, help="use this behaviour for every request")
    parser.add_argument("--https", nargs=2, metavar=("CERT", "KEY"),
                        help="speak TLS with this certificate chain and key (PEM files)")
    parser.add_argument("--https-other", nargs=2, action="append", default=[],
                        metavar=("NAME", "CERT"), help="another certificate for the --https key")
    parser.add_argument("--https-choice", help="a file naming the certificate to show")
    args = parser.parse_args(argv)

    server = Server((args.host, args.port), Handler)
    server.request_log = RequestLog(args.log)
    server.request_counter = RequestCounter()
    server.fixed_behaviour = args.behaviour
    if args.https:
        server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.tls.load_cert_chain(*args.https)
        server.secure = True
        for name, cert in args.https_other:
            server.others[name] = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            server.others[name].load_cert_chain(cert, args.https[1])
        server.choice_file = args.https_choice
    port = server.server_address[1]

    def stop(signum, frame):
        # shutdown() waits for serve_forever, which runs in this very thread.
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    if args.ready_file:
        temporary = args.ready_file + ".tmp"
        with open(temporary, "w", encoding="ascii") as ready:
            ready.write("{}\n".format(port))
        os.replace(temporary, args.ready_file)
    print("listening on {}".format(port), flush=True)

    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        server.request_log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
