// Inputs of 64 MiB: a clipboard text with a share link at its end, the same without
// one, and a resolver page with its fragment at the very end. Each is handled to its
// end, nothing the program keeps is cut short, and a normal link resolves afterwards.
#include "hardening_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

constexpr std::size_t kBig = 64u << 20;

// A clipboard text of at least kBig bytes in code page 936, in lines of Chinese and
// ASCII with everything the monitor's normalisation touches, and that text as the
// monitor normalises it.
struct BigCopy {
  std::string copied;      // UTF-8, as the driver copies it
  std::string normalised;  // UTF-8
  std::size_t ansiBytes = 0;  // the copied text's size in code page 936
};

BigCopy MakeBigCopy(std::string_view link, std::string_view linkNormalised) {
  // Line n: "第<n>行" "：" " 密码 no share here \r\n" or "\n"; in code page 936 each
  // Chinese character takes two bytes.
  const std::string lineStart = Utf8(u8"第");
  const std::string rowWord = Utf8(u8"行");
  const std::string colon = Utf8(u8"：");
  const std::string code = Utf8(u8"密码");
  const std::string codeNormalised = Utf8(u8"提取码");
  BigCopy big;
  big.copied.reserve(kBig + kBig / 2);
  big.normalised.reserve(kBig + kBig / 2);
  std::size_t& ansiBytes = big.ansiBytes;
  for (std::size_t n = 0; ansiBytes < kBig; ++n) {
    const std::string number = std::to_string(n);
    const std::string text = " no share here ";
    const std::string end = n % 2 == 0 ? "\r\n" : "\n";
    big.copied += lineStart + number + rowWord + colon + " " + code + text + end;
    big.normalised += lineStart + number + rowWord + ":" + codeNormalised + "nosharehere";
    ansiBytes += 2 + number.size() + 2 + 2 + 1 + 4 + text.size() + end.size();
  }
  big.copied += link;
  big.normalised += linkNormalised;
  return big;
}

class LargeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_EQ(program.Start(), "");
    const auto counts = program.Resources();
    ASSERT_TRUE(counts);
    startMemory = counts->privateBytes;
  }
  void TearDown() override { EndFromTray(program); }

  // The program is still of use: a normal link typed now resolves, logging its lines
  // after everything before.
  void ExpectANormalLinkResolves() {
    const std::string link = ShortLink("1After-large") + "#af12";
    const std::size_t before = program.LogMessages().size();
    const auto started = Now();
    auto typing = program.SetLinkText(link);
    ASSERT_TRUE(typing.Wait(300_s)) << "the link box's change handling did not return";
    ASSERT_TRUE(program.WaitForLog(
        [&](const std::vector<std::string>& messages) {
          return messages.size() >= before + 3 && messages.back() == texts::kRunSucceeded;
        },
        300_s))
        << "the job did not end";
    Figure("a normal link afterwards took %llu ms", Now() - started);
    const auto messages = program.LogMessages();
    ASSERT_GE(messages.size(), before);
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(before),
                                       messages.end()),
              RunMessages(link, {texts::kRunSucceeded}));
  }

  void PrintMemory(const char* when) {
    if (const auto counts = program.Resources()) {
      Figure("%s: private %zu MiB (%zu MiB at start)", when, counts->privateBytes >> 20,
             startMemory >> 20);
    }
  }

  ClipboardViewer viewer;  // before the program, so it stands behind it in the chain
  Program program;
  std::size_t startMemory = 0;
};

TEST_F(LargeInput, ClipboardTextWithoutALinkIsLeftAloneWhole) {
  const BigCopy big = MakeBigCopy("", "");
  const auto started = Now();
  ASSERT_TRUE(CopyAndSettle(program, viewer, big.copied, 300_s));
  Figure("a %zu MiB copy without a link was examined in %llu ms", big.ansiBytes >> 20,
         Now() - started);
  EXPECT_EQ(program.LogLength(), 0u) << "nothing to log";
  const auto clipboard = GetClipboardText();
  ASSERT_TRUE(clipboard);
  EXPECT_TRUE(SameText(*clipboard, big.copied)) << "the clipboard stays as it was";
  PrintMemory("after the copy");
  // The system keeps the last clipboard data it handed out; once that is small
  // again, the examination has nothing left.
  ASSERT_TRUE(CopyAndSettle(program, viewer, "a small text"));
  const auto counts = program.Resources();
  ASSERT_TRUE(counts);
  PrintMemory("after a small copy");
  EXPECT_LE(counts->privateBytes, startMemory + (32u << 20));
  ExpectANormalLinkResolves();
}

TEST_F(LargeInput, ClipboardTextWithALinkIsLoggedAndResolvedAndLeftAsCopied) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  const BigCopy big = MakeBigCopy(Utf8(u8"链接: ") + ShortLink("1Big-clip") + Utf8(u8" 提取码: bg12"),
                                  Utf8(u8"链接:") + ShortLink("1Big-clip") + Utf8(u8"提取码:bg12"));
  const long notifications = viewer.Notifications();
  const auto started = Now();
  ASSERT_TRUE(SetClipboardText(big.copied));
  // The copy alone reaches the viewer: the program writes nothing.
  ASSERT_TRUE(
      WaitUntil([&] { return viewer.Notifications() >= notifications + 1; }, 600_s, 100_ms));
  ASSERT_TRUE(resolver.WaitForRequests(1, 600_s));
  // The job's last line may come as soon as its request is answered. Reading 64 MiB of
  // log at every look would take long, so its length is watched: the three entries'
  // texts and at least "\r\n[]->" each, which two entries with the longest stamps
  // never reach.
  const std::size_t allThree = Wide(texts::kTakenFromClipboard + big.normalised).size() +
                               Wide(texts::kRunStarted).size() + Wide(texts::kRunSucceeded).size() +
                               3 * Wide("\r\n[]->").size();
  ASSERT_TRUE(WaitUntil([&] { return program.LogLength(300_s).value_or(0) >= allThree; }, 300_s,
                        200_ms));
  Figure("a %zu MiB copy with a link was logged and resolved in %llu ms", big.ansiBytes >> 20,
         Now() - started);
  PrintMemory("after the copy");
  EXPECT_EQ(viewer.Notifications(), notifications + 1) << "the program wrote the clipboard";

  const auto clipboard = GetClipboardText();
  ASSERT_TRUE(clipboard);
  EXPECT_TRUE(SameText(*clipboard, big.copied)) << "the clipboard stays as copied";

  const auto length = program.LogLength(300_s);
  ASSERT_TRUE(length);
  Figure("the log box holds %zu characters", *length);
  EXPECT_GT(*length, big.normalised.size() / 2) << "the entry is in the box";
  const auto log = program.TextOf(program.Control(kId编辑框3), 300_s);
  ASSERT_TRUE(log) << "the log box cannot be read";
  EXPECT_EQ(Wide(*log).size(), *length);
  const auto messages = Messages(ParseLog(*log));
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(SameText(messages[0], texts::kTakenFromClipboard + big.normalised))
      << "the log holds the whole text";
  EXPECT_EQ(messages[1], texts::kRunStarted);
  EXPECT_EQ(messages[2], texts::kRunSucceeded);
  const auto requests = resolver.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].share, "1Big-clip");
  EXPECT_EQ(requests[0].pwd, "bg12");
  ExpectANormalLinkResolves();
}

TEST_F(LargeInput, ReplyOf64MiBIsReadToItsEndAndLetGo) {
  const std::string link = ShortLink("bigend64m-reply") + "#rp12";
  const auto started = Now();
  auto typing = program.SetLinkText(link);
  ASSERT_TRUE(typing.Wait(300_s)) << "the link box's change handling did not return";
  ASSERT_TRUE(program.WaitForLog(
      [](const std::vector<std::string>& messages) {
        return !messages.empty() &&
               (messages.back() == texts::kRunSucceeded || messages.back() == texts::kJobGaveUp);
      },
      300_s))
      << "the job did not end";
  Figure("a job on a 64 MiB page took %llu ms", Now() - started);
  // The fragment comes after 64 MiB of page: shown only if all of it was read.
  EXPECT_EQ(program.LogMessages(), RunMessages(link, {texts::kRunSucceeded}));
  EXPECT_TRUE(program.Responds(10_s));
  const auto counts = program.Resources();
  ASSERT_TRUE(counts);
  PrintMemory("after the run");
  // The page, its text and its conversion come to some 300 MiB; the run gives it back.
  EXPECT_LE(counts->privateBytes, startMemory + (32u << 20));
  ExpectANormalLinkResolves();
}

}  // namespace
}  // namespace qv::e2e
