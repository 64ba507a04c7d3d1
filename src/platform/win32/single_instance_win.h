// One copy of the program per session. The first copy claims a name before its
// window exists and publishes the window once made; a later copy finds that window
// through the name, asks it to come forward and ends without a window of its own.
#pragma once

#include <string>

#include "platform/win32/handle.h"
#include "platform/win32/windows_include.h"

namespace qv::win {

class SingleInstance {
 public:
  // Claims "Local\" + name: the session's namespace, so other users' copies on the
  // same machine do not count. A claim that cannot be made counts as first.
  explicit SingleInstance(const std::wstring& name);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  [[nodiscard]] bool First() const { return first_; }
  // The first copy's main window, for later copies to find.
  void Publish(HWND window);
  // From a later copy: waits up to timeoutMs for the first copy's window (that copy
  // may still be starting), lets its process take the foreground and posts it the
  // message. False when no window was published in time.
  bool Signal(UINT message, DWORD timeoutMs) const;

 private:
  KernelHandle mapping_;  // holds the claim for as long as the process lives
  MappedView view_;       // the published window handle, 64 bits
  bool first_ = true;
};

}  // namespace qv::win
