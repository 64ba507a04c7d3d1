// Texts typed into the link box: what the log, the message boxes, the link box and the
// resolver see.

#include "e2e_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

using LinkBox = ProgramTest;

TEST_F(LinkBox, TypedLinksAreLoggedAndReachTheResolver) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  struct Row {
    std::string typed;
    std::string normalised;  // as logged after "已获取："
    std::string share;
    std::string code;
  };
  const Row rows[] = {
      {Utf8(u8"链接: ") + ShortLink("1AbC-dEf") + Utf8(u8" 提取码: wx12"),
       Utf8(u8"链接:") + ShortLink("1AbC-dEf") + Utf8(u8"提取码:wx12"), "1AbC-dEf", "wx12"},
      // No code: the URL ends with "&pwd=".
      {"  " + ShortLink("1NoCode-xyz") + "  ", ShortLink("1NoCode-xyz"), "1NoCode-xyz", ""},
      // The init form puts "1" before its identifier; "密码：" reads as "提取码:".
      {InitLink("Qw3-rt") + Utf8(u8" 密 码： zz98"), InitLink("Qw3-rt") + Utf8(u8"提取码:zz98"),
       "1Qw3-rt", "zz98"},
      // After "#" only exactly four letters or digits are a code.
      {ShortLink("1Hash_id") + "#ab12", ShortLink("1Hash_id") + "#ab12", "1Hash_id", "ab12"},
      {ShortLink("1Hash_six") + "#ab12cd", ShortLink("1Hash_six") + "#ab12cd", "1Hash_six", ""},
      // Capitals and plain http are links too.
      {"HTTP://PAN.BAIDU.COM/s/1HttpCaps", "HTTP://PAN.BAIDU.COM/s/1HttpCaps", "1HttpCaps", ""},
      // The reply's status is not looked at: a page served with 500 is still shown.
      {ShortLink("status500-e5"), ShortLink("status500-e5"), "status500-e5", ""},
  };
  std::size_t logged = 0;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.typed);
    auto typing = program.SetLinkText(row.typed);
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunStarted, 20_s, static_cast<int>(i + 1)));
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s, static_cast<int>(i + 1)));
    ASSERT_TRUE(typing.Wait(10_s)) << "the link box's change handling did not return";

    EXPECT_EQ(MessagesSince(logged),
              (std::vector<std::string>{texts::kTaken + row.normalised, texts::kRunStarted,
                                        texts::kRunSucceeded}));
    logged = program.LogMessages().size();
    EXPECT_EQ(program.ControlText(kId编辑框1), row.typed) << "a recognised link stays in the box";

    ASSERT_TRUE(resolver.WaitForRequests(i + 1, 5_s));
    const ResolverRequest request = resolver.Requests().at(i);
    EXPECT_EQ(request.requestLine, "GET /?share=" + row.share + "&pwd=" + row.code + " HTTP/1.1");
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("Referer"), ResolverUrl(row.share, row.code));
    EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  }
  EXPECT_EQ(resolver.Requests().size(), std::size(rows)) << "each ready page is fetched once";
  EXPECT_EQ(program.MirroredCodePage(), 936u) << "this tier runs in code page 936";

  // Entries stand one per line after an empty first line, each with its time stamp.
  const std::string log = program.LogText();
  EXPECT_TRUE(log.starts_with("\r\n[")) << log;
  for (const auto& entry : program.Log()) EXPECT_TRUE(IsLogStamp(entry.stamp)) << entry.stamp;
}

TEST_F(LinkBox, TextsWithoutARecognisableLinkDrawTheirMessage) {
  struct Row {
    std::string typed;
    std::string message;
    std::vector<std::string> logAfterTyped;  // after "已获取：" + the typed text
    bool emptiesLinkBox;
  };
  const Row rows[] = {
      // No share service at all: the box is emptied, which is itself a change.
      {Utf8(u8"这段文字里没有任何分享链接只有闲话"), texts::kM1, {texts::kL1, texts::kTaken}, true},
      // A host that only begins like the service's.
      {"https://pan.baidu.com.example.org/s/1Lookalike", texts::kM1, {texts::kL1, texts::kTaken}, true},
      // The service, but neither link form.
      {"https://pan.baidu.com/disk/home#list/path=%2F", texts::kM2, {texts::kL2}, false},
      // A short form whose rest is too short to be an identifier.
      {ShortLink("1ab"), texts::kM3, {texts::kL2}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    const std::size_t before = program.LogMessages().size();
    auto typing = program.SetLinkText(row.typed);

    const auto box = program.WaitForMessageBox(10_s);
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(box->text, row.message);
    EXPECT_EQ(box->buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(box->hasIcon);
    // The log line follows the box only once it is closed.
    EXPECT_EQ(MessagesSince(before), std::vector<std::string>{texts::kTaken + row.typed});
    ASSERT_TRUE(program.DismissMessageBox(*box));
    ASSERT_TRUE(typing.Wait(10_s));

    std::vector<std::string> expected{texts::kTaken + row.typed};
    expected.insert(expected.end(), row.logAfterTyped.begin(), row.logAfterTyped.end());
    EXPECT_EQ(MessagesSince(before), expected);
    EXPECT_EQ(program.ControlText(kId编辑框1), row.emptiesLinkBox ? "" : row.typed);
  }
  EXPECT_FALSE(program.WaitForMessageBox(0_ms)) << "a message box too many";
}

}  // namespace
}  // namespace qv::e2e
