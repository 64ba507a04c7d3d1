// Replies a resolver should never give, one program each, side by side: each run
// logs what its page allows, the window keeps answering while the run waits, and a
// good link afterwards still resolves in the same program.
#include "hardening_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

struct HostileReply {
  std::string share;  // the local resolver's behaviour is the identifier's prefix
  bool shown;         // the fragment survives: success line, else five waiting lines
  int minSeconds;     // at least this long from the start line to the run's last line
};

TEST(HostileReply, EachGivesTheLinesItsPageAllowsAndAGoodLinkResolvesAfterwards) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  // A page is shown 3 s after the reply, a useless one gives up after 3 + 4 x 3 s;
  // the stamps count whole seconds, so one second less.
  const HostileReply replies[] = {
      {"nostart-h01", false, 14},
      {"noend-h02", false, 14},
      // The status is not looked at: the error page holds the fragment.
      {"status500-h03", true, 2},
      {"empty-h04", false, 14},
      {"drop-h05", false, 14},
      // Two seconds before the answer, then the wait.
      {"delay2-h06", true, 4},
      // 64 MiB with the fragment near its start.
      {"big64m-h07", true, 2},
      // Malformed UTF-8 inside the fragment turns into '?'; both markers stand.
      {"badutf8-h08", true, 2},
      // The page ends at its first zero byte, which comes before the end marker.
      {"zerobyte-h09", false, 14},
      // A reply header block over 5000 bytes costs the cookies, not the body.
      {"bigheaders-h10", true, 2},
  };

  std::vector<std::unique_ptr<WatchedRun>> runs;
  for (const auto& reply : replies) {
    runs.push_back(std::make_unique<WatchedRun>(
        ShortLink(reply.share) + Utf8(u8"提取码:hx12"),
        reply.shown ? std::vector<std::string>{texts::kRunSucceeded} : FiveWaitingLines()));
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
    EXPECT_GE(run.answered, replies[i].shown ? 3 : 10) << "the wait did not dispatch";
    EXPECT_LE(run.unanswered, run.answered / 10);
    const auto entries = run.program.Log();
    EXPECT_EQ(Messages(entries), RunMessages(run.typed, run.expected));
    if (entries.size() >= 3) {
      EXPECT_GE(SecondsBetween(entries[1], entries.back()), replies[i].minSeconds);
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
    ASSERT_TRUE(typing[i].Wait(30_s)) << "the good link's run did not end";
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
