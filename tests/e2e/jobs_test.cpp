// Each link a job: the window answers whatever the resolver does, jobs run side by
// side and never inside each other's waits, and the box shows one block a job.
#include "hardening_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

// Requests that reached the resolver for one share.
long RequestsFor(const ResolverLog& resolver, const std::string& share) {
  const auto requests = resolver.Requests();
  return std::count_if(requests.begin(), requests.end(),
                       [&](const ResolverRequest& r) { return r.share == share; });
}

// Waits until the resolver has seen a request for the share.
bool RequestArrives(const ResolverLog& resolver, const std::string& share, Millis timeout) {
  return WaitUntil([&] { return RequestsFor(resolver, share) > 0; }, timeout);
}

// Probes the window every 100 ms until the condition holds: how many round trips
// came back within a second, and how many did not.
struct Probes {
  int answered = 0;
  int unanswered = 0;
};
Probes ProbeWhile(const Program& program, const std::function<bool()>& over, Millis timeout) {
  Probes probes;
  const auto deadline = Now() + timeout.value;
  while (!over() && Now() < deadline) {
    (program.Responds(1_s) ? probes.answered : probes.unanswered) += 1;
    Sleep(100);
  }
  return probes;
}

bool Logged(const Program& program, const std::string& message) {
  const auto mirrored = Messages(program.MirroredLog());
  return std::find(mirrored.begin(), mirrored.end(), message) != mirrored.end();
}

using Jobs = ProgramTest;

TEST_F(Jobs, APageThatHoldsTheFragmentIsShownAsItArrives) {
  ResolverLog resolver;
  const std::string typed = ShortLink("1Fast-page") + "#fp12";
  auto typing = program.SetLinkText(typed);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
  const auto entries = program.Log();
  ASSERT_EQ(Messages(entries), RunMessages(typed, {texts::kRunSucceeded}));
  // No wait between the page and the box: within the stamps' one-second resolution.
  EXPECT_LE(SecondsBetween(entries[1], entries[2]), 1);
  EXPECT_EQ(RequestsFor(resolver, "1Fast-page"), 1);
}

TEST(JobsSideBySide, UselessPagesGiveFiveWaitingLinesThenTheJobStops) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  const std::string shares[] = {
      "nostart-a1",  // a page without the start marker
      "noend-b2",    // the start marker without "<script src" after it
      "drop-c3",     // the connection closed without an answer
      "empty-d4",    // an empty reply
  };
  std::vector<std::unique_ptr<WatchedRun>> runs;
  for (const auto& share : shares) {
    runs.push_back(std::make_unique<WatchedRun>(ShortLink(share) + "#ab12", FiveWaitingLinesAndTheStop()));
    ASSERT_EQ(runs.back()->program.Start(), "") << share;
  }
  for (auto& run : runs) run->Begin();
  ProbeUntilOver(runs, 90_s);

  const std::string waiting = Utf8(u8"服务器尚未加载完毕，敬请等待……");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    WatchedRun& run = *runs[i];
    SCOPED_TRACE(shares[i]);
    ASSERT_TRUE(run.Over()) << "the job did not end";
    EXPECT_EQ(run.unanswered, 0) << "the window stopped answering";
    EXPECT_GE(run.answered, 10);
    const auto entries = run.program.Log();
    EXPECT_EQ(Messages(entries), RunMessages(run.typed, run.expected));
    // Each later request waits its 3 s: the stamps of the waiting lines show it.
    for (std::size_t line = 3; line + 1 < entries.size(); ++line) {
      EXPECT_GE(SecondsBetween(entries[line - 1], entries[line]), 2) << entries[line].stamp;
    }
    // The block of the job says why it stopped, and no longer that it waits.
    const std::string shown = run.program.ResultText();
    EXPECT_NE(shown.find(texts::kJobGaveUp), std::string::npos) << shown;
    EXPECT_EQ(shown.find(waiting), std::string::npos) << shown;
    EXPECT_EQ(RequestsFor(resolver, shares[i]), 5) << "the page is asked for at each attempt";
    EXPECT_FALSE(run.program.WaitForMessageBox(0_ms)) << "a job shows no message box";
    EndFromTray(run.program);
  }
}

TEST_F(Jobs, ASlowResolverLeavesTheWindowAnsweringAndClosable) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  auto typing = program.SetLinkText(ShortLink("slow10-answer") + "#sl12");
  ASSERT_TRUE(RequestArrives(resolver, "slow10-answer", 20_s));
  EXPECT_TRUE(program.Responds(2_s)) << "the window waits on the network";
  // The user closes the window while the resolver thinks: it goes to the tray now.
  PostMessageW(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.WaitVisible(false, 10_s));
  // Hiding is a round trip to the X server under Wine, which the window makes at once
  // but may take two seconds; what is measured starts after it.
  EXPECT_TRUE(program.Responds(10_s));
  EXPECT_FALSE(Logged(program, texts::kRunSucceeded)) << "the resolver answered too soon";
  const Probes probes =
      ProbeWhile(program, [&] { return Logged(program, texts::kRunSucceeded); }, 40_s);
  ASSERT_TRUE(Logged(program, texts::kRunSucceeded));
  EXPECT_EQ(probes.unanswered, 0);
  EXPECT_GE(probes.answered, 5) << "the answer came too soon to show anything";
}

TEST_F(Jobs, ASilentResolverEndsTheJobWithinAMinute) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  const std::string typed = ShortLink("silent-never") + "#sn12";
  auto typing = program.SetLinkText(typed);
  ASSERT_TRUE(RequestArrives(resolver, "silent-never", 20_s));
  const auto over = [&] {
    return Logged(program, texts::kJobTooLong) || Logged(program, texts::kJobGaveUp);
  };
  const Probes probes = ProbeWhile(program, over, 90_s);
  ASSERT_TRUE(over()) << "the job did not end";
  EXPECT_EQ(probes.unanswered, 0);
  const auto entries = program.Log();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[1].message, texts::kRunStarted);
  EXPECT_LE(SecondsBetween(entries[1], entries.back()), 60);
  // Each request ran into its time-out before the next.
  for (std::size_t i = 2; i + 1 < entries.size(); ++i) EXPECT_EQ(entries[i].message, texts::kRunWaiting);
}

TEST(JobsExit, EndingFromTheTrayIsImmediateWhateverJobsRun) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  Program program;
  ASSERT_EQ(program.Start(), "");
  const std::string shares[] = {"silent-exit-1", "silent-exit-2", "nostart-exit-3"};
  std::vector<std::string> expected;
  for (const auto& share : shares) {
    const std::string link = ShortLink(share) + "#ex12";
    ASSERT_TRUE(SetClipboardText(link));
    ASSERT_TRUE(RequestArrives(resolver, share, 20_s)) << share;
  }
  // One more, with a message box open over everything.
  auto typing = program.SetLinkText(Utf8(u8"随便写点什么，不是链接"));
  ASSERT_TRUE(program.WaitForMessageBoxWith(texts::kM1, 10_s));

  program.PostTrayMouse(WM_RBUTTONUP);
  const auto exitCode = program.WaitForExit(5_s);
  ASSERT_TRUE(exitCode) << "the program waits for its jobs";
  EXPECT_EQ(*exitCode, 0u);
  const auto mirrored = Messages(program.MirroredLog());
  ASSERT_FALSE(mirrored.empty());
  EXPECT_EQ(mirrored.back(), texts::kEndedByUser);
  EXPECT_TRUE(WaitUntil([&] { return !program.TrayTooltip(); }, 5_s)) << "the icon stays";
}

TEST_F(Jobs, ALinkCaughtWhileAnotherRunsGetsAJobOfItsOwnAndNeitherWaitsForTheOther) {
  ResolverLog resolver;
  const std::string slow = ShortLink("slow10-first") + Utf8(u8"提取码:sf01");
  const std::string fast = ShortLink("1Fast-second") + Utf8(u8"提取码:fs02");
  ASSERT_TRUE(SetClipboardText(slow));
  ASSERT_TRUE(RequestArrives(resolver, "slow10-first", 20_s));
  auto typing = program.SetLinkText(fast);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s));
  // The second is shown while the first still waits for its answer.
  EXPECT_FALSE(Logged(program, texts::kRunWaiting));
  std::string shown = program.ResultText();
  EXPECT_LT(shown.find("1Fast-second"), shown.find("slow10-first")) << "the newest block on top";
  EXPECT_NE(shown.find(Utf8(u8"服务器尚未加载完毕，敬请等待……")), std::string::npos) << shown;

  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 40_s, 2));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{texts::kTakenFromClipboard + slow, texts::kRunStarted,
                                      texts::kTaken + fast, texts::kRunStarted,
                                      texts::kRunSucceeded, texts::kRunSucceeded}));
  shown = program.ResultText();
  EXPECT_EQ(shown.find(Utf8(u8"服务器尚未加载完毕，敬请等待……")), std::string::npos) << shown;
  // Each block is headed by its share and code.
  EXPECT_NE(shown.find(Utf8(u8"分享 1Fast-second　提取码 fs02")), std::string::npos) << shown;
  EXPECT_NE(shown.find(Utf8(u8"分享 slow10-first　提取码 sf01")), std::string::npos) << shown;
}

TEST_F(Jobs, FourRunAtOnceAndTheFifthWaitsItsTurn) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  for (int i = 1; i <= 5; ++i) {
    const std::string share = "silent-four-" + std::to_string(i);
    ASSERT_TRUE(SetClipboardText(ShortLink(share) + "#fo12"));
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunStarted, 10_s, i)) << share;
    if (i <= 4) {
      ASSERT_TRUE(RequestArrives(resolver, share, 20_s)) << share;
    }
  }
  // The four silent requests hold their places until their time-outs (10 s): the
  // fifth is not asked for meanwhile, then is once a place is free.
  Sleep(3000);
  EXPECT_EQ(RequestsFor(resolver, "silent-four-5"), 0);
  EXPECT_EQ(resolver.Requests().size(), 4u);
  EXPECT_TRUE(program.Responds(2_s));
}

TEST_F(Jobs, ALinkWhoseJobStillRunsIsNotStartedTwice) {
  ResolverLog resolver;
  const std::string link = ShortLink("slow10-twice") + "#tw12";
  ASSERT_TRUE(SetClipboardText(link));
  ASSERT_TRUE(RequestArrives(resolver, "slow10-twice", 20_s));
  ASSERT_TRUE(SetClipboardText(Utf8(u8"别的文字")));
  ASSERT_TRUE(SetClipboardText(link));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kJobAlreadyRunning, 10_s));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 40_s));
  EXPECT_EQ(RequestsFor(resolver, "slow10-twice"), 1);
  // However often the system tells of the second copy, it starts nothing.
  const auto messages = program.LogMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), texts::kRunStarted), 1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), texts::kRunSucceeded), 1);
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 4),
            (std::vector<std::string>{texts::kTakenFromClipboard + link, texts::kRunStarted,
                                      texts::kTakenFromClipboard + link,
                                      texts::kJobAlreadyRunning}));
}

TEST_F(Jobs, AJobGoesOnWhileAMessageBoxIsOpen) {
  const std::string noLink = Utf8(u8"这段文字里没有任何分享链接只有闲话");
  const std::string link = ShortLink("delay2-box") + Utf8(u8" 提取码: bx12");
  const std::string linkNormalised = ShortLink("delay2-box") + Utf8(u8"提取码:bx12");
  ASSERT_TRUE(SetClipboardText(link));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunStarted, 10_s));
  auto typing = program.SetLinkText(noLink);
  const auto box = program.WaitForMessageBoxWith(texts::kM1, 10_s);
  ASSERT_TRUE(box);
  // The page comes and is shown with the box still open.
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s));
  EXPECT_EQ(program.MessageBoxes().size(), 1u);
  EXPECT_NE(program.ResultText().find("delay2-box"), std::string::npos);
  ASSERT_TRUE(program.DismissMessageBox(*box));
  ASSERT_TRUE(typing.Wait(10_s));
  const auto messages = program.LogMessages();
  ASSERT_GE(messages.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 5),
            (std::vector<std::string>{texts::kTakenFromClipboard + linkNormalised,
                                      texts::kRunStarted, texts::kTaken + noLink,
                                      texts::kRunSucceeded, texts::kL1}));
  EXPECT_EQ(GetClipboardText(), link);
}

using ResultView = ProgramTest;

TEST_F(ResultView, TheFileListShowsInTheBoxWithItsLinks) {
  const std::string typed = ShortLink("1Files-view") + Utf8(u8"提取码:fv12");
  EXPECT_EQ(program.ResultView(), nullptr) << "nothing written yet";
  auto typing = program.SetLinkText(typed);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
  ASSERT_TRUE(typing.Wait(10_s));
  ASSERT_NE(program.ResultView(), nullptr);

  // Where the box stands and as large: it fills the browser box.
  RECT view, box;
  GetWindowRect(program.ResultView(), &view);
  GetWindowRect(program.Control(kId超文本浏览框1), &box);
  EXPECT_TRUE(EqualRect(&view, &box));
  EXPECT_TRUE(IsWindowVisible(program.ResultView()));

  const auto entries = program.Log();
  ASSERT_GE(entries.size(), 2u);
  const std::string files = Env("QV_RESOLVER_BASE") + "/files/";
  const auto download = [](const std::string& url) {
    return "<a href=\"" + url + Utf8(u8"\">点我下载</a>\r\n");
  };
  EXPECT_EQ(program.ResultText(),
            Utf8(u8"分享 1Files-view　提取码 fv12　") + entries[0].stamp + Utf8(u8" 获取\r\n") +
                Utf8(u8"分享标识：1Files-view\r\n"
                     u8"提取码：fv12\r\n"
                     u8"<a href=\"https://pan.baidu.com/s/1Files-view?pwd=fv12\">打开分享页面</a>\r\n"
                     u8"文件名 大小\r\n"
                     u8"使用说明.txt 1.5 KB ") +
                download(files + "%E4%BD%BF%E7%94%A8%E8%AF%B4%E6%98%8E.txt") +
                Utf8(u8"资料合集.zip 20 KB ") +
                download(files + "%E8%B5%84%E6%96%99%E5%90%88%E9%9B%86.zip") +
                Utf8(u8"演示视频.mp4 64 KB ") +
                download(files + "%E6%BC%94%E7%A4%BA%E8%A7%86%E9%A2%91.mp4"));
}

}  // namespace
}  // namespace qv::e2e
