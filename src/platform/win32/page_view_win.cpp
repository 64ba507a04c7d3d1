#include "platform/win32/page_view_win.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/wide_text_win.h"

namespace qv::win {
namespace {

// A zero-width space after "<" keeps "<a" and "</a" in shown text from reading as
// the control's only tags; nothing else in its text is markup.
constexpr wchar_t kTagBreaker = L'\x200B';
constexpr std::size_t kLongestControlUrl = 2048;

void AppendShown(std::wstring& markup, std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    markup += text[i];
    if (text[i] != L'<' || i + 1 == text.size()) continue;
    const wchar_t next = text[i + 1];
    if (next == L'a' || next == L'A' || next == L'/') markup += kTagBreaker;
  }
}

}  // namespace

std::wstring ControlUrl(const Text& href) {
  // The address only has to tell the control which link it is: a click finds the
  // whole one in the runs. The control keeps at most L_MAX_URL_LENGTH characters,
  // and a quote would end the attribute.
  std::wstring wide = ToUtf16(href);
  if (wide.size() > kLongestControlUrl) wide.resize(kLongestControlUrl);
  std::wstring url;
  for (wchar_t c : wide) {
    if (c == L'"') {
      url += L"%22";
    } else {
      url += c;
    }
  }
  return url;
}

std::wstring LinkMarkup(const std::vector<MarkupRun>& runs) {
  std::wstring markup;
  for (const MarkupRun& run : runs) {
    const std::wstring text = ToUtf16(run.text);
    if (run.href.empty()) {
      AppendShown(markup, text);
      continue;
    }
    markup += L"<a href=\"" + ControlUrl(run.href) + L"\">";
    AppendShown(markup, text);
    markup += L"</a>";
  }
  return markup;
}

std::unique_ptr<PageView> PageView::Create(HWND parent, int id) {
  // Not among the classes start-up registers: only a box without an HTML engine
  // needs it, and only once something is written.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LINK_CLASS};
  ::InitCommonControlsEx(&classes);
  RECT area;
  ::GetClientRect(parent, &area);
  HWND window = ::CreateWindowExW(
      0, WC_LINK, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, area.right, area.bottom, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return std::unique_ptr<PageView>(new PageView(window));
}

void PageView::Append(const Text& markup) {
  reader_.Read(markup);
  ::SetWindowTextW(window_.Get(), LinkMarkup(reader_.Runs()).c_str());
  Layout(true);
}

void PageView::Replace(const Text& markup) {
  reader_ = MarkupReader{};
  reader_.Read(markup);
  ::SetWindowTextW(window_.Get(), LinkMarkup(reader_.Runs()).c_str());
  // The newest block stands first: the view opens at its top.
  scroll_ = 0;
  Layout();
}

Text PageView::LinkAddress(std::wstring_view controlUrl) const {
  // By address, not by NMLINK's iLink: Wine counts the text between links there too.
  for (const MarkupRun& run : reader_.Runs()) {
    if (!run.href.empty() && ControlUrl(run.href) == controlUrl) return run.href;
  }
  return {};
}

int PageView::TextHeight(int width) const {
  // The control measures its text at its current width.
  ::SetWindowPos(window_.Get(), nullptr, 0, 0, width, 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  SIZE size{};
  auto height = static_cast<int>(
      ::SendMessageW(window_.Get(), LM_GETIDEALHEIGHT, static_cast<WPARAM>(width),
                     reinterpret_cast<LPARAM>(&size)));
  return std::max(height, static_cast<int>(size.cy));
}

void PageView::Layout(bool toEnd) {
  // Showing or hiding the scroll bar resizes the parent, which lays out again.
  if (layingOut_) return;
  layingOut_ = true;
  HWND parent = ::GetParent(window_.Get());
  RECT area;
  ::GetClientRect(parent, &area);
  const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
  const int fullWidth = area.right + (barShown_ ? bar : 0);
  page_ = area.bottom;
  int height = TextHeight(fullWidth);
  const bool needsBar = height > page_;
  if (needsBar) height = TextHeight(fullWidth - bar);
  if (needsBar != barShown_) {
    ::ShowScrollBar(parent, SB_VERT, needsBar);
    barShown_ = needsBar;
  }
  total_ = std::max(height, page_);
  scroll_ = toEnd ? total_ - page_ : std::clamp(scroll_, 0, total_ - page_);
  if (needsBar) {
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, total_ - 1,
                    static_cast<UINT>(page_), scroll_, 0};
    ::SetScrollInfo(parent, SB_VERT, &info, TRUE);
  }
  ::MoveWindow(window_.Get(), 0, -scroll_, needsBar ? fullWidth - bar : fullWidth, total_, TRUE);
  layingOut_ = false;
}

void PageView::Scroll(int request) {
  const int line = std::max(1, page_ / 10);
  SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(::GetParent(window_.Get()), SB_VERT, &info);
  switch (request) {
    case SB_LINEUP: scroll_ -= line; break;
    case SB_LINEDOWN: scroll_ += line; break;
    case SB_PAGEUP: scroll_ -= page_; break;
    case SB_PAGEDOWN: scroll_ += page_; break;
    case SB_TOP: scroll_ = 0; break;
    case SB_BOTTOM: scroll_ = total_; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scroll_ = info.nTrackPos; break;
    default: return;
  }
  Layout();
}

void PageView::Wheel(int delta) {
  scroll_ -= delta * std::max(1, page_ / 10) * 3 / WHEEL_DELTA;
  Layout();
}

}  // namespace qv::win
