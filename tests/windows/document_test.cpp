// The browser box's document write, against a document object of ours, and the
// browser box itself where the system has no HTML engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/timers_win.h"
#include "platform/win32/wide_text_win.h"

#include <commctrl.h>
#include <mshtml.h>

#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

// Stands in for the HTML document through IDispatch: "write" must arrive as script
// passes it, one positional argument of type VT_BSTR, and each text is kept. "open"
// takes the type and answers with the document's window, as IHTMLDocument2::open
// does; "close" takes nothing. Every call is recorded in order.
// https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/aa752628(v=vs.85)
// https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/aa752568(v=vs.85)
class RecordingDocument final : public IDispatch {
 public:
  static constexpr DISPID kWriteId = 1054;
  static constexpr DISPID kOpenId = 1056;
  static constexpr DISPID kCloseId = 1057;

  std::vector<std::wstring> writes;
  std::vector<std::string> calls;
  std::vector<std::string> faults;
  ULONG references = 1;
  bool refuseOpen = false;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    const std::pair<const wchar_t*, DISPID> members[] = {
        {L"write", kWriteId}, {L"open", kOpenId}, {L"close", kCloseId}};
    for (const auto& [name, id] : members) {
      if (count == 1 && ::lstrcmpiW(names[0], name) == 0) {
        ids[0] = id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    if (!(flags & DISPATCH_METHOD)) return Fault("not called as a method");
    if (parameters == nullptr || parameters->cNamedArgs != 0) return Fault("named arguments");
    if (id == kOpenId) {
      if (parameters->cArgs > 1) return Fault("open with more than its type");
      std::wstring type = L"text/html";  // the declared default
      if (parameters->cArgs == 1) {
        if (parameters->rgvarg[0].vt != VT_BSTR) return Fault("open's type not a VT_BSTR");
        type = parameters->rgvarg[0].bstrVal;
      }
      calls.push_back("open " + win::FromUtf16(type));
      if (refuseOpen) return E_ACCESSDENIED;
      if (result != nullptr) {
        result->vt = VT_DISPATCH;
        result->pdispVal = this;
        AddRef();
      }
      return S_OK;
    }
    if (id == kCloseId) {
      if (parameters->cArgs != 0) return Fault("close with arguments");
      calls.push_back("close");
      return S_OK;
    }
    if (id != kWriteId) return Fault("unknown member");
    if (parameters == nullptr || parameters->cArgs != 1 || parameters->cNamedArgs != 0) {
      return Fault("not one positional argument");
    }
    const VARIANT& argument = parameters->rgvarg[0];
    // What the real engine answers to anything else, an array included.
    if (argument.vt != VT_BSTR) return Fault("not a VT_BSTR", DISP_E_TYPEMISMATCH);
    writes.emplace_back(argument.bstrVal, ::SysStringLen(argument.bstrVal));
    calls.push_back("write " + win::FromUtf16(writes.back()));
    return S_OK;
  }

 private:
  HRESULT Fault(const char* what, HRESULT answer = DISP_E_MEMBERNOTFOUND) {
    faults.emplace_back(what);
    return answer;
  }
};

TEST(DocumentWrite, ReachesTheDocumentAsOneBstrInUtf16) {
  struct Row {
    Text text;
    const wchar_t* expected;
  };
  const Row rows[] = {
      {"<a href=\"http://127.0.0.1/d?f=1\">点我下载</a>",
       L"<a href=\"http://127.0.0.1/d?f=1\">点我下载</a>"},
      {"第一行\r\n第二行", L"第一行\r\n第二行"},
      {"", L""},
  };
  RecordingDocument document;
  {
    auto held = std::make_shared<win::DispatchDocument>(win::AddRefed<IDispatch>(&document));
    for (const Row& row : rows) DocumentWrite(held.get(), row.text);
    EXPECT_EQ(document.references, 2u);
  }
  EXPECT_EQ(document.references, 1u) << "the held document is released";
  EXPECT_TRUE(document.faults.empty()) << document.faults.front();
  ASSERT_EQ(document.writes.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(document.writes[i], rows[i].expected) << rows[i].text;
  }
}

// Each rendering is a document of its own: opened anew, written once, closed, so
// that the engine finishes it and the next one does not add to it.
TEST(DocumentReplace, OpensWritesOnceAndClosesEachTime) {
  RecordingDocument document;
  {
    auto held = std::make_shared<win::DispatchDocument>(win::AddRefed<IDispatch>(&document));
    held->Replace("<p>文件列表</p>");
    held->Replace("");
  }
  EXPECT_TRUE(document.faults.empty()) << document.faults.front();
  EXPECT_EQ(document.calls,
            (std::vector<std::string>{"open text/html", "write <p>文件列表</p>", "close",
                                      "open text/html", "write ", "close"}));
  EXPECT_EQ(document.references, 1u) << "the window open answered with is released";
}

TEST(DocumentReplace, ADocumentThatCannotBeOpenedIsNotWritten) {
  RecordingDocument document;
  document.refuseOpen = true;
  EXPECT_FALSE(win::ReplaceDocument(&document, "<p>x</p>"));
  EXPECT_EQ(document.calls, std::vector<std::string>{"open text/html"});
  EXPECT_FALSE(win::ReplaceDocument(nullptr, "<p>x</p>"));
}

// An automation object without a write method.
class SilentObject final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    ++invoked;
    return DISP_E_MEMBERNOTFOUND;
  }
  int invoked = 0;
};

// An object laid out as IHTMLDocument2: a vtable as long as the interface's, whose
// "write" slot records the array it is handed; every other slot answers E_NOTIMPL.
// The standard dispatch over the HTML type library calls it as the engine's own
// dispatch would call the engine.
struct VtableDocument {
  const void* const* vtable;
  ULONG references = 1;
  std::vector<std::wstring> writes;
  std::vector<std::string> faults;
  std::vector<std::string> calls;

  static HRESULT STDMETHODCALLTYPE QueryInterface(VtableDocument* self, REFIID iid, void** out) {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2) {
      *out = self;
      ++self->references;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  static ULONG STDMETHODCALLTYPE AddRef(VtableDocument* self) { return ++self->references; }
  static ULONG STDMETHODCALLTYPE Release(VtableDocument* self) { return --self->references; }
  // x64 has one calling convention and the caller clears the stack, so one stub
  // serves every slot whatever its arguments.
  static HRESULT STDMETHODCALLTYPE NotImplemented(VtableDocument*) { return E_NOTIMPL; }
  static HRESULT STDMETHODCALLTYPE Write(VtableDocument* self, SAFEARRAY* array) {
    VARTYPE type = VT_EMPTY;
    LONG low = 0, high = -1;
    if (array == nullptr || ::SafeArrayGetDim(array) != 1 ||
        FAILED(::SafeArrayGetVartype(array, &type)) || type != VT_VARIANT) {
      self->faults.emplace_back("not a SAFEARRAY of VARIANT");
      return E_INVALIDARG;
    }
    ::SafeArrayGetLBound(array, 1, &low);
    ::SafeArrayGetUBound(array, 1, &high);
    if (high - low != 0) {
      self->faults.emplace_back("not one element");
      return E_INVALIDARG;
    }
    VARIANT element;
    ::VariantInit(&element);
    ::SafeArrayGetElement(array, &low, &element);
    if (element.vt != VT_BSTR) {
      self->faults.emplace_back("element of type " + std::to_string(element.vt));
      ::VariantClear(&element);
      return DISP_E_TYPEMISMATCH;
    }
    self->writes.emplace_back(element.bstrVal, ::SysStringLen(element.bstrVal));
    self->calls.push_back("write");
    ::VariantClear(&element);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE Open(VtableDocument* self, BSTR url, VARIANT, VARIANT, VARIANT,
                                        IDispatch** window) {
    self->calls.push_back("open " + win::FromUtf16(url != nullptr ? url : L"(null)"));
    if (window == nullptr) {
      self->faults.emplace_back("open without a result");
      return E_POINTER;
    }
    *window = nullptr;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE Close(VtableDocument* self) {
    self->calls.push_back("close");
    return S_OK;
  }
};

// LIBID_MSHTML, version 4.0.
constexpr GUID kHtmlLibrary{0x3050f1c5, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

TEST(DocumentWrite, ThroughTheHtmlTypeLibraryWriteGetsOneArrayAndReplaceOpensWritesCloses) {
  win::ComPtr<ITypeLib> library;
  if (FAILED(::LoadRegTypeLib(kHtmlLibrary, 4, 0, LOCALE_NEUTRAL, library.Put()))) {
    GTEST_SKIP() << "the HTML type library is not registered here";
  }
  win::ComPtr<ITypeInfo> described;
  ASSERT_HRESULT_SUCCEEDED(library.Get()->GetTypeInfoOfGuid(IID_IHTMLDocument2, described.Put()));
  // A dual interface is described as a dispinterface; its vtable half is the one
  // whose slots the standard dispatch calls.
  HREFTYPE vtablePart = 0;
  win::ComPtr<ITypeInfo> info;
  ASSERT_HRESULT_SUCCEEDED(described.Get()->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtablePart));
  ASSERT_HRESULT_SUCCEEDED(described.Get()->GetRefTypeInfo(vtablePart, info.Put()));
  TYPEATTR* attributes = nullptr;
  ASSERT_HRESULT_SUCCEEDED(info.Get()->GetTypeAttr(&attributes));
  const std::size_t slots = attributes->cbSizeVft / sizeof(void*);
  const WORD functions = attributes->cFuncs;
  info.Get()->ReleaseTypeAttr(attributes);

  std::vector<const void*> vtable(slots, reinterpret_cast<const void*>(&VtableDocument::NotImplemented));
  vtable[0] = reinterpret_cast<const void*>(&VtableDocument::QueryInterface);
  vtable[1] = reinterpret_cast<const void*>(&VtableDocument::AddRef);
  vtable[2] = reinterpret_cast<const void*>(&VtableDocument::Release);
  bool found = false;
  for (UINT i = 0; i < functions; ++i) {
    FUNCDESC* function = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info.Get()->GetFuncDesc(i, &function));
    win::Bstr name;
    info.Get()->GetDocumentation(function->memid, name.Put(), nullptr, nullptr, nullptr);
    const std::size_t slot = static_cast<std::size_t>(function->oVft) / sizeof(void*);
    if (name && std::wstring_view(name.Get()) == L"write") {
      EXPECT_EQ(function->cParamsOpt, -1) << "write takes its arguments as a vararg array";
      vtable.at(slot) = reinterpret_cast<const void*>(&VtableDocument::Write);
      found = true;
    } else if (name && std::wstring_view(name.Get()) == L"open" &&
               function->invkind == INVOKE_FUNC) {
      EXPECT_EQ(function->cParams, 5) << "url, name, features, replace and the window";
      vtable.at(slot) = reinterpret_cast<const void*>(&VtableDocument::Open);
    } else if (name && std::wstring_view(name.Get()) == L"close" &&
               function->invkind == INVOKE_FUNC) {
      EXPECT_EQ(function->cParams, 0);
      vtable.at(slot) = reinterpret_cast<const void*>(&VtableDocument::Close);
    }
    info.Get()->ReleaseFuncDesc(function);
  }
  ASSERT_TRUE(found) << "IHTMLDocument2 has no write";

  VtableDocument document{vtable.data(), 1, {}, {}, {}};
  win::ComPtr<IUnknown> standard;
  ASSERT_HRESULT_SUCCEEDED(::CreateStdDispatch(nullptr, &document, info.Get(), standard.Put()));
  win::ComPtr<IDispatch> dispatch = win::QueryAs<IDispatch>(standard.Get());
  ASSERT_TRUE(dispatch);

  // Wine's dispatch would pass a caller's own array through unchanged, so only the
  // recording document above tells the two calls apart; this shows the plain BSTR
  // is what the declared vararg "write" receives packed.
  const Text text = "<p>文件列表</p>\r\n";
  EXPECT_TRUE(win::WriteDocument(dispatch.Get(), text));
  EXPECT_TRUE(document.faults.empty()) << document.faults.front();
  EXPECT_EQ(document.writes, std::vector<std::wstring>{L"<p>文件列表</p>\r\n"});

  // A rendering anew reaches open with the type (its other arguments optional), the
  // one write, and close, in that order.
  document.calls.clear();
  EXPECT_TRUE(win::ReplaceDocument(dispatch.Get(), "<p>再</p>"));
  EXPECT_TRUE(document.faults.empty()) << document.faults.front();
  EXPECT_EQ(document.calls, (std::vector<std::string>{"open text/html", "write", "close"}));
  EXPECT_EQ(document.writes.back(), L"<p>再</p>");

  dispatch.Reset();
  standard.Reset();
  EXPECT_EQ(document.references, 1u);
}

TEST(DocumentWrite, AnObjectWithoutWriteIsLeftAlone) {
  SilentObject object;
  EXPECT_FALSE(win::WriteDocument(&object, "x"));
  EXPECT_EQ(object.invoked, 0);
  EXPECT_FALSE(win::WriteDocument(nullptr, "x"));
}

TEST(BrowserBox, StaysAnAreaOfItsSizeWhetherOrNotTheControlCameUp) {
  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  EXPECT_EQ(desktop.BrowserDocument(), nullptr) << "no box, no document";

  TestWindow window;
  RECT bounds{6, 222, 606, 438};
  std::unique_ptr<win::BrowserBox> box =
      EmbeddedBrowserBox(window.Handle(), kId超文本浏览框1, bounds);
  ASSERT_NE(box, nullptr);
  HWND host = box->Window();
  EXPECT_EQ(::GetDlgCtrlID(host), kId超文本浏览框1);
  RECT area;
  ::GetClientRect(host, &area);
  EXPECT_EQ(area.right, 600);
  EXPECT_EQ(area.bottom, 216);
  desktop.AttachBrowser(std::move(box));
  EXPECT_EQ(desktop.Window(Control::超文本浏览框1), host);

  // Without an HTML engine (Wine here) there is no document; with one the write
  // lands in it. Either way the write returns and the box stays.
  std::shared_ptr<Document> document = desktop.BrowserDocument();
  if (!desktop.Browser()->HasBrowser()) {
    EXPECT_EQ(document, nullptr);
  }
  DocumentWrite(document.get(), "<p>写入</p>");
  EXPECT_TRUE(::IsWindow(host));
}

TEST(BrowserBox, TheControlIsSilent) {
  const bool ole = SUCCEEDED(::OleInitialize(nullptr));
  {
    TestWindow window;
    std::unique_ptr<win::BrowserBox> box =
        EmbeddedBrowserBox(window.Handle(), kId超文本浏览框1, RECT{6, 222, 606, 438});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->HasBrowser()) << "no web-browser control here";
    VARIANT_BOOL silent = VARIANT_FALSE;
    ASSERT_HRESULT_SUCCEEDED(box->Browser()->get_Silent(&silent));
    EXPECT_EQ(silent, VARIANT_TRUE) << "a script error would open a dialog over the window";
  }
  if (ole) ::OleUninitialize();
}

std::wstring WideTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The addresses of a SysLink's links, as the control holds them.
std::vector<std::wstring> LinkUrls(HWND view) {
  std::vector<std::wstring> urls;
  for (int i = 0;; ++i) {
    LITEM item{};
    item.mask = LIF_ITEMINDEX | LIF_URL;
    item.iLink = i;
    if (!::SendMessageW(view, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) break;
    urls.emplace_back(item.szUrl);
  }
  return urls;
}

// A browser box without the control, as where the system has none: what a run
// writes shows in a view of ours in the box's place.
class PageViewTest : public ::testing::Test {
 protected:
  PageViewTest() {
    std::unique_ptr<win::BrowserBox> box =
        win::BrowserBox::CreateHost(window.Handle(), kId超文本浏览框1, RECT{6, 222, 606, 438});
    host = box->Window();
    desktop.AttachBrowser(std::move(box));
    desktop.Browser()->onLinkClicked = [this](const Text& url) { clicked.push_back(url); };
  }
  [[nodiscard]] HWND View() const {
    win::PageView* view = desktop.Browser()->View();
    return view != nullptr ? view->Window() : nullptr;
  }
  // Clicks the link with that index in the middle of where the control draws it.
  bool ClickLink(int index) {
    RECT area;
    ::GetClientRect(View(), &area);
    std::vector<POINT> hits;
    for (int y = 0; y < area.bottom; ++y) {
      for (int x = 0; x < area.right; x += 2) {
        LHITTESTINFO hit{};
        hit.pt = {x, y};
        if (::SendMessageW(View(), LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) &&
            hit.item.iLink == index) {
          hits.push_back(hit.pt);
        }
      }
    }
    if (hits.empty()) return false;
    const POINT at = hits[hits.size() / 2];
    ::SendMessageW(View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(View(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
    return true;
  }

  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
  HWND host = nullptr;
  std::vector<Text> clicked;
};

TEST_F(PageViewTest, WritesShowAsTextAndLinksInTheBoxsPlace) {
  std::shared_ptr<Document> document = desktop.BrowserDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(::GetParent(View()), host);
  EXPECT_NE(::GetWindowLongPtrW(View(), GWL_STYLE) & WS_VISIBLE, 0);
  RECT area;
  ::GetWindowRect(View(), &area);
  ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&area), 2);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 600);
  EXPECT_EQ(area.bottom, 216);

  const std::pair<Text, const wchar_t*> writes[] = {
      {"服务器尚未加载完毕，敬请等待……\r\n", L"服务器尚未加载完毕，敬请等待……"},
      {"<div class=\"files\"><p>文件列表</p><table><tr><td>报告.pdf</td><td>12 KB</td>"
       "<td><a href=\"http://127.0.0.1:8742/files/1.pdf?a=1&amp;b=2\">下载</a></td></tr>"
       "</table></div><script>alert(1)</script>",
       L"服务器尚未加载完毕，敬请等待……\r\n文件列表\r\n报告.pdf 12 KB "
       L"<a href=\"http://127.0.0.1:8742/files/1.pdf?a=1&b=2\">下载</a>\r\n"},
  };
  for (const auto& [written, shown] : writes) {
    DocumentWrite(document.get(), written);
    EXPECT_EQ(WideTextOf(View()), shown) << written;
  }
  EXPECT_EQ(LinkUrls(View()),
            std::vector<std::wstring>{L"http://127.0.0.1:8742/files/1.pdf?a=1&b=2"});
  // A second run's document writes on in the same view.
  DocumentWrite(desktop.BrowserDocument().get(), "<p>再</p>");
  EXPECT_EQ(WideTextOf(View()),
            L"服务器尚未加载完毕，敬请等待……\r\n文件列表\r\n报告.pdf 12 KB "
            L"<a href=\"http://127.0.0.1:8742/files/1.pdf?a=1&b=2\">下载</a>\r\n再\r\n");
}

TEST_F(PageViewTest, AClickOnALinkGivesItsWholeAddress) {
  const Text longUrl = "http://127.0.0.1:8742/files/big?" + Text(3000, 'q');
  DocumentWrite(desktop.BrowserDocument().get(),
                "<a href=\"http://h/a\">甲</a><br><a href='http://h/b?q=\"x\"'>乙</a><br>"
                "<a href=\"" + longUrl + "\">丙</a>");
  ASSERT_EQ(LinkUrls(View()).size(), 3u);
  for (int link : {1, 2, 0}) ASSERT_TRUE(ClickLink(link)) << link;
  ASSERT_EQ(clicked.size(), 3u);
  EXPECT_EQ(clicked[0], "http://h/b?q=\"x\"");
  EXPECT_EQ(clicked[1].size(), longUrl.size());
  EXPECT_EQ(clicked[1], longUrl);
  EXPECT_EQ(clicked[2], "http://h/a");
}

TEST_F(PageViewTest, TextThatLooksLikeTheControlsTagsStaysText) {
  DocumentWrite(desktop.BrowserDocument().get(),
                "&lt;a href=\"x\"&gt;不是链接&lt;/a&gt; <a href=\"u\">&lt;/a&gt;是</a>");
  EXPECT_EQ(LinkUrls(View()), std::vector<std::wstring>{L"u"});
  EXPECT_EQ(WideTextOf(View()),
            L"<\u200Ba href=\"x\">不是链接<\u200B/a> <a href=\"u\"><\u200B/a>是</a>");
}

TEST_F(PageViewTest, ALongPageScrollsAndEachWriteBringsItsEndIntoView) {
  auto viewRect = [this] {
    RECT area;
    ::GetWindowRect(View(), &area);
    ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&area), 2);
    return area;
  };
  auto scrollBar = [this] { return (::GetWindowLongPtrW(host, GWL_STYLE) & WS_VSCROLL) != 0; };
  std::shared_ptr<Document> document = desktop.BrowserDocument();
  DocumentWrite(document.get(), "<p>短</p>");
  EXPECT_FALSE(scrollBar());
  EXPECT_EQ(viewRect().top, 0);
  EXPECT_EQ(viewRect().bottom, 216);

  Text lines;
  for (int i = 1; i <= 60; ++i) lines += "<p>第" + std::to_string(i) + "行</p>";
  DocumentWrite(document.get(), lines);
  ASSERT_TRUE(scrollBar());
  RECT area;
  ::GetClientRect(host, &area);
  EXPECT_GT(viewRect().bottom - viewRect().top, 216 * 2);
  EXPECT_EQ(viewRect().bottom, area.bottom) << "the newest line is in view";
  EXPECT_EQ(viewRect().right, area.right) << "beside the scroll bar";

  ::SendMessageW(host, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(viewRect().top, 0);
  ::SendMessageW(host, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_LT(viewRect().top, 0) << "the wheel scrolls down";
  ::SendMessageW(host, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(viewRect().bottom, area.bottom);
  ::SendMessageW(host, WM_VSCROLL, SB_TOP, 0);
  DocumentWrite(document.get(), "<p>末</p>");
  EXPECT_EQ(viewRect().bottom, area.bottom) << "a write shows its end again";
}

LRESULT CALLBACK CountTextWrites(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR, DWORD_PTR count) {
  if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(count);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// Batched, as the program renders its jobs: of the renderings made in one turn of the
// loop only the last is drawn, once the turn is over; a write goes in at once, after
// the rendering it follows.
TEST_F(PageViewTest, BatchedRenderingsDrawOnlyTheLastOnceTheTurnIsOver) {
  win::WindowTimers timers(L"QuorvexRenderTimers");
  desktop.BatchWrites(timers);
  desktop.BrowserDocument()->Replace("<p>第一次</p>");
  Pump();
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(WideTextOf(View()), L"第一次\r\n");

  int drawn = 0;
  ASSERT_TRUE(::SetWindowSubclass(View(), &CountTextWrites, 1, reinterpret_cast<DWORD_PTR>(&drawn)));
  desktop.BrowserDocument()->Replace("<p>第二次</p>");
  desktop.BrowserDocument()->Replace("<p>第三次</p>");
  EXPECT_EQ(WideTextOf(View()), L"第一次\r\n") << "drawn before the turn was over";
  Pump();
  EXPECT_EQ(WideTextOf(View()), L"第三次\r\n");
  EXPECT_EQ(drawn, 1);
  ::RemoveWindowSubclass(View(), &CountTextWrites, 1);

  desktop.BrowserDocument()->Replace("<p>第四次</p>");
  DocumentWrite(desktop.BrowserDocument().get(), "<p>写入</p>");
  EXPECT_EQ(WideTextOf(View()), L"第四次\r\n写入\r\n");
  Pump();
  EXPECT_EQ(WideTextOf(View()), L"第四次\r\n写入\r\n") << "the turn's end drew nothing again";
}

}  // namespace
}  // namespace qv::wintest
