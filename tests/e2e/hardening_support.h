// What the hardening cases share: runs watched side by side while they wait, copies
// that wait until the program has examined them, and figures printed for the record.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace qv::e2e {

// Changes the clipboard and returns once the program has examined the change: its
// examination has run and returned, as the dispatch hook saw it, and the driver's
// viewer heard of the change too. Only for changes whose handling shows no message
// box and runs no resolution; big texts get a longer timeout.
inline ::testing::AssertionResult ChangeAndSettle(const Program& program,
                                                  const ClipboardViewer& viewer,
                                                  const std::function<bool()>& change,
                                                  Millis timeout = 10_s) {
  const long before = viewer.Notifications();
  const long updates = program.ClipboardUpdates();
  if (!change()) return ::testing::AssertionFailure() << "cannot change the clipboard";
  if (std::string failed = program.WaitForClipboardExamined(updates, timeout); !failed.empty()) {
    return ::testing::AssertionFailure() << failed;
  }
  if (!WaitUntil([&] { return viewer.Notifications() > before; }, timeout, 1_ms)) {
    return ::testing::AssertionFailure() << "the driver's viewer heard of no change";
  }
  return ::testing::AssertionSuccess();
}

// Compares texts too big to print: on a difference, says where and shows a little
// of both around it.
inline ::testing::AssertionResult SameText(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                          actual.size(), expected.size())),
                    expected.begin())
          .first -
      actual.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure()
         << "lengths " << actual.size() << " and " << expected.size() << ", first difference at "
         << at << ": \"" << actual.substr(from, 80) << "\" against \"" << expected.substr(from, 80)
         << "\"";
}

// The same for copying a text.
inline ::testing::AssertionResult CopyAndSettle(const Program& program,
                                                const ClipboardViewer& viewer,
                                                std::string_view text, Millis timeout = 10_s) {
  return ChangeAndSettle(program, viewer, [&] { return SetClipboardText(text); }, timeout);
}

// One program working on one typed link's job, probed until the job is over.
struct WatchedRun {
  WatchedRun(std::string link, std::vector<std::string> expectedAfterStart)
      : typed(std::move(link)), expected(std::move(expectedAfterStart)) {}

  void Begin() { typing.emplace(program.SetLinkText(typed)); }
  // The job's last line is in the log: its page shown, or the job given up. Read
  // from the log's mirror, which needs no answer from the program.
  [[nodiscard]] bool Over() const {
    const auto mirrored = Messages(program.MirroredLog());
    return std::any_of(mirrored.begin(), mirrored.end(), [](const std::string& message) {
      return message == texts::kRunSucceeded || message == texts::kJobGaveUp ||
             message == texts::kJobTooLong;
    });
  }

  std::string typed;
  // The log's messages after "已获取：" + the link and the start line.
  std::vector<std::string> expected;
  Program program;
  std::optional<AsyncSend> typing;
  int answered = 0;
  int unanswered = 0;
};

// Probes each program, from the moment its link is typed until its job is over: the
// exchange runs off the window thread, so every probe must be answered.
inline void ProbeUntilOver(const std::vector<std::unique_ptr<WatchedRun>>& runs, Millis timeout) {
  const auto deadline = Now() + timeout.value;
  for (bool allOver = false; !allOver && Now() < deadline;) {
    allOver = true;
    for (auto& run : runs) {
      if (run->Over()) continue;
      allOver = false;
      (run->program.Responds(2_s) ? run->answered : run->unanswered) += 1;
    }
    Sleep(100);
  }
}

// The messages a run logs: the typed link, the start line, then what follows.
inline std::vector<std::string> RunMessages(const std::string& typed,
                                            const std::vector<std::string>& after) {
  std::vector<std::string> messages{texts::kTaken + typed, texts::kRunStarted};
  messages.insert(messages.end(), after.begin(), after.end());
  return messages;
}

// What a job whose page never holds the fragment logs after its start line.
inline std::vector<std::string> FiveWaitingLinesAndTheStop() {
  std::vector<std::string> lines(5, texts::kRunWaiting);
  lines.push_back(texts::kJobGaveUp);
  return lines;
}

// Seconds between two log stamps, over midnight too.
inline int SecondsBetween(const LogEntry& earlier, const LogEntry& later) {
  const auto from = StampSeconds(earlier.stamp);
  const auto to = StampSeconds(later.stamp);
  if (!from || !to) return -1;
  return (*to - *from + 86400) % 86400;
}

// A line for the record in the test's output.
__attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2))) inline void Figure(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::printf("[ figure   ] ");
  std::vprintf(format, args);
  std::printf("\n");
  std::fflush(stdout);
  va_end(args);
}

}  // namespace qv::e2e
