// The job's state machine with fakes of its worker and its timers: what the log says,
// what the box shows and which requests go out, step by step.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/fake_internet.h"
#include "fakes/fake_timers.h"
#include "fakes/fake_worker.h"
#include "jobs/jobs.h"
#include "resolver/resolver.h"
#include "ui/constants.h"
#include "ui/handlers.h"

namespace qv {
namespace {

using testing::FakeDesktop;
using testing::FakeInternet;
using testing::FakeReply;
using testing::FakeTimers;
using testing::FakeWorker;
using testing::InternetFailure;

Text Utf8(std::u8string_view text) { return Text(text.begin(), text.end()); }
FakeReply Utf8Page(std::u8string_view page) { return FakeInternet::Body(Utf8(page)); }
FakeReply ReadyPage() { return Utf8Page(u8"<!-- 你的HTML代码 --><a href=\"f\">文件列表</a><script src=a.js>"); }

const Text kStarted = "度娘网盘分享链接识别成功，服务器正在处理……";
const Text kShown = "服务器识别成功，请查看下发结果（返回空可能链接失效）";
const Text kNoAnswer = "服务器没有反应，关闭后稍后再试……";
const Text kGaveUp = "已停止重试：服务器几次都没有给出结果。再次复制该链接即可重新获取。";
const Text kTooLong = "服务器太久没有回应，已停止重试。再次复制该链接即可重新获取。";
const Text kAlreadyRunning = "该分享链接正在获取中，请稍候……";
const Text kWaitingBlock = "<p>服务器尚未加载完毕，敬请等待……\r\n</p>";

class JobsTest : public ::testing::Test {
 protected:
  JobsTest() {
    desktop.visible = false;
    desktop.clock.Set(9, 5, 3);
  }
  void TearDown() override { EXPECT_TRUE(internet.faults.empty()); }

  [[nodiscard]] const Text& Shown() const {
    static const Text kNothing;
    return desktop.document->replacements.empty() ? kNothing : desktop.document->replacements.back();
  }
  [[nodiscard]] std::vector<Text> RequestedPaths() const {
    std::vector<Text> paths;
    for (const testing::Exchange& exchange : internet.exchanges) paths.push_back(*exchange.request->path);
    return paths;
  }

  FakeDesktop desktop;
  FakeInternet internet;
  FakeWorker worker;
  FakeTimers timers;
  JobBoard board;
};

TEST_F(JobsTest, APageWithTheFragmentIsShownAsSoonAsItArrives) {
  internet.reply = ReadyPage();

  ASSERT_TRUE(board.Add("1AbCdEf", "wx12"));
  // The request is out, nothing waits on it, and the block says so meanwhile.
  EXPECT_TRUE(desktop.visible);
  EXPECT_EQ(worker.Pending(), 1u);
  EXPECT_TRUE(internet.exchanges.empty());
  EXPECT_EQ(Shown(), "<div><p><b>分享 1AbCdEf</b>　提取码 wx12　<small>9时5分3秒 获取</small></p>" +
                         kWaitingBlock + "</div><hr>");

  ASSERT_TRUE(worker.CompleteNext());

  EXPECT_EQ(desktop.LogMessages(), (std::vector<Text>{kStarted, kShown}));
  EXPECT_EQ(Shown(), "<div><p><b>分享 1AbCdEf</b>　提取码 wx12　<small>9时5分3秒 获取</small></p>"
                     "<a href=\"f\">文件列表</a></div><hr>");
  EXPECT_EQ(RequestedPaths(), std::vector<Text>{"/?share=1AbCdEf&pwd=wx12"});
  // Only the deadline was ever set, and it is gone with the job.
  EXPECT_EQ(timers.started, std::vector<std::uint32_t>{kJobDeadlineMilliseconds});
  EXPECT_EQ(timers.Pending(), 0u);
  EXPECT_EQ(board.RunningCount(), 0);
}

TEST_F(JobsTest, AnUnusablePageIsAskedForFiveTimesThreeSecondsApartThenTheJobStops) {
  FakeReply unreachable = ReadyPage();
  unreachable.failure = InternetFailure::kSend;
  const struct {
    const char* name;
    FakeReply reply;
  } rows[] = {
      {"no start marker", Utf8Page(u8"<html>fragment<script src=a.js></script></html>")},
      {"no end marker", Utf8Page(u8"<!-- 你的HTML代码 -->fragment</html>")},
      {"empty reply", FakeInternet::Body("")},
      {"unreachable", unreachable},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeDesktop local;
    FakeInternet localInternet;
    FakeWorker localWorker;
    FakeTimers localTimers;
    JobBoard localBoard;
    localInternet.reply = row.reply;

    localBoard.Add("abcdef", "1234");
    for (int request = 1; request <= kRequestsPerJob; ++request) {
      ASSERT_EQ(localWorker.Pending(), 1u) << request;
      ASSERT_TRUE(localWorker.CompleteNext());
      if (request == kRequestsPerJob) break;
      // The next request waits for its timer, not a moment less.
      localTimers.Advance(kRetryMilliseconds - 1);
      EXPECT_EQ(localWorker.Pending(), 0u) << request;
      EXPECT_EQ(local.document->replacements.back().find("敬请等待") != Text::npos, true);
      localTimers.Advance(1);
    }

    std::vector<Text> log{kStarted};
    log.insert(log.end(), kRequestsPerJob, kNoAnswer);
    log.push_back(kGaveUp);
    EXPECT_EQ(local.LogMessages(), log);
    EXPECT_EQ(localInternet.exchanges.size(), static_cast<std::size_t>(kRequestsPerJob));
    EXPECT_NE(local.document->replacements.back().find("<p>" + kGaveUp + "</p>"), Text::npos);
    EXPECT_EQ(local.document->replacements.back().find("敬请等待"), Text::npos);
    EXPECT_EQ(localTimers.Pending(), 0u);
    EXPECT_EQ(localWorker.Pending(), 0u);
    EXPECT_TRUE(localInternet.faults.empty());
  }
}

// A resolver still working answers without the fragment first; the page that
// finally has it is shown, up to the fifth request.
TEST_F(JobsTest, APageReadyOnALaterRequestIsShown) {
  for (int ready : {2, 5, 6}) {
    SCOPED_TRACE(ready);
    FakeDesktop local;
    FakeInternet localInternet;
    FakeWorker localWorker;
    FakeTimers localTimers;
    JobBoard localBoard;
    for (int i = 1; i < ready; ++i) localInternet.script.push_back(Utf8Page(u8"处理中"));
    localInternet.reply = ReadyPage();

    localBoard.Add("abcdef", "1234");
    while (localWorker.CompleteNext() || localTimers.FireNext()) {
    }

    const auto failed = static_cast<std::size_t>(std::min(ready - 1, kRequestsPerJob));
    std::vector<Text> log{kStarted};
    log.insert(log.end(), failed, kNoAnswer);
    log.push_back(ready <= kRequestsPerJob ? kShown : kGaveUp);
    EXPECT_EQ(local.LogMessages(), log);
    EXPECT_EQ(localInternet.exchanges.size(),
              static_cast<std::size_t>(std::min(ready, kRequestsPerJob)));
  }
}

// A refused certificate is refused again on every request: the job ends at once with
// a line that names the fault, on the first request as on a later one.
TEST_F(JobsTest, ARefusedCertificateEndsTheJobWithItsLogLine) {
  FakeReply refused = ReadyPage();
  refused.failure = InternetFailure::kSend;
  refused.error = 12045;  // ERROR_INTERNET_INVALID_CA
  const Text unknownIssuer = FailureText(12045);
  ASSERT_FALSE(unknownIssuer.empty());
  const struct {
    const char* when;
    std::deque<FakeReply> script;
    std::vector<Text> log;
  } rows[] = {
      {"on the first request", {refused}, {kStarted, unknownIssuer}},
      {"on a later request", {Utf8Page(u8"处理中"), refused}, {kStarted, kNoAnswer, unknownIssuer}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.when);
    FakeDesktop local;
    FakeInternet localInternet;
    FakeWorker localWorker;
    FakeTimers localTimers;
    JobBoard localBoard;
    localInternet.script = row.script;
    localBoard.Add("abcdef", "1234");
    while (localWorker.CompleteNext() || localTimers.FireNext()) {
    }
    EXPECT_EQ(local.LogMessages(), row.log);
    EXPECT_EQ(localInternet.exchanges.size(), row.script.size());
    EXPECT_NE(local.document->replacements.back().find(unknownIssuer), Text::npos);
    EXPECT_EQ(localBoard.RunningCount(), 0);
  }
}

TEST_F(JobsTest, AServerThatNeverAnswersEndsTheJobAtItsDeadline) {
  board.Add("abcdef", "1234");
  ASSERT_EQ(worker.Pending(), 1u);

  timers.Advance(kJobDeadlineMilliseconds - 1);
  EXPECT_EQ(board.RunningCount(), 1);
  timers.Advance(1);

  EXPECT_EQ(board.RunningCount(), 0);
  EXPECT_EQ(desktop.LogMessages(), (std::vector<Text>{kStarted, kTooLong}));
  // The request is cancelled: its scope knows, and its answer could never land.
  EXPECT_EQ(worker.Pending(), 0u);
  ASSERT_EQ(worker.scopes.size(), 1u);
  EXPECT_TRUE(worker.scopes[0]->cancelled);
  EXPECT_NE(Shown().find(kTooLong), Text::npos);
}

TEST_F(JobsTest, FourRunAtOnceAndTheRestWaitTheirTurnInTheOrderTheyCame) {
  internet.reply = ReadyPage();
  const std::vector<Text> shares{"share1", "share2", "share3", "share4", "share5", "share6"};
  for (const Text& share : shares) ASSERT_TRUE(board.Add(share, "1234"));
  EXPECT_EQ(worker.Pending(), 4u);
  EXPECT_EQ(board.RunningCount(), 4);

  // The third finishes first: the fifth takes its place, then the sixth the next.
  const std::vector<WorkId> running = worker.PendingIds();
  ASSERT_TRUE(worker.Complete(running[2]));
  EXPECT_EQ(worker.Pending(), 4u);
  ASSERT_TRUE(worker.Complete(running[0]));
  worker.CompleteAll();

  EXPECT_EQ(RequestedPaths(),
            (std::vector<Text>{"/?share=share3&pwd=1234", "/?share=share1&pwd=1234",
                               "/?share=share2&pwd=1234", "/?share=share4&pwd=1234",
                               "/?share=share5&pwd=1234", "/?share=share6&pwd=1234"}));
  std::vector<Text> log(shares.size(), kStarted);
  log.insert(log.end(), shares.size(), kShown);
  EXPECT_EQ(desktop.LogMessages(), log);
}

TEST_F(JobsTest, ALinkWhoseJobStillRunsIsNotStartedTwice) {
  internet.reply = ReadyPage();
  ASSERT_TRUE(board.Add("abcdef", "1234"));
  EXPECT_FALSE(board.Add("abcdef", "1234"));
  // Another code is another question to the resolver.
  EXPECT_TRUE(board.Add("abcdef", "9999"));
  EXPECT_EQ(worker.Pending(), 2u);
  EXPECT_EQ(desktop.LogMessages(), (std::vector<Text>{kStarted, kAlreadyRunning, kStarted}));

  worker.CompleteAll();
  // Once it has ended, copying it again asks again.
  EXPECT_TRUE(board.Add("abcdef", "1234"));
  EXPECT_EQ(worker.Pending(), 1u);
}

TEST_F(JobsTest, NewestBlockOnTopAndOnlyTheLastTwentyKept) {
  internet.reply = ReadyPage();
  for (int i = 1; i <= 25; ++i) {
    board.Add("share" + std::to_string(i), "");
    worker.CompleteAll();
  }
  const Text& shown = Shown();
  EXPECT_LT(shown.find("分享 share25<"), shown.find("分享 share24<"));
  EXPECT_NE(shown.find("分享 share6<"), Text::npos);
  EXPECT_EQ(shown.find("分享 share5<"), Text::npos);
  EXPECT_EQ(board.Jobs().size(), kShownJobs);
  // No code, no code in the heading.
  EXPECT_EQ(shown.find("提取码"), Text::npos);
}

TEST_F(JobsTest, OneJobsWaitDoesNotHoldUpAnother) {
  internet.script.push_back(Utf8Page(u8"处理中"));
  internet.reply = ReadyPage();
  board.Add("slowone", "1111");
  ASSERT_TRUE(worker.CompleteNext());  // no fragment yet: slowone waits 3 s
  board.Add("fastone", "2222");
  ASSERT_TRUE(worker.CompleteNext());

  EXPECT_EQ(desktop.LogMessages(), (std::vector<Text>{kStarted, kNoAnswer, kStarted, kShown}));
  const Text& shown = Shown();
  EXPECT_LT(shown.find("fastone"), shown.find("slowone"));
  EXPECT_NE(shown.find("文件列表"), Text::npos);
  EXPECT_NE(shown.find("敬请等待"), Text::npos);
}

TEST_F(JobsTest, CancelAllStopsEveryRequestAndTimerSilently) {
  internet.script.push_back(Utf8Page(u8"处理中"));
  for (int i = 1; i <= 6; ++i) board.Add("share" + std::to_string(i), "1234");
  ASSERT_TRUE(worker.CompleteNext());  // share1 now waits on its timer
  const std::size_t logged = desktop.LogMessages().size();

  board.CancelAll();

  EXPECT_EQ(worker.Pending(), 0u);
  EXPECT_EQ(timers.Pending(), 0u);
  EXPECT_EQ(board.RunningCount(), 0);
  EXPECT_EQ(desktop.LogMessages().size(), logged);
  for (std::size_t i = 1; i < worker.scopes.size(); ++i) EXPECT_TRUE(worker.scopes[i]->cancelled) << i;
}

TEST_F(JobsTest, WithoutAWorkerOrADocumentTheJobStillEndsAndLogs) {
  worker.refuse = true;
  timers.refuse = true;
  desktop.document = nullptr;
  board.Add("abcdef", "1234");
  std::vector<Text> log{kStarted};
  log.insert(log.end(), kRequestsPerJob, kNoAnswer);
  log.push_back(kGaveUp);
  EXPECT_EQ(desktop.LogMessages(), log);
  EXPECT_EQ(board.RunningCount(), 0);
}

TEST(JobsAtTheEnd, ARightClickOnTheTrayCancelsTheSessionsJobsBeforeTheProgramEnds) {
  FakeDesktop desktop;
  FakeInternet internet;
  FakeWorker worker;
  FakeTimers timers;
  internet.script.push_back(Utf8Page(u8"处理中"));
  SessionJobs().Add("waiting", "1111");
  ASSERT_TRUE(worker.CompleteNext());  // now between two requests
  SessionJobs().Add("fetching", "2222");
  ASSERT_EQ(worker.Pending(), 1u);

  OnTrayEvent(kTrayRightUp);

  EXPECT_EQ(worker.Pending(), 0u);
  EXPECT_TRUE(worker.scopes.back()->cancelled);
  // The deadline timers and the retry went with them.
  EXPECT_EQ(timers.Pending(), 0u);
  EXPECT_EQ(desktop.exitRequests, std::vector<int>{0});
  EXPECT_EQ(desktop.LogMessages().back(), "程序被人结束！");
  EXPECT_EQ(SessionJobs().RunningCount(), 0);
}

TEST(RenderJobs, HeadingsAreEscapedAndEachStateHasItsBody) {
  std::deque<Job> jobs(3);
  jobs[0].shareId = "a<b";
  jobs[0].caughtAt = "20时";
  jobs[0].state = JobState::kFetching;
  jobs[1].shareId = "shown";
  jobs[1].extractionCode = "x&y";
  jobs[1].caughtAt = "8时1分";
  jobs[1].state = JobState::kShown;
  jobs[1].fragment = "<b>kept as markup</b>";
  jobs[2].shareId = "failed";
  jobs[2].state = JobState::kFailed;
  jobs[2].failure = "why <not>";
  EXPECT_EQ(RenderJobs(jobs),
            "<div><p><b>分享 a&lt;b</b>　<small>20时 获取</small></p>" + kWaitingBlock +
                "</div><hr>"
                "<div><p><b>分享 shown</b>　提取码 x&amp;y　<small>8时1分 获取</small></p>"
                "<b>kept as markup</b></div><hr>"
                "<div><p><b>分享 failed</b>　<small> 获取</small></p><p>why &lt;not&gt;</p></div><hr>");
  EXPECT_EQ(RenderJobs({}), "");
}

}  // namespace
}  // namespace qv
