// The program the user is typing in: a window of the driver's own with an edit box,
// on a thread of its own so that keystrokes reach it while the test waits.
#pragma once

#include <string>
#include <string_view>

#include "driver.h"

namespace qv::e2e {

class UserWindow {
 public:
  UserWindow()
      : thread_([this] {
          HWND window = CreateDriverWindow(
              {L"QuorvexDriverUserWindow", Procedure, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)},
              L"editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 660, 80, 420, 200, this);
          if (window) {
            edit_ = CreateWindowW(L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                  10, 10, 380, 30, window, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
          }
          return window;
        }) {}
  UserWindow(const UserWindow&) = delete;
  UserWindow& operator=(const UserWindow&) = delete;

  [[nodiscard]] HWND Window() const { return thread_.Window(); }

  // Takes the foreground and puts the keyboard focus into the edit box, as a click
  // into it would; true once both hold.
  bool TakeKeyboard(Millis timeout) {
    PostMessageW(thread_.Window(), kTakeKeyboard, 0, 0);
    return WaitUntil([&] { return HasKeyboard(); }, timeout);
  }
  // Its window is the foreground and its edit box has the focus.
  [[nodiscard]] bool HasKeyboard() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == thread_.Window() &&
           GetGUIThreadInfo(thread_.ThreadId(), &info) && info.hwndFocus == edit_;
  }
  [[nodiscard]] std::string Text() const {
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(edit_, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                        5000, &copied);
    return Utf8(std::wstring_view(text, copied));
  }

  // Presses and releases each key as the keyboard does: input for whichever window
  // has the focus. Letters and digits, typed lower case.
  static bool Type(std::string_view keys) {
    std::vector<INPUT> inputs;
    for (char key : keys) {
      const WORD vk = static_cast<WORD>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
      for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
      }
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
  }

 private:
  static constexpr UINT kTakeKeyboard = WM_APP + 1;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<UserWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case kTakeKeyboard:
        SetForegroundWindow(window);
        if (self) SetFocus(self->edit_);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  HWND edit_ = nullptr;
  WindowThread thread_;  // last: made after the rest and ended before it
};

}  // namespace qv::e2e
