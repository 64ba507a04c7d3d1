// Thin wrappers over the standard controls, with their events as plain callback
// members. Every event takes one path: the parent hands each WM_COMMAND to
// RouteControlCommand, and the control's own messages come through its subclass.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/win32/windows_include.h"

namespace qv::win {

class MessagePump;

class ControlWindow {
 public:
  virtual ~ControlWindow();
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  [[nodiscard]] HWND Handle() const { return window_; }
  // The wrapper of a control, or none.
  [[nodiscard]] static ControlWindow* From(HWND control);

  // Tab pressed in the control; backwards with Shift held. Unset: the control's
  // own handling of the key.
  std::function<void(bool backwards)> onTab;

 protected:
  // Takes the control over: its messages pass through OnMessage from now on. Once
  // the pump (when given) has stopped, no event of the control runs.
  ControlWindow(HWND window, const MessagePump* pump);
  [[nodiscard]] bool HandlingStopped() const;
  // Runs the callback unless handling has stopped; a copy, since a handler may
  // replace the callback while it runs.
  template <typename... Args>
  void Raise(const std::function<void(Args...)>& callback, Args... args) const {
    if (!callback || HandlingStopped()) return;
    std::function<void(Args...)> call = callback;
    call(args...);
  }
  // True when the message is used up, its result in `result`.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // A notification code of WM_COMMAND that the parent received from the control.
  virtual void OnNotify(WORD) {}

 private:
  friend bool RouteControlCommand(WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  HWND window_;
  const MessagePump* pump_;
};

// The parent's WM_COMMAND, to the wrapper of the control that sent it; false when
// the sender has none.
bool RouteControlCommand(WPARAM wParam, LPARAM lParam);

class EditBox final : public ControlWindow {
 public:
  explicit EditBox(HWND window, const MessagePump* pump = nullptr) : ControlWindow(window, pump) {}

  // The text changed: typed, pasted, put there by another program, or written.
  std::function<void()> onTextChanged;
  // Enter pressed in a single-line box. Set, the key is the handler's alone.
  std::function<void()> onEnter;
  // The first click after the box gets the focus selects all its text, so that a
  // paste replaces it; later clicks place the caret as usual.
  bool selectAllOnFirstClick = false;

  // Puts the text in; onTextChanged then runs once, after the text is in place and
  // before this returns, also when the text did not change.
  void Write(std::wstring_view text);
  [[nodiscard]] std::wstring Read() const;

 private:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnNotify(WORD code) override;
  bool writing_ = false;
  bool firstClick_ = false;
};

class CheckBox final : public ControlWindow {
 public:
  explicit CheckBox(HWND window, const MessagePump* pump = nullptr) : ControlWindow(window, pump) {}
  [[nodiscard]] bool Checked() const;
  void SetChecked(bool checked);
};

class PushButton final : public ControlWindow {
 public:
  explicit PushButton(HWND window, const MessagePump* pump = nullptr) : ControlWindow(window, pump) {}
  // A click, or Enter or Space while the button has the focus.
  std::function<void()> onClick;

 private:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnNotify(WORD code) override;
};

// A text for a single-line box: every line break (CR LF, CR or LF) one space.
//   JoinLines(L"a\r\nb\nc") == L"a b c"
[[nodiscard]] std::wstring JoinLines(std::wstring_view text);

}  // namespace qv::win
