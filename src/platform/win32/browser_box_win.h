// The browser box: the system's web-browser control in a small OLE container of
// ours, and the document write through automation.
#pragma once

#include "platform/win32/windows_include.h"

#include <exdisp.h>
#include <ole2.h>

#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/win32/handle.h"
#include "platform/win32/page_view_win.h"

namespace qv::win {

class BrowserSite;

class BrowserBox {
 public:
  // The host child window alone, an empty area until Embed puts the control in; null
  // only when the window cannot be made.
  static std::unique_ptr<BrowserBox> CreateHost(HWND parent, int id, const RECT& bounds);
  // Puts the web-browser control into the host on "about:blank" (OLE must be
  // initialised on the thread); false when the system has none or it is in already.
  bool Embed();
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
  // A click (or Enter) on one of the view's links, with its address.
  std::function<void(const Text& url)> onLinkClicked;

 private:
  explicit BrowserBox(HWND window);
  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_;
  std::shared_ptr<PageView> view_;
  ComPtr<BrowserSite> site_;
  ComPtr<IOleObject> object_;
  ComPtr<IWebBrowser2> browser_;
};

// Calls the document's "write" through IDispatch with one VT_BSTR argument, the
// text converted from 936, as script's document.write(text) does. False when the
// object has no such method or the call fails.
bool WriteDocument(IDispatch* document, const Text& text);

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
