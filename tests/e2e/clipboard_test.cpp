// Share links copied anywhere while 选择框1 is ticked, and everything else that is
// copied. The program listens to the clipboard; a viewer of the driver's own in the
// old chain hears of every change beside it, whatever the program does.
#include <algorithm>

#include "e2e_support.h"
#include "hardening_support.h"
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

  // Copies the text and returns once the program's examination of it has run.
  // Only for texts whose handling shows no message box and runs no resolution.
  ::testing::AssertionResult CopyAndSettle(std::string_view text) {
    return e2e::CopyAndSettle(program, viewer, text);
  }

  ClipboardViewer viewer;
  Program program;
};

TEST_F(Clipboard, ShareTextsAreLoggedNormalisedRecognisedAndLeftAsCopied) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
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
    ASSERT_TRUE(resolver.WaitForRequests(static_cast<std::size_t>(runs), 5_s));
    EXPECT_EQ(resolver.Requests().back().share, row.share);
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

// Another program's copy, on a thread of its own: it changes the clipboard and at once
// opens it again, and keeps it open until told to let go.
class HeldCopy {
 public:
  explicit HeldCopy(std::string text) : text_(std::move(text)) {
    thread_ = CreateThread(nullptr, 0, &HeldCopy::Run, this, 0, nullptr);
  }
  ~HeldCopy() { LetGo(); }
  // True when the copy was made and held.
  bool LetGo() {
    if (!thread_) return false;
    SetEvent(letGo_);
    WaitForSingleObject(thread_, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread_, &code);
    CloseHandle(thread_);
    CloseHandle(letGo_);
    thread_ = nullptr;
    return code == 0;
  }

 private:
  static DWORD WINAPI Run(void* parameter) {
    auto* self = static_cast<HeldCopy*>(parameter);
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5_s, 1_ms)) return 1;
    bool stored = false;
    if (EmptyClipboard()) {
      if (HGLOBAL memory = GlobalUnicodeText(Wide(self->text_))) {
        stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!stored) GlobalFree(memory);
      }
    }
    CloseClipboard();
    // Before the program's timer lets it read.
    const bool reopened = OpenClipboard(nullptr) != FALSE;
    WaitForSingleObject(self->letGo_, INFINITE);
    if (reopened) CloseClipboard();
    return stored && reopened ? 0 : 1;
  }

  std::string text_;
  HANDLE letGo_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread_ = nullptr;
};

// Another program keeps the clipboard open right after its change, as clipboard
// managers do to read it. The program tries again on its timers until it lets go.
TEST_F(Clipboard, ALinkCopiedWhileAnotherProgramHoldsTheClipboardIsNotLost) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  // The hold has to come before the program's first read, which follows the change
  // on a timer: a copy whose first read came first is tried again with another link.
  bool held = false;
  for (int attempt = 0; attempt < 5 && !held; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::string id = "1HeldOpen-" + std::to_string(attempt);
    const std::string link = ShortLink(id) + "#ho42";
    const long updates = program.ClipboardUpdates();
    const long fires = program.TimerFires();
    HeldCopy holder(link);
    const std::string taken = texts::kTakenFromClipboard + link;
    const auto logged = [&] {
      const auto messages = program.LogMessages();
      return std::find(messages.begin(), messages.end(), taken) != messages.end();
    };
    // Held until the program has read in vain and tried again, or read it already.
    const bool waited = WaitUntil(
        [&] {
          return (program.ClipboardUpdates() > updates && program.TimerFires() >= fires + 2) ||
                 logged();
        },
        10_s, 1_ms);
    held = waited && !logged();
    ASSERT_TRUE(holder.LetGo()) << "cannot copy and hold the clipboard";
    ASSERT_TRUE(waited) << "the program neither read nor retried";
    ASSERT_TRUE(program.WaitForLogMessage(taken, 10_s)) << "the link was lost";
    ASSERT_TRUE(resolver.WaitForRequests(static_cast<std::size_t>(attempt) + 1, 10_s));
    EXPECT_EQ(resolver.Requests().back().share, id);
    EXPECT_EQ(resolver.Requests().back().pwd, "ho42");
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s, attempt + 1));
  }
  EXPECT_TRUE(held) << "the hold never came before the program's first read";
  const auto messages = program.LogMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       Utf8(u8"剪贴板正被其他程序占用，没能读取复制的内容……")),
            0);
}

}  // namespace
}  // namespace qv::e2e
