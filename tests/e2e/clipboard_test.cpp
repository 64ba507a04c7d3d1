// Share links copied anywhere while 选择框1 is ticked, and everything else that is
// copied. A viewer of the driver's own, registered before the program, tells when the
// program has had a clipboard change: the program passes each notification on.
#include "e2e_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_EQ(program.Start(), "");
  }
  void TearDown() override { EndFromTray(program); }

  // Copies the text and returns once the program's window has handled the change: the
  // notification has come down the chain, and a message sent afterwards is answered.
  // Only for texts whose handling shows no message box and runs no resolution.
  ::testing::AssertionResult CopyAndSettle(std::string_view text) {
    const long before = viewer.Notifications();
    if (!SetClipboardText(text)) return ::testing::AssertionFailure() << "cannot copy";
    if (!WaitUntil([&] { return viewer.Notifications() > before; }, 10_s)) {
      return ::testing::AssertionFailure() << "the change was not passed down the viewer chain";
    }
    if (!program.Responds(10_s)) return ::testing::AssertionFailure() << "the window did not answer";
    return ::testing::AssertionSuccess();
  }

  ClipboardViewer viewer;  // before the program, so it stands behind it in the chain
  Program program;
};

TEST_F(Clipboard, ShareTextsAreLoggedNormalisedRecognisedAndLeftAsCopied) {
  ResolverLog resolver;
  struct Row {
    std::string copied;
    std::string normalised;
    std::string share;
  };
  const Row rows[] = {
      // The help box's third line.
      {Utf8(u8"链接：") + HelpExampleLink() + Utf8(u8" 提取码：") + kHelpExampleCode,
       Utf8(u8"链接:") + HelpExampleLink() + Utf8(u8"提取码:") + kHelpExampleCode,
       kHelpExampleShareId},
      // Several lines lose their breaks; "密码" reads as "提取码".
      {Utf8(u8"分享给你\r\n链接: ") + ShortLink("1Multi-line") + Utf8(u8" \r\n密码: mm11\n"),
       Utf8(u8"分享给你链接:") + ShortLink("1Multi-line") + Utf8(u8"提取码:mm11"), "1Multi-line"},
      // The init form holds kShareOrigin + "/s" as well.
      {InitLink("Init-77") + "#qq77", InitLink("Init-77") + "#qq77", "1Init-77"},
  };
  int runs = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.copied);
    const std::size_t before = program.LogMessages().size();
    ASSERT_TRUE(SetClipboardText(row.copied));
    ++runs;
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s, runs));
    EXPECT_EQ(program.LogMessages().size() - before, 3u);
    const auto messages = program.LogMessages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(before),
                                       messages.end()),
              (std::vector<std::string>{texts::kTakenFromClipboard + row.normalised,
                                        texts::kRunStarted, texts::kRunSucceeded}));
    EXPECT_EQ(GetClipboardText(), row.copied);
    if (resolver.Available()) {
      ASSERT_TRUE(resolver.WaitForRequests(static_cast<std::size_t>(runs), 5_s));
      EXPECT_EQ(resolver.Requests().back().share, row.share);
    }
  }
}

TEST_F(Clipboard, TextsWithoutAShareLinkAreLeftAlone) {
  const std::string copied[] = {
      Utf8(u8"今天天气不错，适合下载"),
      "https://example.com/s/1NotTheService",
      // The service, but not under "/s".
      "https://pan.baidu.com/disk/home",
  };
  for (const auto& text : copied) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(CopyAndSettle(text));
    EXPECT_EQ(program.LogText(), "");
    EXPECT_EQ(GetClipboardText(), text);
  }
  EXPECT_FALSE(program.WaitForMessageBox(0_ms));
}

TEST_F(Clipboard, UntickedCheckBoxStopsTheMonitorAndTickingResumesIt) {
  const HWND checkBox = program.Control(kId选择框1);
  SendMessageW(checkBox, BM_CLICK, 0, 0);
  ASSERT_FALSE(program.Checked(kId选择框1));

  const std::string link = Utf8(u8"链接: ") + ShortLink("1Unticked") + Utf8(u8" 提取码: un11");
  ASSERT_TRUE(CopyAndSettle(link));
  EXPECT_EQ(program.LogText(), "");
  EXPECT_EQ(GetClipboardText(), link);

  SendMessageW(checkBox, BM_CLICK, 0, 0);
  ASSERT_TRUE(program.Checked(kId选择框1));
  ASSERT_TRUE(SetClipboardText(link));
  EXPECT_TRUE(program.WaitForLogMessage(
      texts::kTakenFromClipboard + Utf8(u8"链接:") + ShortLink("1Unticked") + Utf8(u8"提取码:un11"),
      10_s));
  EXPECT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s));
}

}  // namespace
}  // namespace qv::e2e
