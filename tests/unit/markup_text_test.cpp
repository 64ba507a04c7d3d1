#include "platform/markup_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Links = std::vector<std::pair<Text, Text>>;  // link text, href

Links LinksOf(const MarkupReader& reader) {
  Links links;
  for (const MarkupRun& run : reader.Runs()) {
    if (!run.href.empty()) links.emplace_back(run.text, run.href);
  }
  return links;
}

struct Row {
  const char* markup;
  const char* shown;
  Links links;
};

void ExpectShown(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    MarkupReader reader;
    reader.Read(row.markup);
    EXPECT_EQ(reader.ShownText(), row.shown) << row.markup;
    EXPECT_EQ(LinksOf(reader), row.links) << row.markup;
  }
}

TEST(MarkupReader, ShowsTextLinesAndLinks) {
  ExpectShown({
      {"", "", {}},
      {"纯文本", "纯文本", {}},
      // Whitespace runs collapse; none at either end of a line.
      {"  a \r\n\t b  ", "a b", {}},
      {"<p>第一段</p><p>第二段</p>", "第一段\r\n第二段\r\n", {}},
      {"一<br>二<br/>三<BR />", "一\r\n二\r\n三\r\n", {}},
      // br makes the blank lines that block ends never do.
      {"<div><div><p>x</p></div></div><br><br>y", "x\r\n\r\n\r\ny", {}},
      {"<ul><li>甲</li><li>乙</li></ul>", "甲\r\n乙\r\n", {}},
      {"<h1>标题</h1>正文", "标题\r\n正文", {}},
      {"<table><tr><td>a.zip</td><td>12 KB</td></tr><tr><th>b</th><td>3</td></tr></table>",
       "a.zip 12 KB\r\nb 3\r\n",
       {}},
      {"<pre>a  b\n  c</pre>d", "a  b\r\n  c\r\nd", {}},
      // Unknown inline tags and their attributes vanish, their text stays.
      {"<span class=\"x\">甲</span><b>乙</b><font color=red>丙</font>", "甲乙丙", {}},
      {"<img src=\"i.png\" alt=\"图 &amp; 文\">", "图 & 文", {}},
      {"<a href=\"http://127.0.0.1:8737/files/a.zip\">下载</a>",
       "下载",
       {{"下载", "http://127.0.0.1:8737/files/a.zip"}}},
      // Quoted values may hold ">" and the other quote; entities in them decode.
      {"<a title='1 > 0' href=\"/d?a=1&amp;b='2'\">x</a>", "x", {{"x", "/d?a=1&b='2'"}}},
      {"<a href='u'>单</a><A HREF=v>无引号</A>", "单无引号", {{"单", "u"}, {"无引号", "v"}}},
      {"<a href=\"  http://h/x\n  \">t</a>", "t", {{"t", "http://h/x"}}},
      // The space before a link is the text's, the one inside it the link's.
      {"取 <a href=u>文 件</a> 吧", "取 文 件 吧", {{"文 件", "u"}}},
      {"<a name=\"top\">锚</a>", "锚", {}},
      // A new a ends the one open; a link spans lines.
      {"<a href=a>1<a href=b>2</a>3", "123", {{"1", "a"}, {"2", "b"}}},
      {"<a href=a>1<br>2</a>", "1\r\n2", {{"1\r\n2", "a"}}},
  });
}

TEST(MarkupReader, DropsWhatADocumentDoesNotShow) {
  ExpectShown({
      {"a<!-- 注释 <b>x</b> -->b", "ab", {}},
      {"<!DOCTYPE html><html><head><title>题</title><style>p{color:red}</style></head>"
       "<body>正文</body></html>",
       "正文",
       {}},
      {"前<script>document.write('<p>x</p>');</script>后", "前后", {}},
      {"<SCRIPT type=\"text/javascript\">if (a</b) {}</ScRiPt >后", "后", {}},
      // "</scripts" does not end a script.
      {"<script>x</scripts>y</script>z", "z", {}},
      {"<?xml version=\"1.0\"?>x", "x", {}},
  });
}

TEST(MarkupReader, DecodesEntities) {
  ExpectShown({
      {"&lt;a&gt; &amp; &quot;q&quot; &apos;", "<a> & \"q\" '", {}},
      {"&#20013;&#x6587;&#X6587;", "中文文", {}},
      {"a&nbsp;&nbsp;b", "a  b", {}},
      // Unknown, malformed or unterminated: stays as written.
      {"&zzz; &#; &#x; &#12a; & &amp", "&zzz; &#; &#x; &#12a; & &amp", {}},
      // Beyond the last code point and zero give the replacement, which 936 lacks.
      {"&#0;&#99999999999999999999;", "??", {}},
      {"&mdash;&hellip;&times;", "\xA1\xAA\xA1\xAD\xA1\xC1", {}},
  });
  EXPECT_EQ(DecodeEntity("#x4E2D"), "中");
  EXPECT_EQ(DecodeEntity("amp"), "&");
  EXPECT_EQ(DecodeEntity("AMP"), "");
  EXPECT_EQ(DecodeEntities("a&lt;b&zz;"), "a<b&zz;");
}

TEST(MarkupReader, HostileMarkupEndsCleanly) {
  ExpectShown({
      // Still open at the end of the write: dropped, as at the end of a document.
      {"a<p class=\"x", "a", {}},
      {"a<a href='u", "a", {}},
      {"a<!-- never closed <p>b</p>", "a", {}},
      {"a<script>b", "a", {}},
      {"a<", "a<", {}},
      // "<" before no letter is text; "</" before none starts a bogus comment.
      {"1 < 2 <3 <> <=", "1 < 2 <3 <> <=", {}},
      {"a</ b>c</>d", "acd", {}},
      {"<<b>>", "<>", {}},
      // Unclosed and wrongly nested elements.
      {"<p><b><i>x</p></i></b>y<li>z", "x\r\ny\r\nz", {}},
      {"<a href=\"u\">开着", "开着", {{"开着", "u"}}},
      {"<a href>空</a><a href=\"\">空</a>", "空空", {}},
      // A double-byte character whose second byte is an ASCII letter.
      {"<p>\xB0\x41</p>", "\xB0\x41\r\n", {}},
  });
}

TEST(MarkupReader, SuccessiveWritesAddToOneDocument) {
  MarkupReader reader;
  const char* writes[] = {
      "服务器尚未加载完毕，敬请等待……\r\n",
      "服务器尚未加载完毕，敬请等待……\r\n",
      "<p>文件列表</p><a href=\"http://h/f\">",
      "a.zip</a> <script>x",
      "</script>完",
  };
  for (const char* write : writes) reader.Read(write);
  EXPECT_EQ(reader.ShownText(),
            "服务器尚未加载完毕，敬请等待…… 服务器尚未加载完毕，敬请等待……\r\n"
            "文件列表\r\na.zip 完");
  EXPECT_EQ(LinksOf(reader), (Links{{"a.zip", "http://h/f"}}));
}

// Quadratic work on these would not end within the test's time.
TEST(MarkupReader, HugeHostileInputsAreReadInOnePass) {
  constexpr std::size_t kCopies = 1 << 20;
  struct Huge {
    std::string piece;
    std::string tail;
    std::size_t shownBytes;
  };
  const Huge inputs[] = {
      {"<", "", kCopies},                     // plain "<" text, each its own word
      {"&", "", kCopies},
      {"<a href=x>", "y", 1},                 // links opened again and again
      {"<p a=\"", "", 0},                     // one quote never closed
      {"<!--", "", 0},
      {"<script><", "", 0},
      {"&#x", "", 3 * kCopies},               // no ";" within reach of any "&"
  };
  for (const Huge& huge : inputs) {
    std::string markup;
    markup.reserve(huge.piece.size() * kCopies + huge.tail.size());
    for (std::size_t i = 0; i < kCopies; ++i) markup += huge.piece;
    markup += huge.tail;
    MarkupReader reader;
    reader.Read(markup);
    EXPECT_EQ(reader.ShownText().size(), huge.shownBytes) << huge.piece;
  }
}

}  // namespace
}  // namespace qv
