// Handlers run inside each other: message boxes and the resolution run's waits keep
// dispatching, so a copy, an edit or a tray click can start a whole handler there.
// Whatever nests, every handler runs to its end and the log keeps their order.
#include "hardening_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

using Reentrancy = ProgramTest;

// Waits until the run started as the count-th has its request behind it: the window
// answers again once the exchange is over.
::testing::AssertionResult InItsWait(const Program& program, int count) {
  if (!program.WaitForLogMessage(texts::kRunStarted, 20_s, count)) {
    return ::testing::AssertionFailure() << "run " << count << " did not start";
  }
  if (!program.Responds(20_s)) return ::testing::AssertionFailure() << "the window did not answer";
  return ::testing::AssertionSuccess();
}

TEST_F(Reentrancy, CopiesWhileAMessageBoxIsOpenRunToTheirEndInsideIt) {
  const std::string noLink = Utf8(u8"这段文字里没有任何分享链接只有闲话");
  const std::string link = ShortLink("1Box-nested") + Utf8(u8" 提取码: bx12");
  const std::string linkNormalised = ShortLink("1Box-nested") + Utf8(u8"提取码:bx12");
  // The service under "/s", but neither link form: a second box, inside the first.
  const std::string noForm = "https://pan.baidu.com/sharelist/all" + Utf8(u8" 全部 文件");
  const std::string noFormNormalised = "https://pan.baidu.com/sharelist/all" + Utf8(u8"全部文件");

  auto typing = program.SetLinkText(noLink);
  const auto outer = program.WaitForMessageBoxWith(texts::kM1, 10_s);
  ASSERT_TRUE(outer);
  // A whole run inside the box: logged and resolved; the clipboard stays as copied.
  ASSERT_TRUE(SetClipboardText(link));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s));
  EXPECT_EQ(GetClipboardText(), link);

  ASSERT_TRUE(SetClipboardText(noForm));
  const auto inner = program.WaitForMessageBoxWith(texts::kM2, 10_s);
  ASSERT_TRUE(inner);
  EXPECT_EQ(program.MessageBoxes().size(), 2u);
  EXPECT_TRUE(program.Responds(5_s)) << "two boxes open, and the window still answers";
  ASSERT_TRUE(program.DismissMessageBox(*inner));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kL2, 10_s));
  EXPECT_EQ(GetClipboardText(), noForm);
  EXPECT_FALSE(typing.Wait(0_ms)) << "the outer box is still open";

  ASSERT_TRUE(program.DismissMessageBox(*outer));
  ASSERT_TRUE(typing.Wait(10_s));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{texts::kTaken + noLink,
                                      texts::kTakenFromClipboard + linkNormalised,
                                      texts::kRunStarted, texts::kRunSucceeded,
                                      texts::kTakenFromClipboard + noFormNormalised, texts::kL2,
                                      texts::kL1,
                                      // The emptied link box is a change of its own.
                                      texts::kTaken}));
  EXPECT_TRUE(program.MessageBoxes().empty());
}

TEST_F(Reentrancy, LinkBoxEditsDuringAWaitRunBetweenTheWaitingLines) {
  ResolverLog resolver;
  const std::string outer = ShortLink("nostart-edit-outer") + "#ou12";
  const std::string inner = ShortLink("1Edit-inner") + "#in12";
  const std::string noForm = "https://pan.baidu.com/disk/home";

  auto typing = program.SetLinkText(outer);
  ASSERT_TRUE(InItsWait(program, 1));
  // A link typed over the outer one runs to its end inside the first wait.
  auto innerTyping = program.SetLinkText(inner);
  ASSERT_TRUE(innerTyping.Wait(20_s));
  // Between two attempts of the outer run: a text that draws a message box.
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunWaiting, 20_s));
  auto noFormTyping = program.SetLinkText(noForm);
  const auto box = program.WaitForMessageBoxWith(texts::kM2, 10_s);
  ASSERT_TRUE(box);
  // The outer run stands still while the box is open, however long.
  Sleep(4000);
  const auto whileOpen = program.LogMessages();
  EXPECT_EQ(std::count(whileOpen.begin(), whileOpen.end(), texts::kRunWaiting), 1);
  ASSERT_TRUE(program.DismissMessageBox(*box));
  ASSERT_TRUE(noFormTyping.Wait(10_s));
  ASSERT_TRUE(typing.Wait(30_s));

  const std::vector<std::string> expected{
      texts::kTaken + outer, texts::kRunStarted,   texts::kTaken + inner, texts::kRunStarted,
      texts::kRunSucceeded,  texts::kRunWaiting,   texts::kTaken + noForm, texts::kL2,
      texts::kRunWaiting,    texts::kRunWaiting,   texts::kRunWaiting,    texts::kRunWaiting};
  EXPECT_EQ(program.LogMessages(), expected);
  EXPECT_EQ(program.ControlText(kId编辑框1), noForm) << "the last edit stays in the box";
  if (resolver.Available()) {
    const auto requests = resolver.Requests();
    // The outer run asks again at each of its four later attempts.
    ASSERT_EQ(requests.size(), 2u + 4);
    EXPECT_EQ(requests[0].share, "nostart-edit-outer");
    EXPECT_EQ(requests[1].share, "1Edit-inner");
    for (std::size_t i = 2; i < requests.size(); ++i) EXPECT_EQ(requests[i].share, "nostart-edit-outer");
  }
}

TEST_F(Reentrancy, ThreeRunsNestedInEachOtherEndInsideOut) {
  ResolverLog resolver;
  // The middle run's page is of no use, so its five waiting lines tell the runs apart.
  const std::string first = ShortLink("1Nest-first") + Utf8(u8"提取码:ne01");
  const std::string second = ShortLink("nostart-nest-second") + Utf8(u8" 提取码: ne02");
  const std::string secondNormalised = ShortLink("nostart-nest-second") + Utf8(u8"提取码:ne02");
  const std::string third = ShortLink("1Nest-third") + Utf8(u8"提取码:ne03");

  auto typingFirst = program.SetLinkText(first);
  ASSERT_TRUE(InItsWait(program, 1));
  ASSERT_TRUE(SetClipboardText(second));  // the monitor starts the second run
  ASSERT_TRUE(InItsWait(program, 2));
  auto typingThird = program.SetLinkText(third);
  ASSERT_TRUE(typingThird.Wait(20_s));
  ASSERT_TRUE(typingFirst.Wait(40_s));

  std::vector<std::string> expected{texts::kTaken + first,
                                    texts::kRunStarted,
                                    texts::kTakenFromClipboard + secondNormalised,
                                    texts::kRunStarted,
                                    texts::kTaken + third,
                                    texts::kRunStarted,
                                    texts::kRunSucceeded};
  for (const auto& line : FiveWaitingLines()) expected.push_back(line);
  expected.push_back(texts::kRunSucceeded);
  EXPECT_EQ(program.LogMessages(), expected);
  EXPECT_EQ(GetClipboardText(), second);
  if (resolver.Available()) {
    const auto requests = resolver.Requests();
    // The middle run asks again at each of its four later attempts, after the third
    // run is over.
    ASSERT_EQ(requests.size(), 3u + 4);
    EXPECT_EQ(requests[0].share, "1Nest-first");
    EXPECT_EQ(requests[1].share, "nostart-nest-second");
    EXPECT_EQ(requests[2].share, "1Nest-third");
    for (std::size_t i = 3; i < requests.size(); ++i) EXPECT_EQ(requests[i].share, "nostart-nest-second");
  }
  EXPECT_TRUE(program.Responds(5_s));
}

TEST(ReentrantTrayClick, RightClickInsideARunEndsTheProgramWithExitCodeZero) {
  const std::string link = ShortLink("nostart-tray") + "#tr12";
  const std::string noLink = Utf8(u8"随便写点什么，不是链接");
  struct Moment {
    const char* name;
    std::function<void(Program&)> reach;  // after the link is typed
    std::vector<std::string> logBefore;   // the log before the click's line
  };
  const Moment moments[] = {
      {"in the wait before the first attempt",
       [](Program& p) { ASSERT_TRUE(InItsWait(p, 1)); },
       {texts::kTaken + link, texts::kRunStarted}},
      {"in a wait between attempts",
       [](Program& p) { ASSERT_TRUE(p.WaitForLogMessage(texts::kRunWaiting, 20_s, 2)); },
       {texts::kTaken + link, texts::kRunStarted, texts::kRunWaiting, texts::kRunWaiting}},
      {"with a message box open inside the wait",
       [&](Program& p) {
         ASSERT_TRUE(InItsWait(p, 1));
         auto typing = p.SetLinkText(noLink);
         ASSERT_TRUE(p.WaitForMessageBoxWith(texts::kM1, 10_s));
       },
       {texts::kTaken + link, texts::kRunStarted, texts::kTaken + noLink}},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    Program program;
    ASSERT_EQ(program.Start(), "");
    auto typing = program.SetLinkText(link);
    moment.reach(program);
    if (::testing::Test::HasFatalFailure()) return;
    program.PostTrayMouse(WM_RBUTTONUP);
    const auto exitCode = program.WaitForExit(15_s);
    ASSERT_TRUE(exitCode) << "the program runs on";
    EXPECT_EQ(*exitCode, 0u);
    auto expected = moment.logBefore;
    expected.push_back(texts::kEndedByUser);
    EXPECT_EQ(Messages(program.MirroredLog()), expected);
    EXPECT_TRUE(WaitUntil([&] { return !program.TrayTooltip(); }, 5_s)) << "the icon stays";
  }
}

}  // namespace
}  // namespace qv::e2e
