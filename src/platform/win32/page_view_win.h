// The browser box's own view of what a run writes, where the system has no HTML
// engine to show it: the text of the markup in a SysLink control, whose links the
// user clicks and whose text WM_GETTEXT reads.
#pragma once

#include "platform/win32/windows_include.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markup_text.h"
#include "platform/win32/handle.h"

namespace qv::win {

class PageView {
 public:
  // A SysLink covering the parent's client area, above its other children; null
  // when it cannot be made.
  static std::unique_ptr<PageView> Create(HWND parent, int id);
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  [[nodiscard]] HWND Window() const { return window_.Get(); }
  // Adds the markup's text after what is shown, as a document takes a write.
  void Append(const Text& markup);
  // Shows the markup's text alone, from its top, as a document rendered anew.
  void Replace(const Text& markup);
  // The whole address of the link the control knows by this one (NMLINK's
  // szUrl, which the control cuts short); empty when none matches.
  [[nodiscard]] Text LinkAddress(std::wstring_view controlUrl) const;
  // Lays the control out in the parent's client area: as wide, as tall as its
  // text (at least as the area), with a scroll bar on the parent where it is
  // taller. toEnd scrolls to its end, as each write does.
  void Layout(bool toEnd = false);
  // The parent's WM_VSCROLL request and WM_MOUSEWHEEL delta.
  void Scroll(int request);
  void Wheel(int delta);
  // How far the text is scrolled, in pixels.
  [[nodiscard]] int ScrollPosition() const { return scroll_; }

 private:
  explicit PageView(HWND window) : window_(window) {}
  [[nodiscard]] int TextHeight(int width) const;

  WindowHandle window_;
  MarkupReader reader_;
  int scroll_ = 0;
  int page_ = 0;
  int total_ = 0;
  bool barShown_ = false;
  bool layingOut_ = false;
};

// The control's text for the runs: each link as <a href="...">, every other "<"
// that the control could take for a tag kept from being one.
[[nodiscard]] std::wstring LinkMarkup(const std::vector<MarkupRun>& runs);
// A link's address as the control is given it: no quote, at most 2048 characters.
[[nodiscard]] std::wstring ControlUrl(const Text& href);

}  // namespace qv::win
