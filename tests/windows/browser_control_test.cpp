// The browser box as the web-browser control's container. Wine here has no HTML
// engine, so each contract is held against a control of ours that records every call
// and answers as Microsoft's documentation says the real one does; the pages are cited
// beside the tests. Where the system's own control can run, it runs too.
#include <exdispid.h>
#include <gtest/gtest.h>
#include <mshtmhst.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/wide_text_win.h"
#include "platform/win32/windows_include.h"
#include "test_window.h"
#include "ui/window_ids.h"
#include "web_browser_stub.h"

namespace qv::wintest {
namespace {

constexpr RECT kBounds{6, 222, 606, 438};
constexpr wchar_t kControlWindowClass[] = L"QuorvexTestControlWindow";

std::string Narrow(std::wstring_view text) { return win::FromUtf16(text); }

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The control's window: the keys that reach it.
struct ControlWindowKeys {
  std::vector<std::pair<UINT, WPARAM>> received;
};

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* keys = reinterpret_cast<ControlWindowKeys*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (keys != nullptr && message >= WM_KEYFIRST && message <= WM_KEYLAST) {
    keys->received.emplace_back(message, wParam);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A connection point for DWebBrowserEvents2. IConnectionPoint::Advise: "the
// connection point must call QueryInterface on pUnkSink for the outgoing interface",
// and answers CONNECT_E_CANNOTCONNECT when the sink lacks it.
// https://learn.microsoft.com/en-us/windows/win32/api/ocidl/nf-ocidl-iconnectionpoint-advise
class FakeEventSource final : public IConnectionPoint {
 public:
  explicit FakeEventSource(std::vector<std::string>& calls) : calls_(calls) {}
  static constexpr DWORD kCookie = 0x51;
  win::ComPtr<IDispatch> sink;
  ULONG references = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    *iid = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* unknown, DWORD* cookie) override {
    calls_.push_back("Advise");
    if (unknown == nullptr || cookie == nullptr) return E_POINTER;
    IDispatch* events = nullptr;
    if (FAILED(
            unknown->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&events)))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    sink.Reset(events);
    *cookie = kCookie;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    calls_.push_back("Unadvise " + std::to_string(cookie));
    if (cookie != kCookie || !sink) return CONNECT_E_NOCONNECTION;
    sink.Reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  std::vector<std::string>& calls_;
};

// The web-browser control as its container sees it: IOleObject, in-place object and
// active object, connection points and IWebBrowser2.
class FakeControl final : public IOleObject,
                          public IOleInPlaceObject,
                          public IOleInPlaceActiveObject,
                          public IConnectionPointContainer,
                          public NotImplementedWebBrowser {
 public:
  std::vector<std::string> calls;
  FakeEventSource events{calls};
  win::ComPtr<IOleClientSite> site;
  HWND window = nullptr;
  ControlWindowKeys keys;
  std::vector<std::pair<UINT, WPARAM>> offered;
  ULONG references = 1;
  bool refuseActivation = false;

  ~FakeControl() {
    if (window != nullptr) ::DestroyWindow(window);
  }

  // The recorded calls that name one of these.
  [[nodiscard]] std::vector<std::string> CallsAmong(
      std::initializer_list<const char*> names) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      for (const char* name : names) {
        if (call.rfind(name, 0) == 0) found.push_back(call);
      }
    }
    return found;
  }

  // IUnknown, for every base.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IOleObject) {
      *out = static_cast<IOleObject*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
      *out = static_cast<IOleInPlaceObject*>(this);
    } else if (iid == IID_IOleInPlaceActiveObject) {
      *out = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
      *out = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
               iid == IID_IWebBrowser2) {
      *out = static_cast<IWebBrowser2*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* clientSite) override {
    calls.push_back(clientSite != nullptr ? "SetClientSite" : "SetClientSite(null)");
    site = win::AddRefed(clientSite);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override {
    *out = win::AddRefed(site.Get()).Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD option) override {
    calls.push_back("Close " + std::to_string(option));
    if (window != nullptr) {
      ::DestroyWindow(window);
      window = nullptr;
      if (auto inPlaceSite = win::QueryAs<IOleInPlaceSite>(site.Get())) {
        inPlaceSite.Get()->OnInPlaceDeactivate();
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // OLEIVERB_INPLACEACTIVATE, as an in-place object carries it out: the site is asked
  // whether it may, told it does, asked for its frame, and the object's window goes
  // into the parent at the given place.
  // https://learn.microsoft.com/en-us/windows/win32/api/oleidl/nf-oleidl-ioleobject-doverb
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND parent,
                                   LPCRECT position) override {
    calls.push_back("DoVerb " + std::to_string(verb) + " " + RectText(*position));
    if (refuseActivation) return E_FAIL;
    auto inPlaceSite = win::QueryAs<IOleInPlaceSite>(active);
    if (!inPlaceSite || inPlaceSite.Get()->CanInPlaceActivate() != S_OK) return E_FAIL;
    inPlaceSite.Get()->OnInPlaceActivate();
    win::ComPtr<IOleInPlaceFrame> frame;
    win::ComPtr<IOleInPlaceUIWindow> document;
    RECT place{}, clip{};
    OLEINPLACEFRAMEINFO info{sizeof info, FALSE, nullptr, nullptr, 0};
    if (FAILED(inPlaceSite.Get()->GetWindowContext(frame.Put(), document.Put(), &place, &clip,
                                                   &info))) {
      return E_FAIL;
    }
    window = ::CreateWindowExW(0, kControlWindowClass, L"", WS_CHILD | WS_VISIBLE, position->left,
                               position->top, position->right - position->left,
                               position->bottom - position->top, parent, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&keys));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, for both in-place interfaces
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = window;
    return window != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override {
    calls.push_back("SetObjectRects " + RectText(*position) + " " + RectText(*clip));
    if (window != nullptr) {
      ::MoveWindow(window, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject: S_OK for a key it used (here Tab, between links),
  // S_FALSE for one it leaves to the container.
  // https://learn.microsoft.com/en-us/windows/win32/api/oleidl/nf-oleidl-ioleinplaceactiveobject-translateaccelerator
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override {
    offered.emplace_back(message->message, message->wParam);
    return message->message == WM_KEYDOWN && message->wParam == VK_TAB ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (iid != DIID_DWebBrowserEvents2) {
      *out = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
    calls.push_back("FindConnectionPoint DWebBrowserEvents2");
    *out = win::AddRefed<IConnectionPoint>(&events).Release();
    return S_OK;
  }

  // IWebBrowser2, the members the box uses
  HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    calls.push_back("Navigate " + Narrow(url != nullptr ? url : L""));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL silent) override {
    calls.push_back(silent == VARIANT_TRUE ? "put_Silent true" : "put_Silent false");
    return S_OK;
  }
};

bool RegisterControlWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ControlWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kControlWindowClass;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  return registered;
}

// A browser box in a window, attached to the desktop services, with the recording
// control embedded.
class BrowserControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterControlWindowClass());
    std::unique_ptr<win::BrowserBox> made =
        win::BrowserBox::CreateHost(window.Handle(), kId超文本浏览框1, kBounds);
    ASSERT_NE(made, nullptr);
    box = made.get();
    desktop.AttachBrowser(std::move(made));
    box->onLinkClicked = [this](const Text& url) { opened.push_back(url); };
    control.AddRef();
    ASSERT_TRUE(box->Embed(win::ComPtr<IOleObject>(static_cast<IOleObject*>(&control))));
  }
  void TearDown() override {
    box->Release();
    EXPECT_EQ(control.references, 1u) << "every reference to the control is given back";
  }

  // Invokes the sink with the event's arguments, built as the control builds them.
  HRESULT Fire(DISPID event, std::vector<VARIANT>& reversed) {
    if (!control.events.sink) return E_FAIL;
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return control.events.sink.Get()->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                             &parameters, nullptr, nullptr, nullptr);
  }

  win::ComPtr<IDocHostUIHandler> UiHandler() {
    return win::QueryAs<IDocHostUIHandler>(control.site.Get());
  }

  TestWindow window;
  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  FakeControl control;
  win::BrowserBox* box = nullptr;
  std::vector<Text> opened;
};

VARIANT ByRef(VARIANT& value) {
  VARIANT reference;
  ::VariantInit(&reference);
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = &value;
  return reference;
}

VARIANT BstrArgument(BSTR text) {
  VARIANT value;
  ::VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = text;
  return value;
}

TEST_F(BrowserControlTest, EmbedsActivatesListensThenGoesToTheBlankPageSilently) {
  EXPECT_EQ(control.calls,
            (std::vector<std::string>{"SetClientSite", "DoVerb -5 0,0,600,216",
                                      "FindConnectionPoint DWebBrowserEvents2", "Advise",
                                      "Navigate about:blank", "put_Silent true"}));
  EXPECT_TRUE(box->HasBrowser());
  EXPECT_EQ(::GetParent(control.window), box->Window());
}

// DWebBrowserEvents2::BeforeNavigate2 (DISPID 250): pDisp, URL, Flags,
// TargetFrameName, PostData, Headers, Cancel; every VARIANT* arrives as
// VT_BYREF|VT_VARIANT, Cancel as VT_BYREF|VT_BOOL. IDispatch::Invoke: "Arguments are
// stored in pDispParams->rgvarg in reverse order", so URL is rgvarg[5] and Cancel
// rgvarg[0].
// https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/aa768280(v=vs.85)
// https://learn.microsoft.com/en-us/windows/win32/api/oaidl/nf-oaidl-idispatch-invoke
TEST_F(BrowserControlTest, NavigationsAwayFromTheBlankPageAreCancelledAndOpenedOutside) {
  struct Row {
    const wchar_t* url;
    bool cancelled;
    const char* opened;  // null: nothing
  };
  const Row rows[] = {
      {L"about:blank", false, nullptr},
      {L"ABOUT:BLANK", false, nullptr},
      {L"about:blank#files", false, nullptr},  // a place in the box's own page
      {L"about:blankety", true, "about:blankety"},
      {L"http://127.0.0.1:8743/files/1.pdf?a=1&b=2", true,
       "http://127.0.0.1:8743/files/1.pdf?a=1&b=2"},
      {L"https://pan.baidu.com/s/1AbC-dEf", true, "https://pan.baidu.com/s/1AbC-dEf"},
      {L"http://127.0.0.1/下载/报告.pdf", true, "http://127.0.0.1/下载/报告.pdf"},
      {L"", true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.url));
    opened.clear();
    win::Bstr url(::SysAllocString(row.url));
    win::Bstr frame(::SysAllocString(L""));
    VARIANT urlValue = BstrArgument(url.Get());
    VARIANT flags;
    ::VariantInit(&flags);
    flags.vt = VT_I4;
    flags.lVal = 0;
    VARIANT frameValue = BstrArgument(frame.Get());
    VARIANT postData, headers;
    ::VariantInit(&postData);
    ::VariantInit(&headers);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelArgument;
    ::VariantInit(&cancelArgument);
    cancelArgument.vt = VT_BYREF | VT_BOOL;
    cancelArgument.pboolVal = &cancel;
    VARIANT browser;
    ::VariantInit(&browser);
    browser.vt = VT_DISPATCH;
    browser.pdispVal = static_cast<IWebBrowser2*>(&control);
    std::vector<VARIANT> reversed{
        cancelArgument, ByRef(headers),  ByRef(postData), ByRef(frameValue),
        ByRef(flags),   ByRef(urlValue), browser};
    EXPECT_HRESULT_SUCCEEDED(Fire(DISPID_BEFORENAVIGATE2, reversed));
    EXPECT_EQ(cancel, row.cancelled ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(opened, row.opened != nullptr ? std::vector<Text>{row.opened} : std::vector<Text>{});
  }
}

// DWebBrowserEvents2::NewWindow3 (DISPID 273): ppDisp, Cancel, dwFlags,
// bstrUrlContext, bstrUrl; reversed, the new window's address is rgvarg[0] and the
// page it comes from rgvarg[1].
// https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/aa768288(v=vs.85)
TEST_F(BrowserControlTest, NewWindowsAreCancelledAndTheirAddressOpenedOutside) {
  win::Bstr context(::SysAllocString(L"about:blank"));
  win::Bstr url(::SysAllocString(L"http://127.0.0.1:8743/files/2.zip"));
  IDispatch* newWindow = nullptr;
  VARIANT windowArgument;
  ::VariantInit(&windowArgument);
  windowArgument.vt = VT_BYREF | VT_DISPATCH;
  windowArgument.ppdispVal = &newWindow;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT cancelArgument;
  ::VariantInit(&cancelArgument);
  cancelArgument.vt = VT_BYREF | VT_BOOL;
  cancelArgument.pboolVal = &cancel;
  VARIANT flags;
  ::VariantInit(&flags);
  flags.vt = VT_I4;
  flags.lVal = 0x6;  // NWMF_USERINITED | NWMF_FIRST
  std::vector<VARIANT> reversed{BstrArgument(url.Get()), BstrArgument(context.Get()), flags,
                                cancelArgument, windowArgument};
  EXPECT_HRESULT_SUCCEEDED(Fire(DISPID_NEWWINDOW3, reversed));
  EXPECT_EQ(cancel, VARIANT_TRUE);
  EXPECT_EQ(newWindow, nullptr);
  EXPECT_EQ(opened, std::vector<Text>{"http://127.0.0.1:8743/files/2.zip"});

  // Other events pass without effect.
  std::vector<VARIANT> none;
  EXPECT_HRESULT_SUCCEEDED(Fire(DISPID_DOCUMENTCOMPLETE, none));
  EXPECT_EQ(opened.size(), 1u);
}

// IDocHostUIHandler::GetHostInfo fills DOCHOSTUIINFO's flags; cbSize is the caller's.
// https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/aa753257(v=vs.85)
TEST_F(BrowserControlTest, TheSiteGivesTheEngineNoBorderDpiAwarenessAndThemes) {
  win::ComPtr<IDocHostUIHandler> handler = UiHandler();
  ASSERT_TRUE(handler) << "the client site answers QueryInterface for IDocHostUIHandler";
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof info;
  ASSERT_EQ(handler.Get()->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.cbSize, sizeof info);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DPI_AWARE |
                                             DOCHOSTUIFLAG_THEME));
}

// What each member answers, as the IDocHostUIHandler pages define the values:
// ShowContextMenu S_OK "host displayed its own UI" (so the engine shows no menu, and
// no Refresh); ShowUI S_FALSE "host did not display its own UI"; TranslateAccelerator
// S_OK for a key the host used; TranslateUrl and FilterDataObject S_FALSE "not
// translated / not replaced" with the out pointer null; GetOptionKeyPath S_FALSE for
// the defaults; GetExternal and GetDropTarget an error and null.
// https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/aa741313(v=vs.85)
// (Controlling the Context Menus)
TEST_F(BrowserControlTest, TheUiHandlerShowsNoMenuKeepsRefreshAwayAndLeavesTheRestAlone) {
  win::ComPtr<IDocHostUIHandler> handler = UiHandler();
  ASSERT_TRUE(handler);
  IDocHostUIHandler* h = handler.Get();
  POINT at{10, 10};
  const auto key = [&](WPARAM code, bool control) {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = control ? 0x80 : 0;
    ::SetKeyboardState(state);
    MSG message{nullptr, WM_KEYDOWN, code, 0, 0, {}};
    const HRESULT answer = h->TranslateAccelerator(&message, nullptr, 0);
    state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
    return answer;
  };
  void* marker = reinterpret_cast<void*>(1);
  LPOLESTR keyPath = static_cast<LPOLESTR>(marker);
  IDispatch* external = static_cast<IDispatch*>(marker);
  IDropTarget* dropTarget = static_cast<IDropTarget*>(marker);
  LPWSTR translated = static_cast<LPWSTR>(marker);
  IDataObject* replaced = static_cast<IDataObject*>(marker);
  wchar_t url[] = L"http://h/";
  struct Row {
    const char* call;
    HRESULT answer;
    HRESULT expected;
  };
  const Row rows[] = {
      {"ShowContextMenu", h->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr), S_OK},
      {"ShowContextMenu on a link", h->ShowContextMenu(CONTEXT_MENU_ANCHOR, &at, nullptr, nullptr),
       S_OK},
      {"ShowUI", h->ShowUI(DOCHOSTUITYPE_BROWSE, nullptr, nullptr, nullptr, nullptr), S_FALSE},
      {"F5", key(VK_F5, false), S_OK},
      {"Ctrl+R", key('R', true), S_OK},
      {"Ctrl+N", key('N', true), S_OK},
      {"R", key('R', false), S_FALSE},
      {"Ctrl+C", key('C', true), S_FALSE},
      {"Tab", key(VK_TAB, false), S_FALSE},
      {"GetOptionKeyPath", h->GetOptionKeyPath(&keyPath, 0), S_FALSE},
      {"GetExternal", h->GetExternal(&external), E_NOTIMPL},
      {"GetDropTarget", h->GetDropTarget(nullptr, &dropTarget), E_NOTIMPL},
      {"TranslateUrl", h->TranslateUrl(0, url, &translated), S_FALSE},
      {"FilterDataObject", h->FilterDataObject(nullptr, &replaced), S_FALSE},
  };
  for (const Row& row : rows) EXPECT_EQ(row.answer, row.expected) << row.call;
  EXPECT_EQ(keyPath, nullptr);
  EXPECT_EQ(external, nullptr);
  EXPECT_EQ(dropTarget, nullptr);
  EXPECT_EQ(translated, nullptr);
  EXPECT_EQ(replaced, nullptr);
}

// IOleInPlaceObject::SetObjectRects tells the object its new place; the container
// calls it whenever the area it gives the object changes.
// https://learn.microsoft.com/en-us/windows/win32/api/oleidl/nf-oleidl-ioleinplaceobject-setobjectrects
TEST_F(BrowserControlTest, EachNewSizeOfTheBoxIsToldToTheControl) {
  const std::pair<SIZE, const char*> sizes[] = {
      {{900, 324}, "SetObjectRects 0,0,900,324 0,0,900,324"},  // 144 DPI
      {{600, 216}, "SetObjectRects 0,0,600,216 0,0,600,216"},
  };
  for (const auto& [size, expected] : sizes) {
    control.calls.clear();
    ::SetWindowPos(box->Window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(control.CallsAmong({"SetObjectRects"}), std::vector<std::string>{expected});
    RECT area;
    ::GetClientRect(control.window, &area);
    EXPECT_EQ(area.right, size.cx);
    EXPECT_EQ(area.bottom, size.cy);
  }
  control.calls.clear();
  ::SetWindowPos(box->Window(), nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(control.CallsAmong({"SetObjectRects"}).empty()) << "a move alone changes nothing";
}

// The loop offers each key for a window inside the box to the active object first;
// one it used (S_OK) is neither translated nor dispatched, one it left (S_FALSE) goes
// on as usual, and keys elsewhere are not offered.
// https://learn.microsoft.com/en-us/windows/win32/api/oleidl/nf-oleidl-ioleinplaceactiveobject-translateaccelerator
TEST_F(BrowserControlTest, KeysInsideTheBoxGoToTheControlFirst) {
  HWND outside = window.AddChild(L"EDIT", WS_CHILD | WS_VISIBLE, 77);
  constexpr LPARAM kTabKey = 0x000F0001;  // scan code 0x0F
  constexpr LPARAM kAKey = 0x001E0001;
  ::PostMessageW(control.window, WM_KEYDOWN, VK_TAB, kTabKey);
  ::PostMessageW(control.window, WM_KEYDOWN, 'A', kAKey);
  ::PostMessageW(outside, WM_KEYDOWN, VK_TAB, kTabKey);
  desktop.ProcessPendingEvents();

  using Keys = std::vector<std::pair<UINT, WPARAM>>;
  // TranslateMessage made a WM_CHAR of the key the control left; it too is offered.
  EXPECT_EQ(control.offered, (Keys{{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}));
  EXPECT_EQ(control.keys.received, (Keys{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}));
}

// Let go in the order OLE asks: the sink unadvised with its cookie, the object closed
// without saving (which deactivates it), told it has no site, then released.
// https://learn.microsoft.com/en-us/windows/win32/api/oleidl/nf-oleidl-ioleobject-close
// https://learn.microsoft.com/en-us/windows/win32/api/ocidl/nf-ocidl-iconnectionpoint-unadvise
TEST_F(BrowserControlTest, LetsGoUnadviseCloseNoSiteThenReleases) {
  win::ComPtr<IDispatch> sink = win::AddRefed(control.events.sink.Get());
  ASSERT_TRUE(sink);
  control.calls.clear();
  box->Release();
  EXPECT_EQ(control.calls, (std::vector<std::string>{
                               "Unadvise " + std::to_string(FakeEventSource::kCookie),
                               "Close " + std::to_string(OLECLOSE_NOSAVE), "SetClientSite(null)"}));
  EXPECT_EQ(control.references, 1u);
  EXPECT_EQ(control.events.references, 1u);
  EXPECT_FALSE(control.site);
  EXPECT_FALSE(box->HasBrowser());

  // An event the control had under way when it let go reaches no one.
  win::Bstr url(::SysAllocString(L"http://h/late"));
  VARIANT urlValue = BstrArgument(url.Get());
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT cancelArgument;
  ::VariantInit(&cancelArgument);
  cancelArgument.vt = VT_BYREF | VT_BOOL;
  cancelArgument.pboolVal = &cancel;
  VARIANT empty;
  ::VariantInit(&empty);
  std::vector<VARIANT> reversed{cancelArgument, ByRef(empty),    ByRef(empty), ByRef(empty),
                                ByRef(empty),   ByRef(urlValue), empty};
  DISPPARAMS parameters{reversed.data(), nullptr, 7, 0};
  sink.Get()->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                     &parameters, nullptr, nullptr, nullptr);
  EXPECT_TRUE(opened.empty());

  // A second let-go finds nothing to do.
  control.calls.clear();
  box->Release();
  EXPECT_TRUE(control.calls.empty());
}

TEST(BrowserBoxControl, AControlThatCannotBeActivatedIsLetGoAndTheBoxStaysEmpty) {
  ASSERT_TRUE(RegisterControlWindowClass());
  TestWindow window;
  std::unique_ptr<win::BrowserBox> box =
      win::BrowserBox::CreateHost(window.Handle(), kId超文本浏览框1, kBounds);
  ASSERT_NE(box, nullptr);
  FakeControl control;
  control.refuseActivation = true;
  control.AddRef();
  EXPECT_FALSE(box->Embed(win::ComPtr<IOleObject>(static_cast<IOleObject*>(&control))));
  EXPECT_EQ(control.calls, (std::vector<std::string>{"SetClientSite", "DoVerb -5 0,0,600,216",
                                                     "Close " + std::to_string(OLECLOSE_NOSAVE),
                                                     "SetClientSite(null)"}));
  EXPECT_EQ(control.references, 1u);
  EXPECT_FALSE(box->HasBrowser());
  MSG key{box->Window(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(box->OfferKey(key));
}

// Pumps until something was opened; the control may raise its events from its
// own posted messages.
bool WaitForOpened(const std::vector<Text>& opened) {
  for (int i = 0; i < 1000 && opened.empty(); ++i) {
    Pump();
    if (opened.empty()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return !opened.empty();
}

// The system's own control, where there is one (Wine's has no HTML engine here, so no
// document): hosted, sized with the box, and its navigations caught by the sink.
TEST(SystemBrowserControl, IsHostedAndFollowsTheBoxsSize) {
  const bool ole = SUCCEEDED(::OleInitialize(nullptr));
  {
    TestWindow window;
    std::unique_ptr<win::BrowserBox> box =
        EmbeddedBrowserBox(window.Handle(), kId超文本浏览框1, kBounds);
    ASSERT_NE(box, nullptr);
    if (!box->HasBrowser()) GTEST_SKIP() << "no web-browser control here";
    const std::pair<int, int> sizes[] = {{900, 324}, {450, 162}};
    for (const auto& [width, height] : sizes) {
      ::SetWindowPos(box->Window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
      HWND inner = ::GetWindow(box->Window(), GW_CHILD);
      ASSERT_NE(inner, nullptr) << "the control has a window in the box";
      RECT area;
      ::GetWindowRect(inner, &area);
      EXPECT_EQ(area.right - area.left, width);
      EXPECT_EQ(area.bottom - area.top, height);
    }
    // A navigation away from the blank page comes through the event sink, which
    // stops it and hands the address on.
    std::vector<Text> opened;
    box->onLinkClicked = [&](const Text& url) { opened.push_back(url); };
    win::Bstr away(::SysAllocString(L"http://127.0.0.1:9/files/1.pdf"));
    VARIANT none;
    ::VariantInit(&none);
    box->Browser()->Navigate(away.Get(), &none, &none, &none, &none);
    EXPECT_TRUE(WaitForOpened(opened));
    EXPECT_EQ(opened, std::vector<Text>{"http://127.0.0.1:9/files/1.pdf"});

    box->Release();
    EXPECT_FALSE(box->HasBrowser());
    EXPECT_TRUE(::IsWindow(box->Window())) << "the box stays, an empty area";
  }
  if (ole) ::OleUninitialize();
}

}  // namespace
}  // namespace qv::wintest
