// What a written page shows, as plain text with its links: the browser box's own
// view uses it where the system has no HTML engine. Portable, code page 936 in and
// out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace qv {

// A stretch of shown text; a link when href is not empty.
struct MarkupRun {
  Text text;
  Text href;
  bool operator==(const MarkupRun&) const = default;
};

// Reads markup as a document takes successive writes, and keeps what it shows:
// - whitespace runs become one space, none at the start or end of a line (kept
//   as written inside <pre>);
// - br, and the start and end of block elements (p, div, li, tr, h1-h6, table,
//   ul, ...), end the line, "\r\n", without making blank lines (br alone does);
// - table cells on one line are parted by a space;
// - entities are decoded (named ones of a small set, decimal and hex); one that is
//   unknown or malformed stays as written;
// - comments, doctypes, tags and the content of script, style, title and template
//   are dropped; an img shows its alt text;
// - the text inside <a href="..."> is a run carrying the href, entity-decoded and
//   trimmed; an a without href is plain text; a new a ends the one open;
// - a tag or comment still open at the end of a write is dropped, as at the end of
//   a document; "<" not followed by a letter, "/" or "!" is text.
// Cost is linear in the markup read.
//   Read("<p>a &amp; <a href='u'>b</a></p>")  ->  {"a & ", ""}, {"b", "u"}
class MarkupReader {
 public:
  void Read(std::string_view markup);
  [[nodiscard]] const std::vector<MarkupRun>& Runs() const { return runs_; }
  // Every run's text, joined.
  [[nodiscard]] Text ShownText() const;

 private:
  void Emit(std::string_view text, const Text& href);
  void EmitWord(std::string_view word);
  void Whitespace(char c);
  void EndLine(bool always);
  void Tag(std::string_view name, bool closing, std::string_view attributes);
  [[nodiscard]] std::size_t SkipRawText(std::string_view markup, std::size_t at);

  std::vector<MarkupRun> runs_;
  Text href_;                // the open link's
  Text spaceHref_;           // where the pending space was seen: in a link or not
  bool lineHasText_ = false;
  bool pendingSpace_ = false;
  int preDepth_ = 0;
  std::string rawEnd_;       // "</script" while inside one: its content is dropped
};

// The text of an entity's name or number, "&" and ";" left out, in code page 936;
// empty when it is none.                DecodeEntity("#x4E2D") == "中"
[[nodiscard]] Text DecodeEntity(std::string_view entity);

// Text with its entities decoded; unknown ones stay.
//                                       DecodeEntities("a&lt;b&zz;") == "a<b&zz;"
[[nodiscard]] Text DecodeEntities(std::string_view text);

}  // namespace qv
