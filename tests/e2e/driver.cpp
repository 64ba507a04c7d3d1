#include "driver.h"

#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "log_mirror.h"

namespace qv::e2e {
namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM found) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM found) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::optional<std::wstring> WideTextOf(HWND window, Millis timeout) {
  const auto ms = static_cast<UINT>(timeout.count());
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, ms, &length)) {
    return std::nullopt;
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, ms, &copied)) {
    return std::nullopt;
  }
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

// Opening fails while another program (the one under test) has the clipboard open.
bool OpenClipboardSoon() {
  return WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5_s, 20_ms);
}

HMODULE MirrorLibrary() {
  static HMODULE library = [] {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll = path;
    dll.erase(dll.find_last_of(L"\\/") + 1);
    dll += L"log_mirror.dll";
    return LoadLibraryW(dll.c_str());
  }();
  return library;
}

// SystemExtendedHandleInformation, as ntdll lays it out.
struct HandleTableEntry {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handle;
  ULONG grantedAccess;
  USHORT creatorBackTraceIndex;
  USHORT objectTypeIndex;
  ULONG attributes;
  ULONG reserved;
};
constexpr int kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

std::optional<std::size_t> HandleTableEntries(DWORD processId) {
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return std::nullopt;
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                              static_cast<ULONG>(buffer.size()), &needed);
    if (status == kStatusInfoLengthMismatch) {
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status < 0) return std::nullopt;
    break;
  }
  ULONG_PTR count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  const std::size_t fits = (buffer.size() - 2 * sizeof(ULONG_PTR)) / sizeof(HandleTableEntry);
  std::size_t entries = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(count, fits); ++i) {
    HandleTableEntry entry;
    std::memcpy(&entry, buffer.data() + 2 * sizeof(ULONG_PTR) + i * sizeof entry, sizeof entry);
    if (entry.processId == processId) ++entries;
  }
  return entries;
}

}  // namespace

std::vector<HWND> ShownTrayIconWindows() {
  std::vector<HWND> windows;
  for (HWND window : TopLevelWindows()) {
    for (HWND child : ChildWindows(window)) {
      if (ClassOf(child) == L"__winex11_tray_icon" && IsWindowVisible(child)) {
        windows.push_back(child);
      }
    }
  }
  return windows;
}

std::vector<HWND> TrayIconWindows() {
  std::vector<HWND> windows;
  for (const auto& tool : TrayTools()) windows.push_back(tool.iconWindow);
  return windows;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
  return result;
}

bool WaitUntil(const std::function<bool()>& condition, Millis timeout, Millis step) {
  const auto deadline = Now() + timeout.value;
  for (;;) {
    if (condition()) return true;
    if (Now() >= deadline) return false;
    Sleep(static_cast<DWORD>(step.count()));
  }
}

std::wstring WindowsPath(std::string_view path) {
  std::wstring result = Wide(path);
  if (!result.empty() && result.front() == L'/') result = L"Z:" + result;
  std::replace(result.begin(), result.end(), L'/', L'\\');
  return result;
}

std::string Env(const char* name) {
  const std::wstring wideName = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length);
  return Utf8(value);
}

// ---- the log ----

std::optional<int> StampSeconds(std::string_view stamp) {
  if (stamp.empty()) return 0;  // midnight
  static const std::string kUnits[] = {Utf8(u8"时"), Utf8(u8"分"), Utf8(u8"秒")};
  static constexpr int kLimits[] = {23, 59, 59};
  int values[3] = {0, 0, 0};
  int fields = 0;
  while (!stamp.empty()) {
    if (fields == 3) return std::nullopt;
    std::size_t digits = 0;
    while (digits < stamp.size() && stamp[digits] >= '0' && stamp[digits] <= '9') ++digits;
    if (digits == 0 || digits > 2 || (digits == 2 && stamp[0] == '0')) return std::nullopt;
    const int value = std::stoi(std::string(stamp.substr(0, digits)));
    if (value > kLimits[fields]) return std::nullopt;
    stamp.remove_prefix(digits);
    if (!stamp.starts_with(kUnits[fields])) return std::nullopt;
    stamp.remove_prefix(kUnits[fields].size());
    values[fields++] = value;
  }
  // The shortest form that keeps every non-zero field, and never a lone zero hour.
  const bool shortest = fields == 1 ? values[0] != 0 : fields == 2 ? values[1] != 0 : values[2] != 0;
  if (!shortest) return std::nullopt;
  return values[0] * 3600 + values[1] * 60 + values[2];
}

bool IsLogStamp(std::string_view stamp) { return StampSeconds(stamp).has_value(); }

std::vector<LogEntry> ParseLog(std::string_view text) {
  struct Start {
    std::size_t at, messageAt;
    std::string stamp;
  };
  std::vector<Start> starts;
  for (std::size_t at = text.find("\r\n["); at != std::string_view::npos;
       at = text.find("\r\n[", at + 1)) {
    const std::size_t close = text.find("]->", at + 3);
    if (close == std::string_view::npos) break;
    std::string stamp(text.substr(at + 3, close - at - 3));
    if (IsLogStamp(stamp)) starts.push_back({at, close + 3, std::move(stamp)});
  }
  std::vector<LogEntry> entries;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].at : text.size();
    entries.push_back(
        {starts[i].stamp, std::string(text.substr(starts[i].messageAt, end - starts[i].messageAt))});
  }
  return entries;
}

std::vector<std::string> Messages(const std::vector<LogEntry>& entries) {
  std::vector<std::string> messages;
  for (const auto& entry : entries) messages.push_back(entry.message);
  return messages;
}

// ---- sending from a thread of its own ----

struct AsyncSend::State {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::wstring text;
  LRESULT result = 0;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~State() { CloseHandle(done); }
};

AsyncSend AsyncSend::SetText(HWND window, std::string_view utf8) {
  AsyncSend send;
  send.state_ = std::make_shared<State>();
  send.state_->window = window;
  send.state_->message = WM_SETTEXT;
  send.state_->text = Wide(utf8);
  send.state_->lParam = reinterpret_cast<LPARAM>(send.state_->text.c_str());
  send.Launch();
  return send;
}

AsyncSend::AsyncSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    : state_(std::make_shared<State>()) {
  state_->window = window;
  state_->message = message;
  state_->wParam = wParam;
  state_->lParam = lParam;
  Launch();
}

void AsyncSend::Launch() {
  // The thread owns a reference, so a test that gives up waiting leaves it safe.
  auto* owned = new std::shared_ptr<State>(state_);
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(parameter));
        State& s = **state;
        s.result = SendMessageW(s.window, s.message, s.wParam, s.lParam);
        SetEvent(s.done);
        return 0;
      },
      owned, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
  } else {
    delete owned;
    SetEvent(state_->done);
  }
}

AsyncSend::~AsyncSend() = default;

bool AsyncSend::Wait(Millis timeout) {
  return WaitForSingleObject(state_->done, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

LRESULT AsyncSend::Result() const { return state_->result; }

// ---- clipboard ----

HGLOBAL GlobalUnicodeText(std::wstring_view text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (memory == nullptr) return nullptr;
  auto* data = static_cast<wchar_t*>(GlobalLock(memory));
  if (data == nullptr) {
    GlobalFree(memory);
    return nullptr;
  }
  std::copy_n(text.data(), text.size(), data);
  data[text.size()] = L'\0';
  GlobalUnlock(memory);
  return memory;
}

bool SetClipboardText(std::string_view utf8) {
  const std::wstring text = Wide(utf8);
  if (!OpenClipboardSoon()) return false;
  bool stored = false;
  if (EmptyClipboard()) {
    if (HGLOBAL memory = GlobalUnicodeText(text)) {
      stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      if (!stored) GlobalFree(memory);
    }
  }
  CloseClipboard();
  return stored;
}

std::optional<std::string> GetClipboardText() {
  if (!OpenClipboardSoon()) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Utf8(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool EmptyTheClipboard() {
  if (!OpenClipboardSoon()) return false;
  const bool emptied = EmptyClipboard() != FALSE;
  CloseClipboard();
  return emptied;
}

// ---- windows of our own ----

HWND CreateDriverWindow(const DriverWindowClass& windowClass, const wchar_t* title, DWORD style,
                        int x, int y, int width, int height, void* self) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW registration{};
  registration.lpfnWndProc = windowClass.procedure;
  registration.hInstance = instance;
  registration.hbrBackground = windowClass.background;
  registration.lpszClassName = windowClass.name;
  // Fails from the second window of a class on, which then uses the first registration.
  RegisterClassW(&registration);
  HWND window = CreateWindowW(windowClass.name, title, style, x, y, width, height, nullptr,
                              nullptr, instance, nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  return window;
}

struct WindowThread::State {
  std::function<HWND()> make;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  HWND window = nullptr;
  ~State() { CloseHandle(ready); }
};

WindowThread::WindowThread(std::function<HWND()> make) : state_(std::make_unique<State>()) {
  state_->make = std::move(make);
  state_->thread = CreateThread(nullptr, 0, &WindowThread::Run, state_.get(), 0, &state_->threadId);
  if (state_->thread) WaitForSingleObject(state_->ready, 10000);
}

WindowThread::~WindowThread() {
  if (!state_->thread) return;
  if (state_->window) PostMessageW(state_->window, WM_CLOSE, 0, 0);
  WaitForSingleObject(state_->thread, 10000);
  CloseHandle(state_->thread);
}

HWND WindowThread::Window() const { return state_->window; }

DWORD WindowThread::ThreadId() const { return state_->threadId; }

DWORD WINAPI WindowThread::Run(void* parameter) {
  auto* state = static_cast<State*>(parameter);
  state->window = state->make();
  SetEvent(state->ready);
  if (!state->window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// ---- a clipboard viewer of our own ----

struct ClipboardViewer::State {
  HWND next = nullptr;
  volatile LONG notifications = 0;
  std::unique_ptr<WindowThread> thread;  // last, so it ends before the rest goes

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_DRAWCLIPBOARD:
        if (self) {
          InterlockedIncrement(&self->notifications);
          if (self->next) SendMessageW(self->next, message, wParam, lParam);
        }
        return 0;
      case WM_CHANGECBCHAIN:
        if (self) {
          if (reinterpret_cast<HWND>(wParam) == self->next) {
            self->next = reinterpret_cast<HWND>(lParam);
          } else if (self->next) {
            SendMessageW(self->next, message, wParam, lParam);
          }
        }
        return 0;
      case WM_DESTROY:
        if (self) ChangeClipboardChain(window, self->next);
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }
};

ClipboardViewer::ClipboardViewer() : state_(std::make_unique<State>()) {
  State* state = state_.get();
  state_->thread = std::make_unique<WindowThread>([state] {
    HWND window = CreateDriverWindow({L"QuorvexDriverClipboardViewer", State::Procedure}, L"",
                                     WS_OVERLAPPED, 0, 0, 10, 10, state);
    if (window) state->next = SetClipboardViewer(window);
    return window;
  });
}

ClipboardViewer::~ClipboardViewer() = default;

HWND ClipboardViewer::Window() const { return state_->thread->Window(); }

long ClipboardViewer::Notifications() const {
  return InterlockedCompareExchange(&state_->notifications, 0, 0);
}

// ---- the tray ----

std::vector<TrayTool> TrayTools() {
  std::vector<TrayTool> tools;
  const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray) return tools;
  const DWORD shell = ProcessOf(tray);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, shell);
  if (!process) return tools;
  constexpr std::size_t kTextChars = 1024;
  constexpr std::size_t kTextOffset = 1024;
  auto* remote = static_cast<char*>(VirtualAllocEx(
      process, nullptr, kTextOffset + kTextChars * sizeof(wchar_t), MEM_COMMIT | MEM_RESERVE,
      PAGE_READWRITE));
  if (remote) {
    auto* remoteText = reinterpret_cast<wchar_t*>(remote + kTextOffset);
    for (HWND window : TopLevelWindows()) {
      if (ClassOf(window) != TOOLTIPS_CLASSW || ProcessOf(window) != shell) continue;
      DWORD_PTR count = 0;
      SendMessageTimeoutW(window, TTM_GETTOOLCOUNT, 0, 0, SMTO_NORMAL, 2000, &count);
      for (DWORD_PTR i = 0; i < count; ++i) {
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.lpszText = remoteText;
        const std::vector<wchar_t> blank(kTextChars, L'\0');
        SIZE_T moved = 0;
        WriteProcessMemory(process, remote, &info, sizeof info, &moved);
        WriteProcessMemory(process, remoteText, blank.data(), blank.size() * sizeof(wchar_t),
                           &moved);
        DWORD_PTR found = 0;
        if (!SendMessageTimeoutW(window, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(remote),
                                 SMTO_NORMAL, 2000, &found) ||
            !found) {
          continue;
        }
        ReadProcessMemory(process, remote, &info, sizeof info, &moved);
        info.lpszText = remoteText;
        WriteProcessMemory(process, remote, &info, sizeof info, &moved);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, TTM_GETTEXTW, kTextChars, reinterpret_cast<LPARAM>(remote),
                            SMTO_NORMAL, 2000, &ignored);
        std::vector<wchar_t> text(kTextChars, L'\0');
        ReadProcessMemory(process, remoteText, text.data(), text.size() * sizeof(wchar_t), &moved);
        text.back() = L'\0';
        tools.push_back({info.hwnd, Utf8(text.data())});
      }
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return tools;
}

bool TrayIconExists(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = 0;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// ---- the program ----

Program::~Program() {
  Kill();
  if (mirrorHook_) UnhookWindowsHookEx(mirrorHook_);
  if (dispatchHook_) UnhookWindowsHookEx(dispatchHook_);
  if (mirrorView_) UnmapViewOfFile(mirrorView_);
  if (mirrorMapping_) CloseHandle(mirrorMapping_);
  if (mirrorLock_) CloseHandle(mirrorLock_);
  if (thread_) CloseHandle(thread_);
  if (process_) CloseHandle(process_);
}

PROCESS_INFORMATION LaunchProgram(Claim claim, std::wstring_view key, std::wstring_view arguments) {
  PROCESS_INFORMATION info{};
  const std::string program = Env("QV_PROGRAM");
  if (program.empty()) return info;
  const std::wstring path = WindowsPath(program);
  // The child inherits the variable; the driver's own copy goes back as it was.
  static long launched = 0;
  const std::wstring own = !key.empty() ? std::wstring(key)
                                        : L"e2e-" + std::to_wstring(GetCurrentProcessId()) +
                                              L"-" + std::to_wstring(++launched);
  SetEnvironmentVariableW(kInstanceKeyVariable, claim == Claim::Own ? own.c_str() : nullptr);
  SetEnvironmentVariableW(win::kTestCountersVariable, L"1");
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + std::wstring(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Wine now and then fails a start with ERROR_INTERNAL_ERROR before the program runs
  // a line of its own (once in four full runs here); a second start then works.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &info) != FALSE;
    error = GetLastError();
    if (!started && error != ERROR_INTERNAL_ERROR) break;
  }
  SetEnvironmentVariableW(kInstanceKeyVariable, nullptr);
  SetEnvironmentVariableW(win::kTestCountersVariable, nullptr);
  if (!started) info = PROCESS_INFORMATION{};
  SetLastError(error);
  return info;
}

std::string Program::Start(Claim claim, std::wstring_view arguments) {
  const std::string program = Env("QV_PROGRAM");
  if (program.empty()) return "QV_PROGRAM names no program";
  const PROCESS_INFORMATION info = LaunchProgram(claim, {}, arguments);
  if (!info.hProcess) {
    return "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
  }
  process_ = info.hProcess;
  thread_ = info.hThread;
  processId_ = info.dwProcessId;

  const bool shown = WaitUntil(
      [&] {
        for (HWND found = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); found;
             found = FindWindowExW(nullptr, found, kMainWindowClass, nullptr)) {
          if (ProcessOf(found) == processId_ && IsWindowVisible(found)) {
            window_ = found;
            return true;
          }
        }
        return !Running();
      },
      30_s);
  if (!shown || !window_) return Running() ? "the main window did not show" : "the program ended";
  threadId_ = GetWindowThreadProcessId(window_, nullptr);

  const auto names = mirror::NamesFor(processId_);
  mirrorMapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      mirror::kBytes, names.mapping);
  mirrorLock_ = CreateMutexW(nullptr, FALSE, names.lock);
  if (!mirrorMapping_ || !mirrorLock_) return "cannot create the log mirror";
  mirrorView_ = MapViewOfFile(mirrorMapping_, FILE_MAP_READ, 0, 0, 0);
  const HMODULE library = MirrorLibrary();
  const auto procedure = library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                       GetProcAddress(library, mirror::kHookProcedure)))
                                 : nullptr;
  if (!procedure || !mirrorView_) return "cannot load log_mirror.dll";
  mirrorHook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, procedure, library, threadId_);
  if (!mirrorHook_) return "cannot hook the log mirror into the program";
  const auto counter = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
      GetProcAddress(library, mirror::kDispatchHookProcedure)));
  dispatchHook_ = counter ? SetWindowsHookExW(WH_GETMESSAGE, counter, library, threadId_) : nullptr;
  if (!dispatchHook_) return "cannot hook the dispatch counter into the program";

  // The icon is added before the window shows; the shell may take a moment to list it.
  if (!FindTrayIcon(10_s)) return "the tray icon did not come";
  // The program listens to the clipboard once its browser box is hosted, with a
  // message it posts right after adding the icon; a message posted now comes after
  // that one, and once it is taken the listener is in place.
  if (std::string unsettled = Settle(10_s); !unsettled.empty()) return unsettled;
  return {};
}

bool Program::FindTrayIcon(Millis timeout) {
  const auto hide = [&](bool hidden) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayIconId;
    data.uFlags = NIF_STATE;
    data.dwState = hidden ? NIS_HIDDEN : 0;
    data.dwStateMask = NIS_HIDDEN;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  };
  // The windows in `now` that are not in `then`.
  const auto added = [](const std::vector<HWND>& now, const std::vector<HWND>& then) {
    std::vector<HWND> windows;
    for (HWND window : now) {
      if (std::find(then.begin(), then.end(), window) == then.end()) windows.push_back(window);
    }
    return windows;
  };
  // Polls the shown windows into `now` until one of `from` has gone, or come.
  const auto change = [&](std::vector<HWND>& now, const std::vector<HWND>& from, bool gone) {
    return WaitUntil(
        [&] {
          now = ShownTrayIconWindows();
          return !(gone ? added(from, now) : added(now, from)).empty();
        },
        2_s, 20_ms);
  };
  return WaitUntil(
      [&] {
        // Hidden and shown again, this program's icon is the one window that goes and
        // comes back; the shell accepts the change only for an icon it holds.
        const std::vector<HWND> shown = ShownTrayIconWindows();
        if (!hide(true)) return false;
        std::vector<HWND> hidden, back;
        const bool went = change(hidden, shown, true);
        hide(false);
        const bool came = change(back, hidden, false);
        if (!went || !came || added(shown, hidden).size() != 1 ||
            added(back, hidden).size() != 1) {
          return false;
        }
        trayIconWindow_ = added(back, hidden).front();
        return true;
      },
      timeout);
}

bool Program::Running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::WaitForExit(Millis timeout) {
  if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

void Program::Kill() {
  if (!Running()) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 10000);
}

std::optional<std::string> Program::TextOf(HWND window, Millis timeout) const {
  auto text = WideTextOf(window, timeout);
  if (!text) return std::nullopt;
  return Utf8(*text);
}

std::string Program::ControlText(int id) const { return TextOf(Control(id)).value_or(""); }

HWND Program::ResultView() const {
  return FindWindowExW(Control(kId超文本浏览框1), nullptr, WC_LINK, nullptr);
}

std::string Program::ResultText() const {
  HWND view = ResultView();
  return view ? TextOf(view).value_or("") : "";
}

bool Program::Checked(int id) const {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(Control(id), BM_GETCHECK, 0, 0, SMTO_NORMAL, 10000, &state);
  return state == BST_CHECKED;
}

std::vector<LogEntry> Program::Log() const { return ParseLog(LogText()); }

std::vector<LogEntry> Program::MirroredLog() const {
  if (!mirrorView_) return {};
  const DWORD wait = WaitForSingleObject(mirrorLock_, 5000);
  const auto* header = reinterpret_cast<const mirror::Header*>(mirrorView_);
  const std::wstring text(reinterpret_cast<const wchar_t*>(header + 1),
                          std::min(header->length, mirror::kMaxChars));
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(mirrorLock_);
  return ParseLog(Utf8(text));
}

UINT Program::MirroredCodePage() const {
  if (!mirrorView_) return 0;
  return reinterpret_cast<const mirror::Header*>(mirrorView_)->codePage;
}

std::optional<std::size_t> Program::LogLength(Millis timeout) const {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(Control(kId编辑框3), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL,
                           static_cast<UINT>(timeout.count()), &length)) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(length);
}

bool Program::WaitForLog(const std::function<bool(const std::vector<std::string>&)>& condition,
                         Millis timeout) const {
  return WaitUntil([&] { return condition(LogMessages()); }, timeout, 100_ms);
}

bool Program::WaitForLogMessage(std::string_view message, Millis timeout, int count) const {
  return WaitForLog(
      [&](const std::vector<std::string>& messages) {
        return std::count(messages.begin(), messages.end(), message) >= count;
      },
      timeout);
}

namespace {

const mirror::Dispatches* DispatchesOf(const void* view) {
  return view ? &static_cast<const mirror::Header*>(view)->dispatches : nullptr;
}

}  // namespace

long Program::ClipboardUpdates() const {
  const auto* counts = DispatchesOf(mirrorView_);
  return counts ? counts->clipboardUpdates : 0;
}

long Program::TimerFires() const {
  const auto* counts = DispatchesOf(mirrorView_);
  return counts ? counts->timerFires : 0;
}

std::string Program::WaitForClipboardExamined(long updatesBefore, Millis timeout) const {
  const auto* counts = DispatchesOf(mirrorView_);
  if (!counts) return "no dispatch counts";
  if (!WaitUntil([&] { return counts->clipboardUpdates > updatesBefore; }, timeout, 1_ms)) {
    return "the program heard of no clipboard change";
  }
  // The examination runs on the first of the timers after the update.
  if (!WaitUntil([&] { return counts->lastTimer > counts->lastUpdate; }, timeout, 1_ms)) {
    return "no examination followed the change";
  }
  // Taken after the examination's timer: its handling has returned.
  return Settle(timeout);
}

std::string Program::Settle(Millis timeout) const {
  const auto* counts = DispatchesOf(mirrorView_);
  if (!counts) return "no dispatch counts";
  // Twice: what a handler running at the first post posts itself (the log's batched
  // lines, a timer of no delay) comes before the second.
  for (int round = 0; round < 2; ++round) {
    const LONG before = counts->probes;
    if (!PostMessageW(window_, WM_NULL, 0, 0)) return "cannot post";
    if (!WaitUntil([&] { return counts->probes > before; }, timeout, 1_ms)) {
      return "the window took no posted message";
    }
  }
  return {};
}

AsyncSend Program::SetLinkText(std::string_view utf8) const {
  return AsyncSend::SetText(Control(kId编辑框1), utf8);
}

bool Program::IsMessageBox(HWND window) const {
  return ProcessOf(window) == processId_ && ClassOf(window) == L"#32770" &&
         IsWindowVisible(window) && TextOf(window, 2_s) == Utf8(u8"信息：");
}

MessageBoxInfo Program::ReadMessageBox(HWND window) const {
  MessageBoxInfo box;
  box.window = window;
  for (HWND child : ChildWindows(box.window)) {
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      box.buttons.push_back(GetDlgCtrlID(child));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        // Wine keeps an empty icon control in every box; only an icon in it counts.
        DWORD_PTR icon = 0;
        SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_NORMAL, 5000, &icon);
        box.hasIcon = box.hasIcon || icon != 0;
      } else if (auto text = TextOf(child, 5_s); text && text->size() > box.text.size()) {
        box.text = *text;
      }
    }
  }
  return box;
}

std::optional<MessageBoxInfo> Program::WaitForMessageBox(Millis timeout) const {
  HWND found = nullptr;
  const bool shown = WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows()) {
          if (IsMessageBox(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeout);
  if (!shown) return std::nullopt;
  return ReadMessageBox(found);
}

std::vector<MessageBoxInfo> Program::MessageBoxes() const {
  std::vector<MessageBoxInfo> boxes;
  for (HWND window : TopLevelWindows()) {
    if (IsMessageBox(window)) boxes.push_back(ReadMessageBox(window));
  }
  return boxes;
}

std::optional<MessageBoxInfo> Program::WaitForMessageBoxWith(std::string_view text,
                                                             Millis timeout) const {
  std::optional<MessageBoxInfo> found;
  WaitUntil(
      [&] {
        for (const auto& box : MessageBoxes()) {
          if (box.text == text) found = box;
        }
        return found.has_value();
      },
      timeout);
  return found;
}

bool Program::DismissMessageBox(const MessageBoxInfo& box, Millis timeout) const {
  PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box.window, IDOK)));
  return WaitUntil([&] { return !IsWindow(box.window); }, timeout);
}

void Program::PostTrayEvent(UINT event) const {
  POINT cursor{};
  GetCursorPos(&cursor);
  PostMessageW(window_, kTrayCallbackMessage, MAKEWPARAM(cursor.x, cursor.y),
               MAKELPARAM(event, kTrayIconId));
}

void Program::PostTrayMouse(UINT mouseMessage) const {
  PostTrayEvent(mouseMessage);
  if (mouseMessage == WM_LBUTTONUP) PostTrayEvent(NIN_SELECT);
  if (mouseMessage == WM_RBUTTONUP) PostTrayEvent(WM_CONTEXTMENU);
}

bool Program::ClickTrayIcon(UINT upMessage) const {
  if (!trayIconWindow_) return false;
  const UINT down = upMessage == WM_RBUTTONUP ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  const WPARAM keys = upMessage == WM_RBUTTONUP ? MK_RBUTTON : MK_LBUTTON;
  const LPARAM at = MAKELPARAM(4, 4);
  return PostMessageW(trayIconWindow_, down, keys, at) && PostMessageW(trayIconWindow_, upMessage, 0, at);
}

bool Program::TrayIconShown() const { return TrayIconExists(window_, kTrayIconId); }

std::optional<std::string> Program::TrayTooltip() const {
  if (!trayIconWindow_) return std::nullopt;
  for (const auto& tool : TrayTools()) {
    if (tool.iconWindow == trayIconWindow_) return tool.tooltip;
  }
  return std::nullopt;
}

bool Program::WaitVisible(bool visible, Millis timeout) const {
  return WaitUntil([&] { return Visible() == visible; }, timeout);
}

bool Program::Responds(Millis timeout) const {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL,
                             static_cast<UINT>(timeout.count()), &ignored) != 0;
}

std::optional<ResourceCounts> Program::Resources() const {
  if (!Running()) return std::nullopt;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId_);
  if (!process) return std::nullopt;
  ResourceCounts counts;
  bool read = GetProcessHandleCount(process, &counts.handles) != FALSE;
  counts.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
  counts.userObjects = GetGuiResources(process, GR_USEROBJECTS);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  read = read && GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                      sizeof memory);
  counts.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
  CloseHandle(process);
  const auto entries = HandleTableEntries(processId_);
  if (!read || !entries) return std::nullopt;
  counts.handleEntries = *entries;
  for (HWND window : TopLevelWindows()) {
    if (ProcessOf(window) == processId_) counts.windows += 1 + ChildWindows(window).size();
  }
  const UINT message = RegisterWindowMessageW(win::kHeldHandlesMessage);
  const auto ask = [&](WPARAM kind) -> std::optional<long> {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window_, message, kind, 0, SMTO_NORMAL, 10000, &answer)) {
      return std::nullopt;
    }
    return static_cast<long>(static_cast<LRESULT>(answer));
  };
  if (ask(win::kHandleKindCount) != win::kHandleKindCount) return std::nullopt;
  for (int kind = 0; kind < win::kHandleKindCount; ++kind) {
    const auto held = ask(static_cast<WPARAM>(kind));
    if (!held) return std::nullopt;
    counts.held[static_cast<std::size_t>(kind)] = *held;
  }
  return counts;
}

}  // namespace qv::e2e
