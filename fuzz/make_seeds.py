#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/ (run once; the files are kept
in the repository). Texts are code page 936, as the program sees them; each seed is
the six-byte header of fuzz_support.h followed by zero-separated texts."""
import hashlib
import re
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
INT_MIN, INT_MAX = -32768, 32767  # stand for the 32-bit extremes


def encode(text):
    """Code page 936; characters below U+0100 stand for the raw byte of their value."""
    if isinstance(text, bytes):
        return text
    return b"".join(bytes([ord(c)]) if ord(c) < 0x100 else c.encode("gbk") for c in text)


def seed(op, flags=0, a=0, b=0, *texts):
    body = b"\0".join(encode(t) for t in texts)
    return struct.pack("<BBhh", op, flags, a, b) + body


def write(target, seeds):
    folder = ROOT / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for data in seeds:
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


LINK = "https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA"
INIT = "https://pan.baidu.com/share/init?surl=Wd7kQe2RtYp9"

text = [
    seed(0, 0, 0, 0, "abcabc", "bc"),
    seed(0, 1, 3, 0, "xAbC\xb0\x41bc", "bc"),
    seed(0, 0, 2, 0, "\xb0\xa1\xb0\xa1a", "\xa1"),
    seed(1, 0, 0, 0, "a.b.c", "."),
    seed(1, 2, 4, 0, "a.b.c", "."),
    seed(1, 3, INT_MAX, 0, "aaa", "aa"),
    seed(2, 0, 0, 0, "\xb0\x41\x41", "A"),
    seed(2, 1, 1, 0, "XyZ密码", "yz"),
    seed(3, 0, 1, -1, "aXbxc", "x", "-"),
    seed(3, 1, 3, 1, "xx密码xx", "x", "yy"),
    seed(3, 0, 0, 0, "abc", "", "z"),
    seed(4, 0, 0, 0, "a,,b,", ","),
    seed(4, 2, 0, 2, "a,b,c", ","),
    seed(4, 2, 0, INT_MIN, "提取码:abcd提取码:x", "提取码:"),
    seed(4, 1, 0, 0, ",a,\xb0,"),
    seed(5, 0, 0, 0, "x,,y,", ""),
    seed(6, 0, 0, 0, "　 a b 　 "),
    seed(6, 0, 0, 0, " a \xb0"),
    seed(7, 0, 0, 0, "abcXYZ\xb0\x61全角Ａ"),
    seed(8, 0, 0, 0, "  -12ab"),
    seed(8, 0, 0, 0, "　１２３"),
    seed(8, 0, 0, 0, "4294967297"),
    seed(9, 0, 5, 10, "abcdef"),
    seed(9, 0, INT_MIN, INT_MAX, "abcdef"),
    seed(10, 0, 1, 321, "\xb0abc"),
    seed(11, 0, 0, 0, 'k="v"', "#引号", "#引号"),
    seed(11, 1, 2, 0, "<!-- 你的HTML代码 -->x<script src", "<!-- 你的html代码 -->", "<SCRIPT src"),
    seed(12, 0, 0, 0, "key: value", ":"),
    seed(12, 0, -1, 0, "a:b:c", ":"),
    seed(12, 0, -3, 0, "a:b:c", ":"),
    seed(13, 1 << 2, 0, -1, "a b", " ", ""),
    seed(13, 5 << 2, 1, -1, "密 码：x\r\n", "\r\n", "", "\n", "", "密码", "提取码", "：", ":", " ", ""),
    seed(13, 6 << 2 | 1, 2, 1, "AaAa", "a", "b", "b", "c", "c", "d", "d", "e", "e", "f", "f", "g"),
    seed(14, 0, 0, 2, b"ab\0cd"),
    seed(14, 0, 7, 1, b"abcdef"),
    seed(15, 0, 3, 0, "  a b  ", "  a c"),
]

def each(op, *texts):
    """One seed per text, for an operation that takes no flags or numbers."""
    return [seed(op, 0, 0, 0, t) for t in texts]


links = each(
    0,
    "链接:" + LINK + " 提取码:k7qe 复制这段内容后打开百度网盘手机App，操作更方便哦",
    "链接：" + LINK + " 提取码：k7qe",
    LINK + "#k7qe",
    LINK + "?pwd=ab12",
    "  " + INIT + " 密 码 ： k7q",
    INIT + "#abcd",
    INIT,
    "https://pan.baidu.com/s/12345",
    "https://pan.baidu.com/x/1234567890",
    "just some words, no link at all",
    "1234567890123456789012",
    LINK + LINK,
    "https://pan.baidu.com/s/提取码:#",
    "1. " + LINK + " 提取码:k7qe\r\n2. " + INIT + " 密码:ab12\r\n3. https://pan.quark.cn/s/abc 提取码:zz99",
    "链接：https://pan.baidu.com/s/1Wd7-kQe2Rt\r\nYp9LmNb4XsAb 提取码：k7qe",
) + each(1, "链接: " + LINK + "\r\n提取码: k7qe\r\n", INIT + "&pwd=zz") + [
    seed(0, 1, 0, 0, "所需字符串"),
    seed(1, 2, 0, 0, LINK),
    seed(3, 0, 0, 0, LINK + " 密码:abcd", LINK + " 密码:abcd"),
    seed(2, 4, 0, 0, "a link? https://pan.baidu.com no", LINK + "#k7qe"),
    seed(1, 4, 0, 0, "https://pan.baidu.com/s/" + "\xb0" * 30, "x"),
]

http_text = (
    each(0, "user-agent:Foo\r\nx-my-header: a\r\nno colon\r\ncontent-TYPE: b",
         "-a--b-:c\r\n:empty\r\n\xb0-x: y")
    + each(1, "HTTPS://Example.COM:8443/Path?q=1", "example.com",
           "http://127.0.0.1:8737/?share=1Ab&pwd=k7qe", "https:x")
    + each(2, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nset-cookie: c=3\r\n\r\n",
           "Set-Cookie: ;\r\nSet-Cookie: x \xb0")
    + each(4, "a; b; a; ; c; b")
    + each(5, "name = value: rest")
    + [
        seed(3, 0, 0, 0, "a=1; b=2", "b=deleted; c=3"),
        seed(3, 0, 0, 0, " a=1; a=2;", "a=3; a=3; d"),
        seed(4, 1, 0, 0, "x,,y,x,", ","),
        seed(4, 2, 0, 0, "a\r\na\r\nb"),
    ]
)


def share_texts():
    """The texts of tests/unit/data/share_texts.txt, as the desktop services pass them
    on: the unseen marks dropped, no-break spaces as spaces, in code page 936."""
    path = pathlib.Path(__file__).resolve().parent.parent / "tests/unit/data/share_texts.txt"
    entries, lines = [], None
    for line in path.read_text(encoding="utf-8").split("\n"):
        if line.startswith("== "):
            if lines is not None:
                entries.append(lines)
            lines = []
        elif lines is not None:
            lines.append(line)
    if lines is not None:
        entries.append(lines)
    unseen = set(range(0x200B, 0x2010)) | set(range(0x202A, 0x202F)) | set(range(0x2060, 0x206A)) | {0xFEFF}
    for lines in entries:
        while lines and not lines[-1]:
            lines.pop()
        text = "\r\n".join(lines).replace("\\t", "\t")
        text = re.sub(r"\\u\{([0-9A-Fa-f]+)\}", lambda m: chr(int(m.group(1), 16)), text)
        text = "".join(" " if c == "\u00a0" else c for c in text if ord(c) not in unseen)
        yield text.encode("gbk")


share_link = each(
    0,
    *share_texts(),
    "https://pan.baidu.com.example.org/s/1AbCdEfGh",
    "https://pan.baidu.com/e/1AbCdEfGh 提取码 abcd",
    "\xb0pan.baidu.com/s/1AbCdEf%E6%8F%90\xa3\xc1\xa3\xb1",
    "https://pan.baidu.com/s/1AbCdEfGhIj\r\nKlMnOpQrStUv?pwd=ab12 https://pan.baidu.com/s/1AbCdEfGhIj\nk3m9",
    LINK + " 提取码:k7qe\nhttps://www.aliyundrive.com/s/AbC 提取码:zz99\n" + INIT + "#ab12",
    LINK + "%00%CC%E1%C8%A1%C2%EB%3A&lt;k7qe&gt; 7z密码: 1234",
)

write("text", text)
write("links", links)
write("http_text", http_text)
write("share_link", share_link)
