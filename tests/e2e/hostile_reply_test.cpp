// Replies a resolver should never give, one program each, side by side: each job
// logs what its page allows, the window answers all the while, and a good link
// afterwards still resolves in the same program.
#include "hardening_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

struct HostileReply {
  std::string share;  // the local resolver's behaviour is the identifier's prefix
  bool shown;         // the fragment survives: success line, else five waiting lines
  int minSeconds;     // at least this long from the start line to the job's last line
  int maxSeconds;     // at most this long
};

TEST(HostileReply, EachGivesTheLinesItsPageAllowsAndAGoodLinkResolvesAfterwards) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  // A page is shown when it arrives; a useless one gives up after four waits of 3 s
  // between five requests. The stamps count whole seconds: a second of slack each way,
  // more above for a loaded host.
  const HostileReply replies[] = {
      {"nostart-h01", false, 11, 40},
      {"noend-h02", false, 11, 40},
      // The status is not looked at: the error page holds the fragment.
      {"status500-h03", true, 0, 5},
      {"empty-h04", false, 11, 40},
      {"drop-h05", false, 11, 40},
      // Two seconds before the answer, and no wait after it.
      {"delay2-h06", true, 1, 8},
      // 64 MiB with the fragment near its start.
      {"big64m-h07", true, 0, 30},
      // Malformed UTF-8 inside the fragment turns into '?'; both markers stand.
      {"badutf8-h08", true, 0, 5},
      // The page ends at its first zero byte, which comes before the end marker.
      {"zerobyte-h09", false, 11, 40},
      // A reply header block over 5000 bytes costs the cookies, not the body.
      {"bigheaders-h10", true, 0, 5},
  };

  std::vector<std::unique_ptr<WatchedRun>> runs;
  for (const auto& reply : replies) {
    runs.push_back(std::make_unique<WatchedRun>(
        ShortLink(reply.share) + Utf8(u8"提取码:hx12"),
        reply.shown ? std::vector<std::string>{texts::kRunSucceeded} : FiveWaitingLinesAndTheStop()));
    ASSERT_EQ(runs.back()->program.Start(), "") << reply.share;
  }
  const auto started = Now();
  for (auto& run : runs) run->Begin();
  ProbeUntilOver(runs, 90_s);
  Figure("%zu hostile runs side by side took %llu ms", runs.size(), Now() - started);

  for (std::size_t i = 0; i < runs.size(); ++i) {
    WatchedRun& run = *runs[i];
    SCOPED_TRACE(replies[i].share);
    ASSERT_TRUE(run.Over()) << "the run did not end";
    Figure("%s: %d probes answered, %d not", replies[i].share.c_str(), run.answered,
           run.unanswered);
    EXPECT_EQ(run.unanswered, 0) << "the window stopped answering during the job";
    const auto entries = run.program.Log();
    EXPECT_EQ(Messages(entries), RunMessages(run.typed, run.expected));
    if (entries.size() >= 3) {
      EXPECT_GE(SecondsBetween(entries[1], entries.back()), replies[i].minSeconds);
      EXPECT_LE(SecondsBetween(entries[1], entries.back()), replies[i].maxSeconds);
    }
    EXPECT_FALSE(run.program.WaitForMessageBox(0_ms)) << "a run shows no message box";
  }

  // The same programs take a good link each, again side by side.
  std::vector<AsyncSend> typing;
  std::vector<std::size_t> before;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    before.push_back(runs[i]->program.LogMessages().size());
    typing.push_back(runs[i]->program.SetLinkText(ShortLink("1Good-after-" + std::to_string(i)) +
                                                  Utf8(u8"提取码:gd12")));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(replies[i].share);
    Program& program = runs[i]->program;
    ASSERT_TRUE(typing[i].Wait(30_s));
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 60_s, replies[i].shown ? 2 : 1))
        << "the good link's job did not end";
    auto messages = program.LogMessages();
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(before[i]));
    EXPECT_EQ(messages, RunMessages(ShortLink("1Good-after-" + std::to_string(i)) +
                                        Utf8(u8"提取码:gd12"),
                                    {texts::kRunSucceeded}));
    EXPECT_TRUE(program.Responds(10_s));
  }

  // A page that is shown is fetched once; a useless one at each of the five attempts.
  const auto requests = resolver.Requests();
  const auto fetched = [&](const std::string& share) {
    return std::count_if(requests.begin(), requests.end(),
                         [&](const ResolverRequest& r) { return r.share == share; });
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(fetched(replies[i].share), replies[i].shown ? 1 : 5) << replies[i].share;
    EXPECT_EQ(fetched("1Good-after-" + std::to_string(i)), 1) << i;
  }
  for (auto& run : runs) EndFromTray(run->program);
}

}  // namespace
}  // namespace qv::e2e
