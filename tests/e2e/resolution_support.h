// Runs whose page is of no use: a link typed into a fresh program, then five failed
// attempts, about 3 s apart, during which the window keeps answering.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "e2e_support.h"

namespace qv::e2e {

struct UselessRun {
  explicit UselessRun(std::string link) : typed(std::move(link)) {}

  void Begin() { typing.emplace(program.SetLinkText(typed)); }
  [[nodiscard]] bool Over() { return typing && typing->Wait(0_ms); }

  std::string typed;
  Program program;
  std::optional<AsyncSend> typing;
  int answered = 0;
  int unanswered = 0;
};

// Probes every run's window until all runs are over, then checks what each logged.
inline void FinishUselessRuns(const std::vector<std::unique_ptr<UselessRun>>& runs) {
  for (auto& run : runs) {
    // The first waiting line comes after the request: from then on the run only waits.
    ASSERT_TRUE(run->program.WaitForLogMessage(texts::kRunWaiting, 30_s)) << run->typed;
  }
  const auto deadline = Now() + 60'000;
  for (bool allOver = false; !allOver && Now() < deadline;) {
    allOver = true;
    for (auto& run : runs) {
      if (run->Over()) continue;
      allOver = false;
      (run->program.Responds(500_ms) ? run->answered : run->unanswered) += 1;
    }
    Sleep(200);
  }
  for (auto& run : runs) {
    SCOPED_TRACE(run->typed);
    ASSERT_TRUE(run->Over()) << "the run did not end";
    // A wait that does not dispatch would miss nearly every probe; allow for a busy host.
    EXPECT_GE(run->answered, 10);
    EXPECT_LE(run->unanswered, run->answered / 10);

    const auto entries = run->program.Log();
    const std::vector<std::string> expected{texts::kTaken + run->typed, texts::kRunStarted,
                                            texts::kRunWaiting, texts::kRunWaiting,
                                            texts::kRunWaiting, texts::kRunWaiting,
                                            texts::kRunWaiting};
    EXPECT_EQ(Messages(entries), expected);
    for (std::size_t i = 3; i < entries.size(); ++i) {
      const auto previous = StampSeconds(entries[i - 1].stamp);
      const auto current = StampSeconds(entries[i].stamp);
      ASSERT_TRUE(previous && current);
      // Three seconds apart, give or take the stamps' one-second resolution.
      EXPECT_GE((*current - *previous + 86400) % 86400, 2) << entries[i].stamp;
    }
    EXPECT_TRUE(run->program.Running());
    EXPECT_TRUE(run->program.Responds(10_s));
    EXPECT_FALSE(run->program.WaitForMessageBox(0_ms)) << "the run shows no message box";
  }
}

}  // namespace qv::e2e
