// Reads share_texts.txt beside this file: share texts as people paste them, each with
// the shares a user expects, in order: identifier and code of every share link of the
// text (the file's head says how it is written).
// Texts come out in UTF-8, as they would be copied; used natively and under Wine.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qv::share_texts {

struct Share {
  std::string shareId;
  std::string code;  // empty for none
  bool operator==(const Share&) const = default;
};
// "IDENTIFIER CODE" in test messages.
inline std::ostream& operator<<(std::ostream& out, const Share& share) {
  return out << share.shareId << ' ' << (share.code.empty() ? "-" : share.code);
}

struct Entry {
  int line = 0;  // of the "==" line, for messages
  std::string text;
  std::vector<Share> shares;  // in the order the links stand; empty when the line is malformed
};

inline void AppendUtf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// "\u{XXXX}" and "\t" as what they stand for; anything else as it is.
inline std::string Unescape(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 3, "\\u{") == 0) {
      const std::size_t close = line.find('}', i);
      if (close != std::string::npos) {
        AppendUtf8(static_cast<std::uint32_t>(std::stoul(line.substr(i + 3, close - i - 3), nullptr, 16)), out);
        i = close;
        continue;
      }
    }
    if (line.compare(i, 2, "\\t") == 0) {
      out += '\t';
      ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

// Every entry of the file; empty when it cannot be read.
inline std::vector<Entry> Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<Entry> entries;
  std::vector<std::string> lines;
  const auto finish = [&] {
    if (entries.empty()) return;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + Unescape(lines[i]);
    entries.back().text = text;
    lines.clear();
  };
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("== ", 0) == 0) {
      finish();
      Entry entry;
      entry.line = number;
      std::istringstream fields(line.substr(3));
      std::vector<std::string> words;
      for (std::string word; fields >> word;) words.push_back(word);
      // Pairs only: an identifier without its code leaves the entry without shares,
      // which the readers report.
      for (std::size_t i = 0; words.size() % 2 == 0 && i < words.size(); i += 2) {
        entry.shares.push_back({words[i], words[i + 1] == "-" ? std::string() : words[i + 1]});
      }
      entries.push_back(entry);
    } else if (!entries.empty()) {
      lines.push_back(line);
    }
  }
  finish();
  return entries;
}

}  // namespace qv::share_texts
