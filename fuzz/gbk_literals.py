#!/usr/bin/env python3
"""Copies a C++ source with the non-ASCII bytes of its narrow string and character
literals rewritten as code page 936 octal escapes.

clang has no -fexec-charset for code page 936, so the fuzz build compiles these
copies: at run time the literals then hold the same bytes as in the g++ builds.
Comments and identifiers stay as they are. Usage: gbk_literals.py IN OUT
"""
import pathlib
import sys


def escape(body: str, where: str) -> str:
    out = []
    for ch in body:
        if ord(ch) < 0x80:
            out.append(ch)
            continue
        try:
            encoded = ch.encode("gbk")
        except UnicodeEncodeError:
            sys.exit(f"{where}: {ch!r} has no code page 936 form")
        # Three octal digits always end the escape, whatever character follows.
        out.append("".join(f"\\{b:03o}" for b in encoded))
    return "".join(out)


def after_digit_separator_word(src: str, i: int) -> bool:
    """Whether the quote at i follows a word that makes it a digit separator
    (1'000) rather than a character literal, plain or prefixed (u8'a', U'a', L'a')."""
    j = i
    while j > 0 and (src[j - 1].isalnum() or src[j - 1] == "_"):
        j -= 1
    word = src[j:i]
    return word != "" and word not in ("u8", "u", "U", "L")


def convert(src: str, where: str) -> str:
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            end = src.find("\n", i)
            end = n if end == -1 else end
            out.append(src[i:end])
            i = end
        elif src.startswith("/*", i):
            end = src.find("*/", i + 2)
            end = n if end == -1 else end + 2
            out.append(src[i:end])
            i = end
        elif c == '"' or (c == "'" and not after_digit_separator_word(src, i)):
            # The prefix decides the encoding: only plain narrow literals are converted.
            j = i
            while j > 0 and (src[j - 1].isalnum() or src[j - 1] == "_"):
                j -= 1
            prefix = src[j:i]
            if c == '"' and prefix.endswith("R"):
                k = src.find("(", i)
                delim = src[i + 1:k]
                end = src.find(")" + delim + '"', k)
                if end == -1:
                    sys.exit(f"{where}: unterminated raw string")
                end += len(delim) + 2
                body = src[i:end]
                if any(ord(ch) >= 0x80 for ch in body):
                    sys.exit(f"{where}: non-ASCII raw string literal is not supported")
                out.append(body)
                i = end
                continue
            k = i + 1
            while k < n and src[k] != c:
                if src[k] == "\\":
                    k += 1
                elif src[k] == "\n":
                    sys.exit(f"{where}: unterminated literal")
                k += 1
            body = src[i + 1:k]
            if prefix in ("", "R") or prefix.isdigit():
                body = escape(body, where)
            elif any(ord(ch) >= 0x80 for ch in body) and prefix not in ("u8", "u", "U", "L"):
                sys.exit(f"{where}: literal with prefix {prefix!r} is not supported")
            out.append(c + body + c)
            i = k + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main() -> None:
    source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    text = convert(source.read_text(encoding="utf-8"), str(source))
    target.parent.mkdir(parents=True, exist_ok=True)
    # Unchanged output keeps its time stamp, so Ninja does not rebuild its users.
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
