#include "platform/win32/browser_box_win.h"

#include <commctrl.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include <string>

#include "platform/win32/wide_text_win.h"
#include "platform/win32/window_class_win.h"

namespace qv::win {

// The container side the control talks to: client site, in-place site and frame,
// and the UI handler the HTML engine asks the client site for. Nothing here offers
// tool space, menus or a status bar; the control just fills the host window.
class BrowserSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDocHostUIHandler {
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
    } else if (iid == IID_IDocHostUIHandler) {
      *out = static_cast<IDocHostUIHandler*>(this);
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
  // Also IDocHostUIHandler's: nothing of ours is modal.
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler
  // S_OK: the host showed its own menu, so the engine shows none. Its own menu holds
  // Refresh, which would wipe a written page; the box offers no menu at all.
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override {
    return S_OK;
  }
  // cbSize is the caller's; the rest is ours to fill.
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
    if (info == nullptr) return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DPI_AWARE | DOCHOSTUIFLAG_THEME;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  // S_FALSE: the host shows no UI of its own; the engine may show its own.
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                   IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
    return S_OK;
  }
  // S_OK keeps a key from the engine. Refresh (F5, Ctrl+R) would reload the blank
  // page over what a run wrote, and Ctrl+N would open a window of the engine's own.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID*, DWORD) override {
    if (message == nullptr || message->message != WM_KEYDOWN) return S_FALSE;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const WPARAM key = message->wParam;
    if (key == VK_F5 || (control && (key == 'R' || key == 'N'))) return S_OK;
    return S_FALSE;
  }
  // S_FALSE and no key: the engine's default settings.
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key != nullptr) *key = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target != nullptr) *target = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override {
    if (external != nullptr) *external = nullptr;
    return E_NOTIMPL;
  }
  // S_FALSE: the address is not translated.
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
    if (translated != nullptr) *translated = nullptr;
    return S_FALSE;
  }
  // S_FALSE: the data object is not replaced.
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** replaced) override {
    if (replaced != nullptr) *replaced = nullptr;
    return S_FALSE;
  }

 private:
  ~BrowserSite() = default;

  HWND host_;
  ULONG references_ = 1;
  ComPtr<IOleInPlaceObject> inPlace_;
};

// The control's DWebBrowserEvents2, a dispinterface: each event arrives through
// Invoke with its arguments in rgvarg from last to first.
class BrowserEvents final : public IDispatch {
 public:
  explicit BrowserEvents(std::function<void(std::wstring_view url)> open)
      : open_(std::move(open)) {}
  // After this no event reaches the box, whatever the control still holds.
  void Detach() { open_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    if (parameters == nullptr) return S_OK;
    switch (member) {
      case DISPID_BEFORENAVIGATE2:
        // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
        if (parameters->cArgs == 7) {
          Intercept(parameters->rgvarg[5], parameters->rgvarg[0], false);
        }
        break;
      case DISPID_NEWWINDOW3:
        // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        if (parameters->cArgs == 5) {
          Intercept(parameters->rgvarg[0], parameters->rgvarg[3], true);
        }
        break;
      default:
        break;
    }
    return S_OK;
  }

 private:
  ~BrowserEvents() = default;

  // The string of a VT_BSTR argument, also when passed by reference as a VARIANT.
  static std::wstring_view StringOf(const VARIANT& argument) {
    const VARIANT* value = &argument;
    if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal != nullptr) value = value->pvarVal;
    if (value->vt == VT_BSTR && value->bstrVal != nullptr) return value->bstrVal;
    if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal != nullptr &&
        *value->pbstrVal != nullptr) {
      return *value->pbstrVal;
    }
    return {};
  }

  void Intercept(const VARIANT& url, VARIANT& cancel, bool newWindow) {
    const std::wstring_view address = StringOf(url);
    if (!newWindow && StaysInBox(address)) return;
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal != nullptr) {
      *cancel.pboolVal = VARIANT_TRUE;
    }
    if (!address.empty() && open_) {
      // A copy: the handler may detach this sink.
      std::function<void(std::wstring_view)> open = open_;
      open(address);
    }
  }

  ULONG references_ = 1;
  std::function<void(std::wstring_view url)> open_;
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
  // The control keeps the size it was activated with until it is told another.
  if (box != nullptr && message == WM_SIZE) box->OnHostSized();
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
  ComPtr<IOleObject> control;
  if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                static_cast<void**>(control.Put())))) {
    return false;
  }
  return Embed(std::move(control));
}

bool BrowserBox::Embed(ComPtr<IOleObject> control) {
  if (object_ || !control) return false;
  object_ = std::move(control);
  IOleObject* object = object_.Get();
  site_.Reset(new BrowserSite(window_));
  IOleClientSite* clientSite = static_cast<IOleClientSite*>(site_.Get());
  if (FAILED(object->SetClientSite(clientSite))) {
    Release();
    return false;
  }
  ::OleSetContainedObject(object, TRUE);
  RECT area;
  ::GetClientRect(window_, &area);
  if (FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, window_, &area)) ||
      !(browser_ = QueryAs<IWebBrowser2>(object))) {
    Release();
    return false;
  }
  inPlace_ = QueryAs<IOleInPlaceObject>(object);
  active_ = QueryAs<IOleInPlaceActiveObject>(object);
  site_.Get()->SetInPlaceObject(AddRefed(inPlace_.Get()));
  // Before the first navigation, so that none gets past the sink.
  if (ComPtr<IConnectionPointContainer> points = QueryAs<IConnectionPointContainer>(object)) {
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(points.Get()->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Put()))) {
      events_.Reset(new BrowserEvents([this](std::wstring_view url) {
        if (onLinkClicked) onLinkClicked(FromUtf16(url));
      }));
      if (SUCCEEDED(point.Get()->Advise(events_.Get(), &eventCookie_))) {
        eventSource_ = std::move(point);
      } else {
        events_.Reset();
      }
    }
  }
  Bstr start(::SysAllocString(kStartPage));
  VARIANT none;
  ::VariantInit(&none);
  browser_.Get()->Navigate(start.Get(), &none, &none, &none, &none);
  // A script error in a written fragment would otherwise open a dialog that blocks
  // the window.
  browser_.Get()->put_Silent(VARIANT_TRUE);
  return true;
}

void BrowserBox::Release() {
  if (eventSource_) eventSource_.Get()->Unadvise(eventCookie_);
  eventSource_.Reset();
  eventCookie_ = 0;
  if (events_) events_.Get()->Detach();
  events_.Reset();
  if (object_) {
    object_.Get()->Close(OLECLOSE_NOSAVE);
    object_.Get()->SetClientSite(nullptr);
  }
  if (site_) site_.Get()->SetInPlaceObject({});
  active_.Reset();
  inPlace_.Reset();
  browser_.Reset();
  object_.Reset();
  site_.Reset();
}

BrowserBox::~BrowserBox() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  view_.reset();
  Release();
}

void BrowserBox::OnHostSized() {
  if (!inPlace_) return;
  RECT area;
  ::GetClientRect(window_, &area);
  inPlace_.Get()->SetObjectRects(&area, &area);
}

bool BrowserBox::OfferKey(MSG& message) const {
  if (!active_ || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) return false;
  return active_.Get()->TranslateAccelerator(&message) == S_OK;
}

bool StaysInBox(std::wstring_view url) {
  constexpr std::wstring_view kPage = kStartPage;
  if (url.size() < kPage.size()) return false;
  for (std::size_t i = 0; i < kPage.size(); ++i) {
    const wchar_t c = url[i];
    if ((c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c) != kPage[i]) return false;
  }
  return url.size() == kPage.size() || url[kPage.size()] == L'#';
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

void DispatchDocument::Replace(const Text& markup) { ReplaceDocument(document_.Get(), markup); }

namespace {

// The method's result, if any, goes into `result`, else is let go.
HRESULT CallByName(IDispatch* object, const wchar_t* name, DISPPARAMS& parameters,
                   VARIANT* result = nullptr) {
  std::wstring methodName(name);
  LPOLESTR names[] = {methodName.data()};
  DISPID method = DISPID_UNKNOWN;
  HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &method);
  if (FAILED(found)) return found;
  VARIANT unused;
  ::VariantInit(&unused);
  HRESULT called = object->Invoke(method, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                  &parameters, result != nullptr ? result : &unused, nullptr,
                                  nullptr);
  ::VariantClear(&unused);
  return called;
}

}  // namespace

bool ReplaceDocument(IDispatch* document, const Text& markup) {
  if (document == nullptr) return false;
  // "text/html" is open's default type, given here rather than left to the dispatch
  // layer to fill in. Its result is the document's window, which is not kept.
  Bstr type(::SysAllocString(L"text/html"));
  if (!type) return false;
  VARIANT argument;
  ::VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = type.Get();
  DISPPARAMS openParameters{&argument, nullptr, 1, 0};
  if (FAILED(CallByName(document, L"open", openParameters))) return false;
  const bool written = WriteDocument(document, markup);
  // Until it is closed the document counts as still loading, and the next write
  // would add to it instead of starting anew.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const bool closed = SUCCEEDED(CallByName(document, L"close", none));
  return written && closed;
}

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
