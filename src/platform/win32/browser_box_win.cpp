#include "platform/win32/browser_box_win.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/wide_text_win.h"
#include "platform/win32/window_class_win.h"

namespace qv::win {

// The container side the control talks to: client site, in-place site and frame.
// Nothing here offers tool space, menus or a status bar; the control just fills the
// host window.
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  explicit BrowserSite(HWND host) : host_(host) {}

  void SetInPlaceObject(ComPtr<IOleInPlaceObject> object) { inPlace_ = std::move(object); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (shared by the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = host_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                             IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        info == nullptr) {
      return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    ::GetClientRect(host_, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    info->hwndFrame = ::GetAncestor(host_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override {
    if (inPlace_ && position != nullptr) inPlace_.Get()->SetObjectRects(position, position);
    return S_OK;
  }

  // IOleInPlaceUIWindow
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
    return S_OK;
  }

  // IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  ~BrowserSite() = default;

  HWND host_;
  ULONG references_ = 1;
  ComPtr<IOleInPlaceObject> inPlace_;
};

namespace {

constexpr wchar_t kHostClass[] = L"QuorvexBrowserBox";
constexpr wchar_t kStartPage[] = L"about:blank";
constexpr int kViewId = 1;

// Writes go to the view while it lasts.
class ViewDocument final : public Document {
 public:
  explicit ViewDocument(std::weak_ptr<PageView> view) : view_(std::move(view)) {}
  void Write(const Text& text) override {
    if (std::shared_ptr<PageView> view = view_.lock()) view->Append(text);
  }
  void Replace(const Text& markup) override {
    if (std::shared_ptr<PageView> view = view_.lock()) view->Replace(markup);
  }

 private:
  std::weak_ptr<PageView> view_;
};

bool RegisterHostClass(HINSTANCE instance, WNDPROC procedure) {
  if (ClassRegistered(instance, kHostClass)) return true;
  // White like an empty page, also where no control can be embedded.
  const WNDCLASSEXW windowClass = PlainWindowClass(instance, kHostClass, procedure, COLOR_WINDOW);
  return ::RegisterClassExW(&windowClass) != 0;
}

}  // namespace

BrowserBox::BrowserBox(HWND window) : window_(window) {}

std::unique_ptr<BrowserBox> BrowserBox::CreateHost(HWND parent, int id, const RECT& bounds) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!RegisterHostClass(instance, &BrowserBox::HostProc)) return nullptr;
  HWND window = ::CreateWindowExW(
      0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, bounds.left,
      bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (window == nullptr) return nullptr;
  std::unique_ptr<BrowserBox> box(new BrowserBox(window));
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box.get()));
  return box;
}

LRESULT CALLBACK BrowserBox::HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<BrowserBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (box != nullptr && box->view_) {
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == box->view_->Window() &&
          (header->code == NM_CLICK || header->code == NM_RETURN)) {
        const auto* link = reinterpret_cast<const NMLINK*>(lParam);
        Text url = box->view_->LinkAddress(link->item.szUrl);
        if (!url.empty() && box->onLinkClicked) box->onLinkClicked(url);
        return 0;
      }
    } else if (message == WM_CTLCOLORSTATIC &&
               reinterpret_cast<HWND>(lParam) == box->view_->Window()) {
      // White like the page it stands for; the control would take the dialog grey.
      auto dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    } else if (message == WM_SIZE) {
      box->view_->Layout();
    } else if (message == WM_VSCROLL) {
      box->view_->Scroll(LOWORD(wParam));
      return 0;
    } else if (message == WM_MOUSEWHEEL) {
      box->view_->Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool BrowserBox::Embed() {
  if (object_) return false;
  ComPtr<IOleObject> object;
  if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                static_cast<void**>(object.Put())))) {
    return false;
  }
  site_.Reset(new BrowserSite(window_));
  IOleClientSite* clientSite = static_cast<IOleClientSite*>(site_.Get());
  if (FAILED(object.Get()->SetClientSite(clientSite))) return false;
  ::OleSetContainedObject(object.Get(), TRUE);
  RECT area;
  ::GetClientRect(window_, &area);
  if (FAILED(
          object.Get()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, window_, &area))) {
    object.Get()->SetClientSite(nullptr);
    return false;
  }
  site_.Get()->SetInPlaceObject(QueryAs<IOleInPlaceObject>(object.Get()));
  ComPtr<IWebBrowser2> browser = QueryAs<IWebBrowser2>(object.Get());
  if (!browser) {
    object.Get()->Close(OLECLOSE_NOSAVE);
    object.Get()->SetClientSite(nullptr);
    return false;
  }
  Bstr start(::SysAllocString(kStartPage));
  VARIANT none;
  ::VariantInit(&none);
  browser.Get()->Navigate(start.Get(), &none, &none, &none, &none);
  // A script error in a written fragment would otherwise open a dialog that blocks
  // the window.
  browser.Get()->put_Silent(VARIANT_TRUE);
  object_ = std::move(object);
  browser_ = std::move(browser);
  return true;
}

BrowserBox::~BrowserBox() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  view_.reset();
  browser_.Reset();
  if (object_) {
    object_.Get()->Close(OLECLOSE_NOSAVE);
    object_.Get()->SetClientSite(nullptr);
    object_.Reset();
  }
  if (site_) site_.Get()->SetInPlaceObject({});
  site_.Reset();
}

ComPtr<IDispatch> BrowserBox::CurrentDocument() const {
  ComPtr<IDispatch> document;
  if (browser_) browser_.Get()->get_Document(document.Put());
  return document;
}

std::shared_ptr<Document> BrowserBox::OpenDocument() {
  if (!view_) {
    if (ComPtr<IDispatch> document = CurrentDocument()) {
      return std::make_shared<DispatchDocument>(std::move(document));
    }
    view_ = PageView::Create(window_, kViewId);
    if (!view_) return nullptr;
  }
  return std::make_shared<ViewDocument>(view_);
}

void DispatchDocument::Replace(const Text& markup) { WriteDocument(document_.Get(), markup); }

bool WriteDocument(IDispatch* document, const Text& text) {
  if (document == nullptr) return false;
  wchar_t methodName[] = L"write";
  LPOLESTR names[] = {methodName};
  DISPID method = DISPID_UNKNOWN;
  if (FAILED(document->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &method))) {
    return false;
  }
  // One plain BSTR, as script's document.write(text) passes it. "write" is vararg:
  // the dispatch layer packs the arguments into a SAFEARRAY itself, so an array of
  // ours would arrive nested in another, which the real engine refuses with
  // DISP_E_TYPEMISMATCH (Wine lets it through).
  std::wstring wide = ToUtf16(text);
  Bstr line(::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
  if (!line) return false;
  VARIANT argument;
  ::VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = line.Get();
  DISPPARAMS parameters{&argument, nullptr, 1, 0};
  return SUCCEEDED(document->Invoke(method, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                    &parameters, nullptr, nullptr, nullptr));
}

}  // namespace qv::win
