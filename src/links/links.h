// Share-link recognition and the link box's intake.
#pragma once

#include "text/text.h"

namespace qv {

// The share service's origin and the two link forms that follow it.
inline constexpr char kShareOrigin[] = "https://pan.baidu.com";
inline constexpr char kShortLinkPrefix[] = "https://pan.baidu.com/s/";
inline constexpr char kInitLinkPrefix[] = "https://pan.baidu.com/share/init?surl=";

// Finds the share identifier and extraction code in t ("a" + a normalised text) and
// hands them to the resolution run, or tells the user by message box and log line
// why not. Stores the fixed marker text in LastLinkMarker first, on every run.
void RecognizeShareLink(const Text& t);

// Outer spaces trimmed, then every space removed, "：" to ":", "密码" to "提取码".
[[nodiscard]] Text NormalizeTypedLink(std::string_view text);

// 编辑框1's content changed.
void OnLinkTextChanged();
// Left button pressed in 编辑框1: empties it, so a paste that follows stands alone.
void OnLinkBoxMouseDown(int x, int y, int keys);

}  // namespace qv
