#include "resolver_log.h"

#include <cstdio>
#include <cwctype>
#include <map>
#include <memory>
#include <variant>

#include "../unit/data/share_texts.h"  // for its AppendUtf8

namespace qv::e2e {
namespace {

// Just enough JSON for the resolver's log lines: objects, arrays, strings, numbers and
// literals; numbers and literals are kept as their text.
struct Json {
  std::variant<std::string, std::vector<Json>, std::map<std::string, Json>> value;

  [[nodiscard]] const std::string* String() const { return std::get_if<std::string>(&value); }
  [[nodiscard]] const std::vector<Json>* Array() const {
    return std::get_if<std::vector<Json>>(&value);
  }
  [[nodiscard]] const Json* Member(const std::string& name) const {
    const auto* object = std::get_if<std::map<std::string, Json>>(&value);
    if (!object) return nullptr;
    const auto found = object->find(name);
    return found == object->end() ? nullptr : &found->second;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<Json> Read() {
    auto value = Value();
    Blanks();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' ||
                                  text_[at_] == '\n')) {
      ++at_;
    }
  }

  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::optional<Json> Value() {
    Blanks();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      auto text = String();
      if (!text) return std::nullopt;
      return Json{*text};
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' &&
           text_[at_] != ' ') {
      ++at_;
    }
    if (at_ == start) return std::nullopt;
    return Json{std::string(text_.substr(start, at_ - start))};
  }

  std::optional<Json> Object() {
    std::map<std::string, Json> members;
    Take('{');
    if (Take('}')) return Json{std::move(members)};
    do {
      Blanks();
      auto name = String();
      if (!name || !Take(':')) return std::nullopt;
      auto value = Value();
      if (!value) return std::nullopt;
      members.emplace(std::move(*name), std::move(*value));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return Json{std::move(members)};
  }

  std::optional<Json> Array() {
    std::vector<Json> items;
    Take('[');
    if (Take(']')) return Json{std::move(items)};
    do {
      auto value = Value();
      if (!value) return std::nullopt;
      items.push_back(std::move(*value));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return Json{std::move(items)};
  }

  std::optional<unsigned> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
      else return std::nullopt;
    }
    return code;
  }

  std::optional<std::string> String() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    ++at_;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char escape = text_[at_++];
      switch (escape) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          auto code = Hex4();
          if (!code) return std::nullopt;
          // A surrogate pair spells one character above U+FFFF.
          if (*code >= 0xD800 && *code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            auto low = Hex4();
            if (!low) return std::nullopt;
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          }
          share_texts::AppendUtf8(*code, out);
          break;
        }
        default: out += escape; break;
      }
    }
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<unsigned char>(a[i])) !=
        std::towlower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> ResolverRequest::Header(std::string_view name) const {
  for (const auto& [headerName, value] : headers) {
    if (SameName(headerName, name)) return value;
  }
  return std::nullopt;
}

ResolverLog::ResolverLog(const std::string& path) {
  if (path.empty()) return;
  path_ = WindowsPath(path);
  skipped_ = Lines().size();
}

std::vector<std::string> ResolverLog::Lines() const {
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path_.c_str(), L"rb"), fclose);
  if (!file) return lines;
  std::string content;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, file.get())) > 0;) content.append(buffer, n);
  // A line still being written has no line break yet; it counts once complete.
  for (std::size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(content.substr(start, end - start));
  }
  return lines;
}

std::vector<ResolverRequest> ResolverLog::Requests() const {
  std::vector<ResolverRequest> requests;
  const auto lines = Lines();
  for (std::size_t i = skipped_; i < lines.size(); ++i) {
    const auto json = JsonReader(lines[i]).Read();
    if (!json) continue;
    ResolverRequest request;
    if (const auto* member = json->Member("requestline"); member && member->String()) {
      request.requestLine = *member->String();
    }
    if (const auto* member = json->Member("share"); member && member->String()) {
      request.share = *member->String();
    }
    if (const auto* member = json->Member("pwd"); member && member->String()) {
      request.pwd = *member->String();
    }
    if (const auto* member = json->Member("headers"); member && member->Array()) {
      for (const Json& pair : *member->Array()) {
        const auto* items = pair.Array();
        if (items && items->size() == 2 && (*items)[0].String() && (*items)[1].String()) {
          request.headers.emplace_back(*(*items)[0].String(), *(*items)[1].String());
        }
      }
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

bool ResolverLog::WaitForRequests(std::size_t count, Millis timeout) const {
  return WaitUntil([&] { return Requests().size() >= count; }, timeout, 100_ms);
}

}  // namespace qv::e2e
