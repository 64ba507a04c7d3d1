// Share-link recognition: the share texts people paste, read into an identifier and
// an extraction code, and the recognizer that tells the user when that fails.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "text/text.h"

namespace qv {

// The share service's origin and the two link forms that follow it.
inline constexpr char kShareOrigin[] = "https://pan.baidu.com";
inline constexpr char kShortLinkPrefix[] = "https://pan.baidu.com/s/";
inline constexpr char kInitLinkPrefix[] = "https://pan.baidu.com/share/init?surl=";

// What RecognizeShareLink stores in LastLinkMarker at the start of every run. It is
// never a link, so only a normalised text of exactly these bytes matches it.
inline constexpr char kLinkMarkerText[] = "所需字符串";

// The recognizer's message boxes and log lines.
inline constexpr char kNoOriginMessage[] =
    "大侠！！！请留步！！！\r\n确定这是度娘网盘的分享链接吗？？？\r\n你是猴子派来的……吧！你懂得！！";
inline constexpr char kNoOriginLog[] = "应该不是度娘网盘的分享链接！";
inline constexpr char kNoLinkFormMessage[] =
    "大侠！！！请留步！！！\r\n大侠！！！原谅我不够智能！！！\r\n俺没有读出你的度娘网盘分享链接~_~"
    "\r\n确定这是度娘网盘的分享链接吗？？？";
inline constexpr char kNoIdentifierMessage[] =
    "大侠！！！原谅我不够智能！！！\r\n俺没有读出你的度娘网盘分享链接~_~\r\n嘿嘿！来掐我吧！！";
inline constexpr char kNotRecognisedLog[] = "度娘网盘分享链接没有识别成功……";

// The fewest and the most identifier bytes a link has (before the init form's "1"):
// the service hands out none longer.
inline constexpr int kShortestShareId = 6;
inline constexpr int kLongestShareId = 64;
// The length of every ShareId the service hands out today ("1" and 22 bytes), which
// tells a wrapped identifier from a code on the next line.
inline constexpr int kCurrentShareIdLength = 23;

struct ShareLink {
  Text shareId;         // [A-Za-z0-9_-]+, never empty
  Text extractionCode;  // empty or 1-4 ASCII letters and digits
  bool operator==(const ShareLink&) const = default;
};

enum class ShareLinkFailure {
  kNoOrigin,    // no share host in any accepted spelling
  kNoLinkForm,  // a share host, but no link form after it
  kTooShort,    // a link form whose identifier is shorter than kShortestShareId
  kTooLong,     // a link form whose identifier is longer than kLongestShareId
};

using ParsedShareLink = std::variant<ShareLink, ShareLinkFailure>;

// Reads every share link of a text as the user gave it (spaces and line breaks still
// in place), in the order they stand, each with the code that belongs to it; empty
// when the text holds none (ParseShareLink says why).
//
// Hosts pan.baidu.com and yun.baidu.com in any case, after "https://", "http://",
// "//" or nothing; a host that runs on ("pan.baidu.com.example.org", "fakepan...",
// "user@pan...", "pan...@x") is none. Forms "/s/ID", "/share/init?surl=X" and
// "/wap/init?surl=X" (identifier "1" + X). The identifier ends at the first byte
// outside [A-Za-z0-9_-] and has 6 to 64 bytes. Percent escapes (UTF-8 or code page
// 936; "%00" reads as a space) and the HTML entities of "&", quotes, "<", ">" and the
// no-break space are decoded first.
//
// A chat program's wrap inside an identifier is joined: where the identifier stops
// at a line break (spaces and tabs around it allowed, one line ending) and the next
// line starts with identifier bytes that are no label, the pieces are one identifier
// when together they make kCurrentShareIdLength bytes of ShareId, the first alone
// fewer, and the last piece is followed by what ends a link (the end, white space,
// any non-ASCII character, or one of ) ] } > < " ' ` # ? & . , ; ! *).
//
// Links of other services ("scheme://...", "www." at a word's start, or a host name
// with a path, "pan.quark.cn/s/...") count as links too: they end the stretch where
// the share link before them finds its code, and a code written after them is
// theirs. A link written inside another's address (a redirect) is no link of its
// own. The same share link written twice in a row ("[url=L]L[/url]", "[L](L)") is
// one link; a share repeated with the same code later in the text is listed once.
//
// The code of a link, first found wins: "pwd=" in the link's query; a label (提取码,
// 密码, code, pwd, ...) after the link and before the next link of any service; "#"
// and exactly four letters or digits right after the link; a label before the link
// when no link of any service stands before it; four letters or digits alone after
// the link, behind white space. A label after 解压, 压缩, 解壓, 壓縮, 群, 无 or 无需
// (spaces between allowed) gives none, and so does a password label (密码, 密碼,
// password, pwd, code) after "zip", "rar", "7z" or "archive". Full-width letters and
// digits fold to ASCII. After a label without a colon only four make a code; after a
// colon a longer code is cut to four, and a shorter one counts in the short form
// only.
//   ParseShareLinks("1: https://pan.baidu.com/s/1AbCdEf 提取码: k3m9\n"
//                   "2: https://pan.baidu.com/s/1ZyXwVu 提取码: a1b2")
//       == {ShareLink{"1AbCdEf", "k3m9"}, ShareLink{"1ZyXwVu", "a1b2"}}
// Linear in the text; a text without "pan.baidu.com" or "yun.baidu.com" (any case)
// ends after one search.
[[nodiscard]] std::vector<ShareLink> ParseShareLinks(std::string_view given);

// The first link of ParseShareLinks, or why the text holds none.
[[nodiscard]] ParsedShareLink ParseShareLink(std::string_view given);

// How the recognizer tells the user why a text holds no link: by message box and log
// line, or, while the user is still typing it, by the log line alone.
enum class FailureReport { kMessageBox, kLogOnly };

// Finds the share links in the text the user gave and hands each, in order, to the
// resolution run (Installed().runResolution), or tells the user why there is none. t
// is "a" + the intake's normalised text: it is what the marker comparison saw, and a
// t of 22 bytes or fewer is ignored silently. Stores kLinkMarkerText in
// LastLinkMarker first, on every run. A text without a share host also empties
// 编辑框1, with its message box only. False when it told of a failure.
bool RecognizeShareLink(const Text& t, std::string_view given,
                        FailureReport report = FailureReport::kMessageBox);
// The same where the given text is t without its leading "a".
void RecognizeShareLink(const Text& t);

}  // namespace qv
