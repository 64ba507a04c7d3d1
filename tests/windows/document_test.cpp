// The browser box's document write, against a document object of ours, and the
// browser box itself where the system has no HTML engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/desktop_win.h"
#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

// Stands in for the HTML document: "write" takes what IHTMLDocument2::write takes,
// one VARIANT holding a SAFEARRAY of VARIANT, and keeps each BSTR in it.
class RecordingDocument final : public IDispatch {
 public:
  static constexpr DISPID kWriteId = 1054;

  std::vector<std::wstring> writes;
  std::vector<std::string> faults;
  ULONG references = 1;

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
    if (count != 1 || ::lstrcmpiW(names[0], L"write") != 0) {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    ids[0] = kWriteId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    if (id != kWriteId) return Fault("unknown member");
    if (!(flags & DISPATCH_METHOD)) return Fault("not called as a method");
    if (parameters == nullptr || parameters->cArgs != 1 || parameters->cNamedArgs != 0) {
      return Fault("not one positional argument");
    }
    const VARIANT& argument = parameters->rgvarg[0];
    if (argument.vt != (VT_ARRAY | VT_VARIANT)) return Fault("not a SAFEARRAY of VARIANT");
    SAFEARRAY* array = argument.parray;
    LONG low = 0, high = -1;
    ::SafeArrayGetLBound(array, 1, &low);
    ::SafeArrayGetUBound(array, 1, &high);
    if (::SafeArrayGetDim(array) != 1 || high - low != 0) return Fault("not one element");
    VARIANT element;
    ::VariantInit(&element);
    ::SafeArrayGetElement(array, &low, &element);
    if (element.vt != VT_BSTR) {
      ::VariantClear(&element);
      return Fault("element is not a BSTR");
    }
    writes.emplace_back(element.bstrVal, ::SysStringLen(element.bstrVal));
    ::VariantClear(&element);
    return S_OK;
  }

 private:
  HRESULT Fault(const char* what) {
    faults.emplace_back(what);
    return DISP_E_MEMBERNOTFOUND;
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
      win::BrowserBox::Create(window.Handle(), kId超文本浏览框1, bounds);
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

}  // namespace
}  // namespace qv::wintest
