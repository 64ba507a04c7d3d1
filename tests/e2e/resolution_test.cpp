// Resolution runs whose page is of no use, and runs nested in another run's wait.
#include "e2e_support.h"
#include "resolution_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

// Each run takes some 18 s of waits, so the cases run side by side, one program each.
TEST(Resolution, UselessPagesGiveFiveWaitingLinesAndNoSuccess) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  const std::string shares[] = {
      "nostart-a1",  // a page without the start marker
      "noend-b2",    // the start marker without "<script src" after it
      "drop-c3",     // the connection closed without an answer
      "empty-d4",    // an empty reply
  };
  std::vector<std::unique_ptr<UselessRun>> runs;
  for (const auto& share : shares) {
    runs.push_back(std::make_unique<UselessRun>(ShortLink(share) + "#ab12"));
    ASSERT_EQ(runs.back()->program.Start(), "") << share;
    runs.back()->Begin();
  }
  FinishUselessRuns(runs);
  // Each failed attempt wrote the waiting text into the box, where it shows.
  const std::string waiting = Utf8(u8"服务器尚未加载完毕，敬请等待……");
  for (const auto& run : runs) {
    EXPECT_EQ(run->program.ResultText(),
              waiting + " " + waiting + " " + waiting + " " + waiting + " " + waiting)
        << run->typed;
  }
  const auto requests = resolver.Requests();
  for (const auto& share : shares) {
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [&](const ResolverRequest& r) { return r.share == share; }),
              5)
        << share << ": the page is fetched at each attempt";
  }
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

  const std::string files = Env("QV_RESOLVER_BASE") + "/files/";
  const auto download = [](const std::string& url) {
    return "<a href=\"" + url + Utf8(u8"\">点我下载</a>\r\n");
  };
  EXPECT_EQ(program.ResultText(),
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

using NestedRun = ProgramTest;

TEST_F(NestedRun, LinkCopiedDuringAWaitRunsBetweenTheOuterRunsLines) {
  ResolverLog resolver;
  const std::string outer = ShortLink("1Outer-run") + Utf8(u8"提取码:out1");
  const std::string inner = ShortLink("1Inner-run") + Utf8(u8"提取码:inn2");
  auto typing = program.SetLinkText(outer);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunStarted, 20_s));
  // The log answers again once the request is over: the outer run is in its wait.
  ASSERT_TRUE(SetClipboardText(inner));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s, 2));
  ASSERT_TRUE(typing.Wait(10_s));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{texts::kTaken + outer, texts::kRunStarted,
                                      texts::kTakenFromClipboard + inner, texts::kRunStarted,
                                      texts::kRunSucceeded, texts::kRunSucceeded}));
  if (resolver.Available()) {
    const auto requests = resolver.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].share, "1Outer-run");
    EXPECT_EQ(requests[1].share, "1Inner-run");
  }
}

}  // namespace
}  // namespace qv::e2e
