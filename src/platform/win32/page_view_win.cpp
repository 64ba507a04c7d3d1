#include "platform/win32/page_view_win.h"

#include <commctrl.h>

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
}

Text PageView::LinkAddress(std::wstring_view controlUrl) const {
  // By address, not by NMLINK's iLink: Wine counts the text between links there too.
  for (const MarkupRun& run : reader_.Runs()) {
    if (!run.href.empty() && ControlUrl(run.href) == controlUrl) return run.href;
  }
  return {};
}

void PageView::Fit() {
  RECT area;
  ::GetClientRect(::GetParent(window_.Get()), &area);
  ::MoveWindow(window_.Get(), 0, 0, area.right, area.bottom, TRUE);
}

}  // namespace qv::win
