// The program against bare references, from outside, as the end-to-end driver sees it:
//   ui_bench startup QUORVEX.exe BARE.exe THEMED.exe [RUNS]
//     start-up to a visible main window and the peak working set once settled, the
//     program, the bare window and the themed one (the same window, manifest,
//     controls and fonts without the program) started in turns;
//   ui_bench clipboard QUORVEX.exe RESOLVER_BASE REQUEST_LOG [RUNS]
//     a share link put on the clipboard until its request reaches the local resolver,
//     in turns with a plain WinINet GET from here to the same resolver;
//   ui_bench result QUORVEX.exe RESOLVER_BASE [RUNS]
//     a share link put on the clipboard until the log says its result is shown, in
//     turns with a whole plain WinINet GET;
//   ui_bench answer QUORVEX.exe BARE.exe REQUEST_LOG [RUNS]
//     WM_NULL round trips to the main window every 50 ms while its jobs wait on a
//     slow resolver, a silent one and a page that is ready late (four links at once),
//     beside the bare window probed the same way at the same time;
//   ui_bench memory QUORVEX.exe THEMED.exe
//     the working set after start and after 200 jobs, beside the themed window.
// Prints ROW lines (bench_support.h); anything that goes wrong goes to stderr and the
// row is left out.
#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "driver.h"
#include "reference_window.h"
#include "ui/window_ids.h"

namespace qv::bench {
namespace {

using e2e::operator""_ms;
using e2e::operator""_s;

constexpr char kUsage[] =
    "usage: ui_bench startup QUORVEX.exe BARE.exe THEMED.exe [RUNS]\n"
    "       ui_bench clipboard QUORVEX.exe RESOLVER_BASE REQUEST_LOG [RUNS]\n"
    "       ui_bench result QUORVEX.exe RESOLVER_BASE [RUNS]\n"
    "       ui_bench answer QUORVEX.exe BARE.exe REQUEST_LOG [RUNS]\n"
    "       ui_bench memory QUORVEX.exe THEMED.exe\n";

// The run's last log line: the page was cut and written into the browser box.
constexpr wchar_t kRunDoneLog[] = L"服务器识别成功";

// A started program with its window.
class Started {
 public:
  Started() = default;
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() { End(); }

  // Starts the program and polls until a window of the class, owned by its process,
  // is visible. The span runs from just before CreateProcess to the first poll that
  // sees the window.
  bool Start(const std::string& unixPath, const wchar_t* windowClass) {
    const std::wstring path = e2e::WindowsPath(unixPath);
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const double begin = Seconds();
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
      std::fprintf(stderr, "cannot start %s (error %lu)\n", unixPath.c_str(), GetLastError());
      return false;
    }
    process_ = info.hProcess;
    CloseHandle(info.hThread);
    processId_ = info.dwProcessId;
    const double deadline = begin + 30;
    while (Seconds() < deadline) {
      for (HWND found = FindWindowExW(nullptr, nullptr, windowClass, nullptr); found;
           found = FindWindowExW(nullptr, found, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == processId_ && IsWindowVisible(found)) {
          window_ = found;
          startSeconds_ = Seconds() - begin;
          return true;
        }
      }
      if (WaitForSingleObject(process_, 1) != WAIT_TIMEOUT) break;
    }
    std::fprintf(stderr, "%s showed no window\n", unixPath.c_str());
    return false;
  }

  // Waits until the program has handled what start-up queued (the first idle wait
  // of its loop) and answers a message.
  bool Settle() const {
    WaitForInputIdle(process_, 10000);
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored) != 0;
  }

  // The peak working set so far, in bytes; nullopt when it cannot be read.
  [[nodiscard]] std::optional<double> PeakWorkingSet() const {
    const std::optional<PROCESS_MEMORY_COUNTERS> counters = MemoryCounters();
    if (!counters || counters->PeakWorkingSetSize == 0) return std::nullopt;
    return static_cast<double>(counters->PeakWorkingSetSize);
  }

  // The working set now, in bytes; nullopt when it cannot be read.
  [[nodiscard]] std::optional<double> WorkingSet() const {
    const std::optional<PROCESS_MEMORY_COUNTERS> counters = MemoryCounters();
    if (!counters || counters->WorkingSetSize == 0) return std::nullopt;
    return static_cast<double>(counters->WorkingSetSize);
  }

  // Asks the program to end as a user would (the tray's right click for Quorvex, a
  // close request for the bare window) and waits; kills it when that fails.
  void End() {
    if (process_ == nullptr) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT && window_ != nullptr) {
      if (quorvex_) {
        PostMessageW(window_, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONUP);
      } else {
        PostMessageW(window_, WM_CLOSE, 0, 0);
      }
    }
    if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
    process_ = nullptr;
    window_ = nullptr;
  }

  void MarkQuorvex() { quorvex_ = true; }
  [[nodiscard]] HWND Window() const { return window_; }
  [[nodiscard]] double StartSeconds() const { return startSeconds_; }

 private:
  [[nodiscard]] std::optional<PROCESS_MEMORY_COUNTERS> MemoryCounters() const {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId_);
    if (process == nullptr) return std::nullopt;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters) != FALSE;
    CloseHandle(process);
    if (!read) return std::nullopt;
    return counters;
  }

  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
  double startSeconds_ = 0;
  bool quorvex_ = false;
};

int StartupRows(const std::string& quorvex, const std::string& bare, const std::string& themed,
                int runs) {
  struct Side {
    const std::string& path;
    const wchar_t* windowClass;
    bool isQuorvex;
    std::vector<double> start, peak;
  };
  Side sides[] = {{quorvex, kMainWindowClass, true, {}, {}},
                  {bare, kBareWindowClass, false, {}, {}},
                  {themed, kThemedWindowClass, false, {}, {}}};
  constexpr int kSides = 3;
  // One round of each first, unmeasured: the first start of a program pays for the
  // disk cache and the prefix's first touch.
  for (int round = -1; round < runs; ++round) {
    for (int turn = 0; turn < kSides; ++turn) {
      Side& side = sides[(turn + round + kSides) % kSides];  // who goes first rotates
      Started started;
      if (side.isQuorvex) started.MarkQuorvex();
      if (!started.Start(side.path, side.windowClass)) return 1;
      const double seconds = started.StartSeconds();
      started.Settle();
      const std::optional<double> peak = started.PeakWorkingSet();
      started.End();
      if (round < 0) continue;
      side.start.push_back(seconds * 1000);
      if (peak) side.peak.push_back(*peak / (1 << 20));
    }
  }
  PrintRow("startup", sides[0].start, sides[1].start, "ms");
  PrintRow("startup_themed", sides[0].start, sides[2].start, "ms");
  if (!sides[0].peak.empty() && !sides[1].peak.empty()) {
    PrintRow("peak_working_set", sides[0].peak, sides[1].peak, "MiB");
  } else {
    std::fprintf(stderr, "the peak working set could not be read\n");
  }
  return 0;
}

// ---- clipboard to request ----

// Arrival times of the requests in the resolver's log, by share identifier.
class RequestLog {
 public:
  explicit RequestLog(std::string unixPath) : path_(e2e::WindowsPath(unixPath)) {}

  // The arrival of the request for the share, waited for.
  std::optional<double> Arrival(const std::string& share, double timeoutSeconds) const {
    const double deadline = Seconds() + timeoutSeconds;
    do {
      if (std::optional<double> at = Find(share)) return at;
      Sleep(2);
    } while (Seconds() < deadline);
    return std::nullopt;
  }

 private:
  // Each line is one JSON object; "time" comes first, "share" is a plain ASCII value
  // for the identifiers used here.
  std::optional<double> Find(const std::string& share) const {
    const std::string shareField = "\"share\": \"" + share + "\"";
    std::istringstream lines(Contents());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(shareField) == std::string::npos) continue;
      const std::size_t at = line.find("\"time\": ");
      if (at == std::string::npos) continue;
      return std::strtod(line.c_str() + at + 8, nullptr);
    }
    return std::nullopt;
  }

  std::string Contents() const {
    std::string contents;
    if (FILE* file = _wfopen(path_.c_str(), L"rb")) {
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) contents.append(chunk, n);
      std::fclose(file);
    }
    return contents;
  }

  std::wstring path_;
};

// Puts the text on the clipboard; the wall-clock time just before SetClipboardData.
std::optional<double> PutOnClipboard(const std::wstring& text) {
  if (!e2e::WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5_s, 1_ms)) {
    return std::nullopt;
  }
  std::optional<double> at;
  if (EmptyClipboard()) {
    if (HGLOBAL memory = e2e::GlobalUnicodeText(text)) {
      const double now = UnixSeconds();
      if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr) {
        at = now;
      } else {
        GlobalFree(memory);
      }
    }
  }
  CloseClipboard();
  return at;
}

std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, 5000, &copied);
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

int Count(const std::wstring& text, const std::wstring& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A plain GET with WinINet's defaults, body read and dropped; the wall-clock time
// just before the first call, and in finished (when given) the time after the last.
std::optional<double> BareGet(const std::string& base, const std::string& share,
                              double* finished = nullptr) {
  const std::string hostAndPort = base.substr(base.find("//") + 2);
  const std::size_t colon = hostAndPort.find(':');
  const std::string host = hostAndPort.substr(0, colon);
  const auto port = static_cast<INTERNET_PORT>(
      colon == std::string::npos ? 80 : std::atoi(hostAndPort.c_str() + colon + 1));
  const std::string path = "/?share=" + share + "&pwd=ab12";

  const double begin = UnixSeconds();
  HINTERNET internet = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (internet == nullptr) return std::nullopt;
  HINTERNET connection = InternetConnectA(internet, host.c_str(), port, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request =
      connection ? HttpOpenRequestA(connection, "GET", path.c_str(), "HTTP/1.1", nullptr, nullptr,
                                    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
                 : nullptr;
  bool sent = request && HttpSendRequestA(request, nullptr, 0, nullptr, 0);
  if (sent) {
    char buffer[4096];
    DWORD count = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &count) && count > 0) {
    }
  }
  if (request) InternetCloseHandle(request);
  if (connection) InternetCloseHandle(connection);
  InternetCloseHandle(internet);
  if (!sent) return std::nullopt;
  if (finished != nullptr) *finished = UnixSeconds();
  return begin;
}

int ClipboardRows(const std::string& quorvex, const std::string& base, const std::string& logPath,
                  int runs) {
  Started program;
  program.MarkQuorvex();
  if (!program.Start(quorvex, kMainWindowClass) || !program.Settle()) return 1;
  const HWND logBox = GetDlgItem(program.Window(), kId编辑框3);
  const RequestLog log(logPath);
  // Distinct identifiers per session, so an old log line is never taken for a new one.
  const std::string session = std::to_string(GetTickCount64() % 1000000);

  std::vector<double> viaProgram, bare;
  int done = 0;
  for (int round = -1; round < runs; ++round) {
    const std::string tag = session + "x" + std::to_string(round + 1);
    // Through the program: copy a share text, wait for its request, then for the
    // run's end (three seconds later), so the next copy finds the loop idle.
    const std::string share = "1Clip" + tag;
    const std::wstring text = L"链接: https://pan.baidu.com/s/" + e2e::Wide(share) + L" 提取码: ab12";
    const std::optional<double> copied = PutOnClipboard(text);
    const std::optional<double> arrived = copied ? log.Arrival(share, 10) : std::nullopt;
    if (!arrived) {
      std::fprintf(stderr, "no request from the program for %s\n", share.c_str());
      return 1;
    }
    ++done;
    if (!e2e::WaitUntil([&] { return Count(WindowText(logBox), kRunDoneLog) >= done; }, 20_s,
                        20_ms)) {
      std::fprintf(stderr, "the program's run for %s did not end\n", share.c_str());
      return 1;
    }
    program.Settle();

    const std::string bareShare = "1Bare" + tag;
    const std::optional<double> sent = BareGet(base, bareShare);
    const std::optional<double> bareArrived = sent ? log.Arrival(bareShare, 10) : std::nullopt;
    if (!bareArrived) {
      std::fprintf(stderr, "no request from the bare GET for %s\n", bareShare.c_str());
      return 1;
    }
    if (round < 0) continue;  // the first of each pays for WinINet's first use
    viaProgram.push_back((*arrived - *copied) * 1000);
    bare.push_back((*bareArrived - *sent) * 1000);
  }
  PrintRow("clipboard_to_request", viaProgram, bare, "ms");
  return 0;
}

// ---- what the program shows: the log box watched from outside ----

// A share text of several links, one a line, each with its code.
std::wstring ShareText(const std::vector<std::string>& shares) {
  std::wstring text;
  for (const std::string& share : shares) {
    text += L"链接: https://pan.baidu.com/s/" + e2e::Wide(share) + L" 提取码: ab12\r\n";
  }
  return text;
}

// Counts the log's success lines. The length is asked for first: a message that copies
// nothing, so the box can be looked at every millisecond without loading the program.
class LogWatch {
 public:
  explicit LogWatch(HWND logBox) : logBox_(logBox) {}

  int Successes() {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(logBox_, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 100, &length) &&
        length != length_) {
      length_ = length;
      successes_ = Count(WindowText(logBox_), kRunDoneLog);
    }
    return successes_;
  }

  // The text's size as the box holds it: UTF-16 in a Unicode window.
  [[nodiscard]] double TextBytes() const {
    DWORD_PTR length = 0;
    if (IsWindowUnicode(logBox_)) {
      SendMessageTimeoutW(logBox_, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length);
      return static_cast<double>(length) * sizeof(wchar_t);
    }
    SendMessageTimeoutA(logBox_, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length);
    return static_cast<double>(length);
  }

  // Waits until the log shows `want` successes, or until they stop coming: none new
  // for `quiet` seconds once one more than `before` has shown, or `limit` seconds.
  int WaitFor(int want, int before, double quiet, double limit) {
    const double deadline = Seconds() + limit;
    int seen = Successes();
    double changed = Seconds();
    while (seen < want && Seconds() < deadline) {
      Sleep(1);
      const int now = Successes();
      if (now != seen) {
        seen = now;
        changed = Seconds();
      } else if (seen > before && Seconds() - changed >= quiet) {
        break;
      }
    }
    return seen;
  }

 private:
  HWND logBox_;
  DWORD_PTR length_ = static_cast<DWORD_PTR>(-1);
  int successes_ = 0;
};

// ---- copy to result shown ----

int ResultRows(const std::string& quorvex, const std::string& base, int runs) {
  Started program;
  program.MarkQuorvex();
  if (!program.Start(quorvex, kMainWindowClass) || !program.Settle()) return 1;
  LogWatch log(GetDlgItem(program.Window(), kId编辑框3));
  const std::string session = std::to_string(GetTickCount64() % 1000000);

  std::vector<double> viaProgram, bare;
  for (int round = -1; round < runs; ++round) {
    const std::string tag = session + "x" + std::to_string(round + 1);
    const std::string share = "1Show" + tag;
    const int before = log.Successes();
    const std::optional<double> copied = PutOnClipboard(ShareText({share}));
    if (!copied) {
      std::fprintf(stderr, "the clipboard could not be set\n");
      return 1;
    }
    bool shown = false;
    while (!shown && UnixSeconds() < *copied + 20) {
      shown = log.Successes() > before;
      if (!shown) Sleep(1);
    }
    const double shownAt = UnixSeconds();
    if (!shown) {
      std::fprintf(stderr, "no result shown for %s\n", share.c_str());
      return 1;
    }
    program.Settle();

    double finished = 0;
    const std::optional<double> sent = BareGet(base, "1BareShow" + tag, &finished);
    if (!sent) {
      std::fprintf(stderr, "the bare GET failed\n");
      return 1;
    }
    if (round < 0) continue;  // the first of each pays for WinINet's first use
    viaProgram.push_back((shownAt - *copied) * 1000);
    bare.push_back((finished - *sent) * 1000);
  }
  PrintRow("copy_to_result", viaProgram, bare, "ms");
  return 0;
}

// ---- the window's answer time ----

// WM_NULL round trips to one window, one every 50 ms (at once when the last took
// longer), on a thread of its own, until a given moment. A round trip still waiting
// then counts with the time it has waited so far: a hung window is never left out.
class Probe {
 public:
  Probe(HWND window, double untilSeconds) : window_(window), until_(untilSeconds) {
    thread_ = CreateThread(nullptr, 0, &Probe::Loop, this, 0, nullptr);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() { Join(); }

  // The round trips in milliseconds, once the probing has ended.
  const std::vector<double>& Join() {
    if (thread_ != nullptr) {
      WaitForSingleObject(thread_, INFINITE);  // bounded by until_
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return trips_;
  }

 private:
  static DWORD WINAPI Loop(void* self) {
    static_cast<Probe*>(self)->Run();
    return 0;
  }

  void Run() {
    constexpr double kPeriod = 0.050;
    double next = Seconds();
    for (;;) {
      const double now = Seconds();
      if (now >= until_) return;
      if (next > now) {
        Sleep(static_cast<DWORD>((next - now) * 1000));
        continue;
      }
      const auto wait = static_cast<UINT>((until_ - now) * 1000) + 1;
      DWORD_PTR ignored = 0;
      // SMTO_NORMAL without SMTO_ABORTIFHUNG: a hung window is waited for, not skipped.
      const bool answered =
          SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, wait, &ignored) != 0;
      const double end = Seconds();
      if (!answered && !IsWindow(window_)) return;
      trips_.push_back((end - now) * 1000);
      next = now + kPeriod;
    }
  }

  HWND window_;
  double until_;
  HANDLE thread_ = nullptr;
  std::vector<double> trips_;
};

// Puts the text on the clipboard from a thread of its own, so that a program that
// holds up the clipboard's notifications cannot hold up the measuring; false when it
// did not get there within 5 s.
bool CopyAside(const std::wstring& text) {
  auto* owned = new std::wstring(text);
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        std::unique_ptr<std::wstring> copy(static_cast<std::wstring*>(parameter));
        return PutOnClipboard(*copy) ? 0 : 1;
      },
      owned, 0, nullptr);
  if (thread == nullptr) {
    delete owned;
    return false;
  }
  DWORD code = 1;
  const bool ended = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
  if (ended) GetExitCodeThread(thread, &code);
  CloseHandle(thread);  // a thread still stuck is left to end with the process
  return ended && code == 0;
}

double Longest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

int AnswerRows(const std::string& quorvex, const std::string& bare, const std::string& logPath,
               int runs) {
  struct Scenario {
    const char* key;
    const char* medianKey;
    const char* prefix;  // the resolver's behaviour
    int links;
    double seconds;  // of probing after the copy
    std::vector<double> longest, median, bareLongest, bareMedian;
  };
  // A page after 10 s and its 3 s margin; a silent server up to and past the 10 s a
  // receive may take; four pages ready 7 s after their first request, asked for again
  // and again.
  Scenario scenarios[] = {
      {"answer_slow", "answer_slow_median", "slow10", 1, 13, {}, {}, {}, {}},
      {"answer_silent", "answer_silent_median", "silent", 1, 12, {}, {}, {}, {}},
      {"answer_four", "answer_four_median", "late", 4, 12, {}, {}, {}, {}},
  };
  const RequestLog requests(logPath);
  const std::string session = std::to_string(GetTickCount64() % 1000000);
  for (int round = 0; round < runs; ++round) {
    for (Scenario& scenario : scenarios) {
      Started program, reference;
      program.MarkQuorvex();
      if (!program.Start(quorvex, kMainWindowClass) || !program.Settle() ||
          !reference.Start(bare, kBareWindowClass) || !reference.Settle()) {
        return 1;
      }
      std::vector<std::string> shares;
      for (int link = 0; link < scenario.links; ++link) {
        shares.push_back(std::string(scenario.prefix) + "-" + session + "r" +
                         std::to_string(round) + "l" + std::to_string(link));
      }
      const double until = Seconds() + scenario.seconds;
      Probe programProbe(program.Window(), until);
      Probe referenceProbe(reference.Window(), until);
      if (!CopyAside(ShareText(shares))) {
        std::fprintf(stderr, "the clipboard could not be set for %s\n", shares[0].c_str());
        return 1;
      }
      if (!requests.Arrival(shares[0], 10)) {
        std::fprintf(stderr, "no request from the program for %s\n", shares[0].c_str());
        return 1;
      }
      const std::vector<double>& trips = programProbe.Join();
      const std::vector<double>& referenceTrips = referenceProbe.Join();
      if (trips.empty() || referenceTrips.empty()) {
        std::fprintf(stderr, "no round trip measured for %s\n", scenario.key);
        return 1;
      }
      scenario.longest.push_back(Longest(trips));
      scenario.median.push_back(Median(trips));
      scenario.bareLongest.push_back(Longest(referenceTrips));
      scenario.bareMedian.push_back(Median(referenceTrips));
    }
  }
  for (const Scenario& scenario : scenarios) {
    PrintRow(scenario.key, scenario.longest, scenario.bareLongest, "ms");
    PrintRow(scenario.medianKey, scenario.median, scenario.bareMedian, "ms");
  }
  return 0;
}

// ---- memory over many jobs ----

int MemoryRows(const std::string& quorvex, const std::string& themed) {
  constexpr int kJobs = 200;
  constexpr int kLinksPerCopy = 4;
  constexpr double kBudgetSeconds = 150;
  Started program, reference;
  program.MarkQuorvex();
  if (!program.Start(quorvex, kMainWindowClass) || !program.Settle() ||
      !reference.Start(themed, kThemedWindowClass) || !reference.Settle()) {
    return 1;
  }
  const HWND programLog = GetDlgItem(program.Window(), kId编辑框3);
  LogWatch log(programLog);
  const std::size_t startChars = WindowText(programLog).size();
  const std::optional<double> startSet = program.WorkingSet();
  const std::optional<double> referenceStartSet = reference.WorkingSet();
  const double startLog = log.TextBytes();
  const std::string session = std::to_string(GetTickCount64() % 1000000);

  // Four links a copy, each copy once its results are in or have stopped coming: a
  // program that takes one link a copy still gets a copy a job.
  const double deadline = Seconds() + kBudgetSeconds;
  std::optional<double> firstCopySet;
  int asked = 0;
  int done = log.Successes();
  const int first = done;
  for (int copy = 0; done - first < kJobs && Seconds() < deadline; ++copy) {
    std::vector<std::string> shares;
    for (int link = 0; link < kLinksPerCopy; ++link) {
      shares.push_back("1Mem" + session + "c" + std::to_string(copy) + "l" + std::to_string(link));
    }
    if (!CopyAside(ShareText(shares))) {
      std::fprintf(stderr, "the clipboard could not be set\n");
      return 1;
    }
    asked += kLinksPerCopy;
    done = log.WaitFor(first + asked, done, 1.0, 15);
    // What the first copy adds is mostly paid once: a process's first thread and
    // first WinINet exchange.
    if (copy == 0) {
      program.Settle();
      firstCopySet = program.WorkingSet();
    }
  }
  done = log.WaitFor(first + asked, done, 1.0, 15) - first;
  program.Settle();
  const std::optional<double> endSet = program.WorkingSet();
  const std::optional<double> referenceEndSet = reference.WorkingSet();
  const double endLog = log.TextBytes();
  // The same lines, written one by one into the reference's log box (the same class and
  // style), weigh the log itself: under Wine an edit box keeps each line's layout beside
  // its text, some kilobytes a line.
  const std::wstring added = WindowText(programLog).substr(startChars);
  const HWND referenceLog = GetDlgItem(reference.Window(), kId编辑框3);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(referenceLog, EM_SETLIMITTEXT, 0, 0, SMTO_NORMAL, 5000, &ignored);
  for (std::size_t at = 0; at < added.size();) {
    std::size_t next = added.find(L"\r\n[", at + 1);
    if (next == std::wstring::npos) next = added.size();
    const std::wstring entry = added.substr(at, next - at);
    DWORD_PTR length = 0;
    SendMessageTimeoutW(referenceLog, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length);
    SendMessageTimeoutW(referenceLog, EM_SETSEL, length, static_cast<LPARAM>(length), SMTO_NORMAL,
                        5000, &ignored);
    SendMessageTimeoutW(referenceLog, EM_REPLACESEL, FALSE,
                        reinterpret_cast<LPARAM>(entry.c_str()), SMTO_NORMAL, 5000, &ignored);
    at = next;
  }
  reference.Settle();
  const std::optional<double> referenceLogSet = reference.WorkingSet();
  if (WindowText(referenceLog) != added) {
    std::fprintf(stderr, "the reference's log box did not take the program's log lines\n");
    return 1;
  }
  if (!startSet || !endSet || !referenceStartSet || !referenceEndSet || !referenceLogSet ||
      !firstCopySet) {
    std::fprintf(stderr, "the working set could not be read\n");
    return 1;
  }
  if (done < kJobs) {
    std::fprintf(stderr, "%d of %d jobs done in %.0f s (%d links copied)\n", done, kJobs,
                 kBudgetSeconds, asked);
  }
  constexpr double kMiB = 1 << 20;
  PrintRow("working_set_start", {*startSet / kMiB}, {*referenceStartSet / kMiB}, "MiB");
  PrintRow("working_set_jobs", {*endSet / kMiB}, {*referenceEndSet / kMiB}, "MiB");
  PrintRow("working_set_growth", {(*endSet - *startSet) / kMiB},
           {(*referenceLogSet - *referenceEndSet) / kMiB}, "MiB");
  PrintRow("working_set_first_copy", {(*firstCopySet - *startSet) / kMiB},
           {(*referenceLogSet - *referenceEndSet) / kMiB}, "MiB");
  PrintRow("working_set_later_copies", {(*endSet - *firstCopySet) / kMiB},
           {(*referenceLogSet - *referenceEndSet) / kMiB}, "MiB");
  PrintRow("log_text", {(endLog - startLog) / kMiB}, {(*referenceLogSet - *referenceEndSet) / kMiB},
           "MiB");
  PrintRow("jobs_done", {static_cast<double>(done)}, {static_cast<double>(kJobs)}, "jobs");
  return 0;
}

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) {
  using namespace qv::bench;
  return RunMode(
      argc, argv, kUsage,
      {{"startup", 3,
        [](char** words, int runs) { return StartupRows(words[0], words[1], words[2], runs); }},
       {"clipboard", 3,
        [](char** words, int runs) { return ClipboardRows(words[0], words[1], words[2], runs); }},
       {"result", 2, [](char** words, int runs) { return ResultRows(words[0], words[1], runs); }},
       {"answer", 3,
        [](char** words, int runs) { return AnswerRows(words[0], words[1], words[2], runs); }},
       {"memory", 2, [](char** words, int) { return MemoryRows(words[0], words[1]); }}});
}
