// Each recognised link becomes a job: its requests run off the window thread, the
// waits between them are timers, and the result box is a view of the session's jobs.
// Everything here runs on the window thread.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/timers.h"
#include "platform/worker.h"
#include "text/text.h"

namespace qv {

enum class JobState {
  kQueued,    // waits for one of the running places
  kFetching,  // a request is out
  kWaiting,   // between two requests
  kShown,     // the fragment came and is shown
  kFailed,    // gave up; the block says why
};

struct Job {
  std::uint64_t id = 0;
  Text shareId;
  Text extractionCode;
  Text caughtAt;  // the log's stamp of the moment the link was caught
  JobState state = JobState::kQueued;
  int requests = 0;  // requests made so far
  Text fragment;     // kShown: what the resolver's page held
  Text failure;      // kFailed: why it stopped
  WorkId work = 0;
  TimerId wait = 0;
  TimerId deadline = 0;
  [[nodiscard]] bool Running() const { return state != JobState::kShown && state != JobState::kFailed; }
};

inline constexpr int kMostRunningJobs = 4;
inline constexpr std::size_t kShownJobs = 20;
inline constexpr int kRequestsPerJob = 5;
inline constexpr std::uint32_t kRetryMilliseconds = 3000;
// However the network behaves, a job ends by then: five requests that each run into
// their time-outs would take longer.
inline constexpr std::uint32_t kJobDeadlineMilliseconds = 50000;

inline constexpr char kJobStartedLog[] = "度娘网盘分享链接识别成功，服务器正在处理……";
inline constexpr char kJobShownLog[] = "服务器识别成功，请查看下发结果（返回空可能链接失效）";
inline constexpr char kJobWaitingText[] = "服务器尚未加载完毕，敬请等待……\r\n";
inline constexpr char kJobNoAnswerLog[] = "服务器没有反应，关闭后稍后再试……";

// The session's jobs. Links come in through Add; the worker's and the timers' calls
// move them on; every change re-renders the browser box.
class JobBoard {
 public:
  JobBoard() = default;
  JobBoard(const JobBoard&) = delete;
  JobBoard& operator=(const JobBoard&) = delete;

  // A recognised link: a job of its own, started when fewer than kMostRunningJobs
  // run, else queued in the order links came. A link whose job still runs is not
  // started twice: false, and a log line says so.
  bool Add(const Text& shareId, const Text& extractionCode);
  // Stops every job at once: requests cancelled, timers stopped. Nothing is logged
  // or rendered; the program is on its way out.
  void CancelAll();

  // Newest first; the finished beyond kShownJobs are forgotten.
  [[nodiscard]] const std::deque<Job>& Jobs() const { return jobs_; }
  [[nodiscard]] int RunningCount() const;

 private:
  Job* Find(std::uint64_t id);
  void StartQueued();
  void Request(Job& job);
  void OnReply(std::uint64_t id, const Text& fragment, std::uint32_t error);
  void OnRetry(std::uint64_t id);
  void OnDeadline(std::uint64_t id);
  void Finish(Job& job, JobState state);
  void Render();

  std::deque<Job> jobs_;
  std::uint64_t next_ = 1;
};

// The board's blocks as markup, newest first: each headed by its share, its code and
// the time it was caught, then the waiting text, the fragment or the failure.
[[nodiscard]] Text RenderJobs(const std::deque<Job>& jobs);

// The session's board; what the recogniser hands its links to in the program.
JobBoard& SessionJobs();

}  // namespace qv
