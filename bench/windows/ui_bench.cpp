// The program against bare references, from outside, as the end-to-end driver sees it:
//   ui_bench startup QUORVEX.exe BARE.exe THEMED.exe [RUNS]
//     start-up to a visible main window and the peak working set once settled, the
//     program, the bare window and the themed one (the same window, manifest,
//     controls and fonts without the program) started in turns;
//   ui_bench clipboard QUORVEX.exe RESOLVER_BASE REQUEST_LOG [RUNS]
//     a share link put on the clipboard until its request reaches the local resolver,
//     in turns with a plain WinINet GET from here to the same resolver.
// Prints ROW lines (bench_support.h); anything that goes wrong goes to stderr and the
// row is left out.
#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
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
    "       ui_bench clipboard QUORVEX.exe RESOLVER_BASE REQUEST_LOG [RUNS]\n";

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
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId_);
    if (process == nullptr) return std::nullopt;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters) != FALSE;
    CloseHandle(process);
    if (!read || counters.PeakWorkingSetSize == 0) return std::nullopt;
    return static_cast<double>(counters.PeakWorkingSetSize);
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
// just before the first call.
std::optional<double> BareGet(const std::string& base, const std::string& share) {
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

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) {
  using namespace qv::bench;
  return RunMode(
      argc, argv, kUsage,
      {{"startup", 3,
        [](char** words, int runs) { return StartupRows(words[0], words[1], words[2], runs); }},
       {"clipboard", 3,
        [](char** words, int runs) { return ClipboardRows(words[0], words[1], words[2], runs); }}});
}
