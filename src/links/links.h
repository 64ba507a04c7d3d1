// Share-link recognition and the link box's intake.
#pragma once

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

// Finds the share identifier and extraction code in t ("a" + a normalised text) and
// hands them to the resolution run (Installed().runResolution), or tells the user by
// message box and log line why not. Stores kLinkMarkerText in LastLinkMarker first,
// on every run. A t of 22 bytes or fewer is ignored silently. Short form
// kShortLinkPrefix + id, init form kInitLinkPrefix + id (handed over as "1" + id),
// either followed by "提取码:" or "#" and a code cut to 4 bytes. The id ends before a
// "?" or "&", and a "pwd=" there gives the code when no marker did:
//   "a链接:https://pan.baidu.com/s/1Ab-cD?pwd=ab12" hands over {"1Ab-cD", "ab12"}.
void RecognizeShareLink(const Text& t);

// Outer spaces trimmed, then every space removed, "：" to ":", "密码" to "提取码".
[[nodiscard]] Text NormalizeTypedLink(std::string_view text);

// 编辑框1's content changed.
void OnLinkTextChanged();
// Left button pressed in 编辑框1: empties it, so a paste that follows stands alone.
void OnLinkBoxMouseDown(int x, int y, int keys);

}  // namespace qv
