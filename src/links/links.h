// Share-link recognition: the share texts people paste, read into an identifier and
// an extraction code, and the recognizer that tells the user when that fails.
#pragma once

#include <string_view>
#include <variant>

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

// The fewest identifier bytes a link needs (before the init form's "1").
inline constexpr int kShortestShareId = 6;

struct ShareLink {
  Text shareId;         // [A-Za-z0-9_-]+, never empty
  Text extractionCode;  // empty or 1-4 ASCII letters and digits
  bool operator==(const ShareLink&) const = default;
};

enum class ShareLinkFailure {
  kNoOrigin,    // no share host in any accepted spelling
  kNoLinkForm,  // a share host, but no link form after it
  kTooShort,    // a link form whose identifier is shorter than kShortestShareId
};

using ParsedShareLink = std::variant<ShareLink, ShareLinkFailure>;

// Reads the first share link of a text as the user gave it (spaces and line breaks
// still in place) and the code that belongs to it.
//
// Hosts pan.baidu.com and yun.baidu.com in any case, after "https://", "http://",
// "//" or nothing; a host that runs on ("pan.baidu.com.example.org", "fakepan...",
// "user@pan...", "pan...@x") is none. Forms "/s/ID", "/share/init?surl=X" and
// "/wap/init?surl=X" (identifier "1" + X). The identifier ends at the first byte
// outside [A-Za-z0-9_-]. Percent escapes and the HTML entities of "&", quotes, "<",
// ">" and the no-break space are decoded first.
//
// The code, first found wins: "pwd=" in the link's query; a label (提取码, 密码,
// code, pwd, ...) after the link and before the next different link; "#" and exactly
// four letters or digits right after the link; a label before the link; four
// letters or digits alone after the link, behind white space. A label after 解压,
// 压缩, 群, 无, 无需 or "zip"/"rar" gives none. Full-width letters and digits fold to
// ASCII. After a label without a colon only four make a code; after a colon a longer
// code is cut to four, and a shorter one counts in the short form only.
//   ParseShareLink("链接: https://pan.baidu.com/s/1AbCdEf 提取码: k3m9")
//       == ShareLink{"1AbCdEf", "k3m9"}
// Linear in the text; a text without "pan.baidu.com" or "yun.baidu.com" (any case)
// ends after one search.
[[nodiscard]] ParsedShareLink ParseShareLink(std::string_view given);

// How the recognizer tells the user why a text holds no link: by message box and log
// line, or, while the user is still typing it, by the log line alone.
enum class FailureReport { kMessageBox, kLogOnly };

// Finds the share link in the text the user gave and hands it to the resolution run
// (Installed().runResolution), or tells the user why not. t is "a" + the intake's
// normalised text: it is what the marker comparison saw, and a t of 22 bytes or fewer
// is ignored silently. Stores kLinkMarkerText in LastLinkMarker first, on every run.
// A text without a share host also empties 编辑框1, with its message box only.
// False when it told of a failure.
bool RecognizeShareLink(const Text& t, std::string_view given,
                        FailureReport report = FailureReport::kMessageBox);
// The same where the given text is t without its leading "a".
void RecognizeShareLink(const Text& t);

}  // namespace qv
