// Deterministic sample texts for the benchmarks: lines as resolver pages and pasted
// share texts look, in code page 936 bytes, none holding a link of the share service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace qv::bench {

// Tags, quotes, links of other hosts, Chinese labels (some with letters as second
// bytes), full-width punctuation, "密码", spaces and line breaks: every pair of the
// clipboard normalisation finds work.
inline constexpr std::string_view kSampleFragments[] = {
    "<div class=\"item\">分享链接：https://pan.example.com/s/1AbCdEfGh 提取码：ab12</div>\r\n",
    "<a href=\"https://pan.example.com/share/init?surl=XyZ\">下载文件</a> 大小 123MB\r\n",
    "链接: https://pan.example.com/s/1QwErTy 密码: k9x2 --来自百度网盘超级会员的分享\r\n",
    "<p>这是一段说明文字，包含（全角括号）和“引号”。ＡＢＣ１２３</p>\n",
    "<span>\xB0\x41\xB0\x61 mixed 中文 and ASCII text, with commas, and spaces</span>\r\n",
};

// Exactly size bytes of whole fragments, padded with spaces, then the tail; the
// tail ends the text, so a search for it scans everything before.
inline std::string MakeSampleText(std::size_t size, std::string_view tail = {}) {
  std::string text;
  text.reserve(size);
  std::uint32_t state = 2463534242u;
  const std::size_t body = size - tail.size();
  while (true) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::string_view piece = kSampleFragments[state % std::size(kSampleFragments)];
    if (text.size() + piece.size() > body) break;
    text += piece;
  }
  text.append(body - text.size(), ' ');
  text += tail;
  return text;
}

}  // namespace qv::bench
