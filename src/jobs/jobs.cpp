#include "jobs/jobs.h"

#include <algorithm>
#include <memory>

#include "log/log.h"
#include "platform/desktop.h"
#include "platform/runtime.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

constexpr char kAlreadyRunningLog[] = "该分享链接正在获取中，请稍候……";
constexpr char kGaveUpLog[] = "已停止重试：服务器几次都没有给出结果。再次复制该链接即可重新获取。";
constexpr char kTooLongLog[] = "服务器太久没有回应，已停止重试。再次复制该链接即可重新获取。";

// Identifiers and codes are letters, digits, "-" and "_" as recognised; escaped all
// the same, since the markup is ours.
Text Escaped(std::string_view text) {
  Text out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Cancels the job's request and its timers; the job keeps its state.
void StopWork(Job& job) {
  if (Worker* worker = Installed().worker; worker != nullptr && job.work != 0) {
    worker->Cancel(job.work);
  }
  if (Timers* timers = Installed().timers) {
    if (job.wait != 0) timers->Cancel(job.wait);
    if (job.deadline != 0) timers->Cancel(job.deadline);
  }
  job.work = job.wait = job.deadline = 0;
}

}  // namespace

Text RenderJobs(const std::deque<Job>& jobs) {
  Text markup;
  const std::size_t shown = std::min(jobs.size(), kShownJobs);
  for (std::size_t i = 0; i < shown; ++i) {
    const Job& job = jobs[i];
    markup += "<div><p><b>分享 " + Escaped(job.shareId) + "</b>";
    if (!job.extractionCode.empty()) markup += "　提取码 " + Escaped(job.extractionCode);
    markup += "　<small>" + Escaped(job.caughtAt) + " 获取</small></p>";
    switch (job.state) {
      case JobState::kShown: markup += job.fragment; break;
      case JobState::kFailed: markup += "<p>" + Escaped(job.failure) + "</p>"; break;
      default: markup += "<p>" + Escaped(kJobWaitingText) + "</p>"; break;
    }
    markup += "</div><hr>";
  }
  return markup;
}

int JobBoard::RunningCount() const {
  return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) {
    return job.state == JobState::kFetching || job.state == JobState::kWaiting;
  }));
}

Job* JobBoard::Find(std::uint64_t id) {
  const auto found =
      std::find_if(jobs_.begin(), jobs_.end(), [id](const Job& job) { return job.id == id; });
  return found == jobs_.end() ? nullptr : &*found;
}

bool JobBoard::Add(const Text& shareId, const Text& extractionCode) {
  if (shareId.empty()) return false;
  const auto show = [] { Desktop().SetProperty(Control::主窗口, Property::Visible, true); };
  const bool running = std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) {
    return job.Running() && job.shareId == shareId && job.extractionCode == extractionCode;
  });
  if (running) {
    show();
    AppendLog(kAlreadyRunningLog);
    return false;
  }
  Job job;
  job.id = next_++;
  job.shareId = shareId;
  job.extractionCode = extractionCode;
  job.caughtAt = LogStamp(CurrentDateTime());
  jobs_.push_front(std::move(job));
  AppendLog(kJobStartedLog);
  // The request leaves before the window is brought up, which takes milliseconds.
  StartQueued();
  show();
  Render();
  return true;
}

void JobBoard::StartQueued() {
  while (RunningCount() < kMostRunningJobs) {
    // The oldest queued job stands furthest back. Found anew each time: a start can
    // finish jobs and change the board.
    const auto oldest = std::find_if(jobs_.rbegin(), jobs_.rend(),
                                     [](const Job& job) { return job.state == JobState::kQueued; });
    if (oldest == jobs_.rend()) return;
    Job& job = *oldest;
    job.state = JobState::kWaiting;
    const std::uint64_t id = job.id;
    if (Timers* timers = Installed().timers) {
      job.deadline = timers->Start(kJobDeadlineMilliseconds, [this, id] { OnDeadline(id); });
    }
    Request(job);
  }
}

void JobBoard::Request(Job& job) {
  job.state = JobState::kFetching;
  job.wait = 0;
  ++job.requests;
  const std::uint64_t id = job.id;
  Worker* worker = Installed().worker;
  auto reply = std::make_shared<ResolverReply>();
  job.work = worker == nullptr
                 ? 0
                 : worker->Run(
                       [reply, shareId = job.shareId, code = job.extractionCode](
                           CancelScope& scope) { *reply = FetchResolverReply(shareId, code, &scope); },
                       [this, id, reply] { OnReply(id, reply->fragment, reply->error); });
  // A request that could not even start counts as one without an answer.
  if (job.work == 0) OnReply(id, {}, 0);
}

void JobBoard::OnReply(std::uint64_t id, const Text& fragment, std::uint32_t error) {
  Job* job = Find(id);
  if (job == nullptr || job->state != JobState::kFetching) return;
  job->work = 0;
  if (!fragment.empty()) {
    job->fragment = fragment;
    AppendLog(kJobShownLog);
    Finish(*job, JobState::kShown);
    return;
  }
  // A refused certificate is refused again on every request: the job ends, saying why.
  if (IsCertificateError(error)) {
    job->failure = FailureText(error);
    AppendLog(job->failure);
    Finish(*job, JobState::kFailed);
    return;
  }
  AppendLog(kJobNoAnswerLog);
  if (job->requests >= kRequestsPerJob) {
    job->failure = kGaveUpLog;
    AppendLog(kGaveUpLog);
    Finish(*job, JobState::kFailed);
    return;
  }
  job->state = JobState::kWaiting;
  Timers* timers = Installed().timers;
  job->wait = timers == nullptr ? 0 : timers->Start(kRetryMilliseconds, [this, id] { OnRetry(id); });
  if (job->wait == 0) {
    // Without a timer there is no way to wait without blocking: ask again at once.
    Request(*job);
    return;
  }
  Render();
}

void JobBoard::OnRetry(std::uint64_t id) {
  Job* job = Find(id);
  if (job == nullptr || job->state != JobState::kWaiting) return;
  Request(*job);
}

void JobBoard::OnDeadline(std::uint64_t id) {
  Job* job = Find(id);
  if (job == nullptr || !job->Running()) return;
  job->deadline = 0;
  job->failure = kTooLongLog;
  AppendLog(kTooLongLog);
  Finish(*job, JobState::kFailed);
}

void JobBoard::Finish(Job& job, JobState state) {
  job.state = state;
  StopWork(job);
  // The oldest finished blocks go first; running and queued ones stay whatever their age.
  for (std::size_t at = jobs_.size(); at-- > 0 && jobs_.size() > kShownJobs;) {
    if (!jobs_[at].Running()) jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  StartQueued();
  Render();
}

void JobBoard::CancelAll() {
  for (Job& job : jobs_) {
    StopWork(job);
    if (job.Running()) job.state = JobState::kFailed;
  }
}

void JobBoard::Render() {
  if (std::shared_ptr<Document> document = Desktop().BrowserDocument()) {
    document->Replace(RenderJobs(jobs_));
  }
}

JobBoard& SessionJobs() {
  static JobBoard board;
  return board;
}

}  // namespace qv
