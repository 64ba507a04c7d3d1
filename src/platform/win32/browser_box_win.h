// The browser box: the system's web-browser control in a small OLE container of
// ours, and the document writes through automation. The box keeps every page in the
// box: navigations and new windows go to the default browser instead.
#pragma once

#include "platform/win32/windows_include.h"

#include <exdisp.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string_view>

#include "platform/desktop.h"
#include "platform/win32/handle.h"
#include "platform/win32/page_view_win.h"

namespace qv::win {

class BrowserSite;
class BrowserEvents;

class BrowserBox {
 public:
  // The host child window alone, an empty area until Embed puts the control in; null
  // only when the window cannot be made.
  static std::unique_ptr<BrowserBox> CreateHost(HWND parent, int id, const RECT& bounds);
  // Puts the web-browser control into the host on "about:blank" (OLE must be
  // initialised on the thread); false when the system has none or it is in already.
  bool Embed();
  // The same with a control the caller made.
  bool Embed(ComPtr<IOleObject> control);
  // Lets go of the control in the order OLE asks: its events unadvised, the control
  // closed and told it has no site, then every pointer released. Also on destruction.
  void Release();
  ~BrowserBox();
  BrowserBox(const BrowserBox&) = delete;
  BrowserBox& operator=(const BrowserBox&) = delete;

  [[nodiscard]] HWND Window() const { return window_; }
  [[nodiscard]] bool HasBrowser() const { return browser_.Valid(); }
  [[nodiscard]] IWebBrowser2* Browser() const { return browser_.Get(); }
  // The document the control shows now; none without the control or an HTML engine.
  [[nodiscard]] ComPtr<IDispatch> CurrentDocument() const;
  // What a run writes into: the control's document, or where there is none our own
  // view of the writes in the box's place, made on first need (and kept from then
  // on). Writes into the view once it is gone do nothing.
  [[nodiscard]] std::shared_ptr<Document> OpenDocument();
  // The view, once a write had no document to go to.
  [[nodiscard]] PageView* View() const { return view_.get(); }
  // A key message for a window inside the box goes to the control's active object
  // first, as an in-place container's loop must: Tab between links, Ctrl+C. True when
  // the control used it up; it is then neither translated nor dispatched.
  bool OfferKey(MSG& message) const;
  // An address for the default browser: a click (or Enter) on one of the view's
  // links, or a navigation or new window of the control, which the box cancelled.
  std::function<void(const Text& url)> onLinkClicked;

 private:
  explicit BrowserBox(HWND window);
  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnHostSized();

  HWND window_;
  std::shared_ptr<PageView> view_;
  ComPtr<BrowserSite> site_;
  ComPtr<IOleObject> object_;
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IOleInPlaceActiveObject> active_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<BrowserEvents> events_;
  ComPtr<IConnectionPoint> eventSource_;
  DWORD eventCookie_ = 0;
};

// Whether the control may go to the address itself: only its own blank page (and
// places in it). Everything else is cancelled and handed to the default browser.
//   StaysInBox(L"about:blank") == true; StaysInBox(L"http://h/f") == false
[[nodiscard]] bool StaysInBox(std::wstring_view url);

// Calls the document's "write" through IDispatch with one VT_BSTR argument, the
// text converted from 936, as script's document.write(text) does. False when the
// object has no such method or the call fails.
bool WriteDocument(IDispatch* document, const Text& text);

// Renders the markup anew: the document's "open" (as "text/html"), one "write" and
// "close", through IDispatch by name as script calls them. False when a call fails;
// nothing is written when the document cannot be opened.
bool ReplaceDocument(IDispatch* document, const Text& markup);

// A browser-box document held for the length of a run.
class DispatchDocument final : public Document {
 public:
  explicit DispatchDocument(ComPtr<IDispatch> document) : document_(std::move(document)) {}
  void Write(const Text& text) override { WriteDocument(document_.Get(), text); }
  void Replace(const Text& markup) override;

 private:
  ComPtr<IDispatch> document_;
};

}  // namespace qv::win
