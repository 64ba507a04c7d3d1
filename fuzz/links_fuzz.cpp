// The share-link recognizer behind both intakes, driven through the handlers with
// the fake desktop: the link box (OnLinkTextChanged via a content write) and the
// clipboard (OnClipboardNotification with the fake clipboard).
//
// Input: see fuzz_support.h. Each text is one event, at most four; bit k of the
// operation byte sends event k to the clipboard instead of the link box. Flag bit
// 0: LastLinkMarker already holds the recognizer's text; bit 1: 选择框1 unticked;
// bit 2: the next event arrives while the first message box is open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fuzz_support.h"
#include "links/links.h"
#include "platform/runtime.h"
#include "resolver/resolver.h"
#include "text/text.h"
#include "ui/handlers.h"

namespace qv::fuzz {
namespace {

using Sv = std::string_view;

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case or no hex digit
}

// One encoded query value: unreserved characters and %XX only; decodes to original.
void CheckEncoded(Sv encoded, Sv original) {
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      QV_FUZZ_CHECK(i + 2 < encoded.size());
      const int high = HexValue(encoded[i + 1]);
      const int low = HexValue(encoded[i + 2]);
      QV_FUZZ_CHECK(high >= 0 && low >= 0);
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      QV_FUZZ_CHECK(IsUnreserved(encoded[i]));
      decoded += encoded[i];
    }
  }
  QV_FUZZ_CHECK(decoded == original);
}

void CheckResolverUrl(const Text& shareId, const Text& code) {
  const Text url = ResolverUrl(shareId, code);
  QV_FUZZ_CHECK(!HasZero(url));
  const Text head = Text(QV_RESOLVER_BASE) + "/?share=";
  QV_FUZZ_CHECK(url.starts_with(head));
  const Sv query = Sv(url).substr(head.size());
  // Neither value can hold "&" once encoded, so the first "&pwd=" is the separator.
  const std::size_t separator = query.find("&pwd=");
  QV_FUZZ_CHECK(separator != Sv::npos);
  CheckEncoded(query.substr(0, separator), shareId);
  CheckEncoded(query.substr(separator + 5), code);
}

// The T and the given text of each recognizer run in progress, innermost last, with
// the links it has handed over so far.
struct RunText {
  Text t;
  Text given;
  std::size_t handed = 0;
};
std::vector<RunText> runs;
int resolutions = 0;

// Only ASCII letters, digits, "-" and "_".
bool IsIdentifier(Sv id) {
  if (id.empty()) return false;
  for (char c : id) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && c != '-' && c != '_') return false;
  }
  return true;
}

void OnResolution(const Text& shareId, const Text& code) {
  ++resolutions;
  QV_FUZZ_CHECK(!runs.empty());
  RunText& run = runs.back();
  QV_FUZZ_CHECK(run.t.size() > 22);
  QV_FUZZ_CHECK(IsIdentifier(shareId));
  QV_FUZZ_CHECK(code.size() <= 4 && (code.empty() || IsIdentifier(code)) && code.find_first_of("-_") == Text::npos);
  // What reaches the runs is what the pure reading of the given text gives, link by
  // link in its order.
  const std::vector<ShareLink> links = ParseShareLinks(run.given);
  QV_FUZZ_CHECK(run.handed < links.size());
  QV_FUZZ_CHECK(links[run.handed].shareId == shareId && links[run.handed].extractionCode == code);
  ++run.handed;
  CheckResolverUrl(shareId, code);
}

struct Event {
  Text text;
  bool clipboard;
};

// No space and no "：" as a character of the normalised text, and no line feed in
// the clipboard's.
void CheckNormalised(const Text& t, bool clipboard) {
  QV_FUZZ_CHECK(!HasZero(t));
  QV_FUZZ_CHECK(!HasCharByte(t, ' '));
  QV_FUZZ_CHECK(!HasCharSequence(t, "："));
  if (clipboard) {
    QV_FUZZ_CHECK(!HasCharByte(t, '\n'));
  } else {
    QV_FUZZ_CHECK(NormalizeTypedLink(t) == t);
  }
}

std::size_t CountEvents(const qv::testing::FakeDesktop& desktop, std::size_t from, Sv prefix) {
  std::size_t n = 0;
  for (std::size_t i = from; i < desktop.events.size(); ++i) n += Sv(desktop.events[i]).starts_with(prefix);
  return n;
}

void Deliver(qv::testing::FakeDesktop& desktop, const Event& event, bool checkAlone) {
  const Text t = event.clipboard ? NormalizeClipboardLink(event.text) : NormalizeTypedLink(event.text);
  CheckNormalised(t, event.clipboard);
  const Text markerBefore = LastLinkMarker;
  const std::size_t eventsBefore = desktop.events.size();
  const std::size_t messagesBefore = desktop.messages.size();
  const int resolutionsBefore = resolutions;
  const int clearsBefore = desktop.clipboardClears;
  const int writesBefore = desktop.clipboardWrites;

  runs.push_back({"a" + t, event.text, 0});
  if (event.clipboard) {
    desktop.clipboard = event.text;
    desktop.clipboardHasText = true;
    OnClipboardNotification();
  } else {
    SetContent(desktop, Control::编辑框1, event.text);
  }
  const std::size_t handed = runs.back().handed;
  runs.pop_back();

  // The program never writes or clears the clipboard.
  QV_FUZZ_CHECK(desktop.clipboardClears == clearsBefore && desktop.clipboardWrites == writesBefore);
  QV_FUZZ_CHECK(LastLinkMarker == markerBefore || LastLinkMarker == kLinkMarkerText);
  // A run hands over every link of its text or none (a nested run may add its own).
  const std::size_t links = ParseShareLinks(event.text).size();
  QV_FUZZ_CHECK(handed == 0 || handed == links);
  if (!checkAlone) return;
  QV_FUZZ_CHECK(static_cast<std::size_t>(resolutions - resolutionsBefore) == handed);

  // A run ends in at most one message box, and never in one and a resolution.
  const std::size_t messages = desktop.messages.size() - messagesBefore;
  QV_FUZZ_CHECK(messages <= 1 && (messages == 0 || resolutions == resolutionsBefore));
  const std::vector<std::string>& events = desktop.events;
  if (event.clipboard) {
    const bool link = desktop.checked && !event.text.empty() &&
                      (FindFrom(t, Text(kShareOrigin) + "/s") > 0 ||
                       std::holds_alternative<ShareLink>(ParseShareLink(event.text)));
    QV_FUZZ_CHECK(desktop.clipboard == event.text);
    if (!link) {
      // Anything else leaves the log alone.
      QV_FUZZ_CHECK(events.size() == eventsBefore);
      return;
    }
    QV_FUZZ_CHECK(events.size() > eventsBefore && events[eventsBefore] == "log: 已获取剪贴板内容：" + t);
    QV_FUZZ_CHECK(CountEvents(desktop, eventsBefore, "log: 已获取剪贴板内容：") == 1);
    return;
  }
  QV_FUZZ_CHECK(events.size() > eventsBefore + 1);
  QV_FUZZ_CHECK(events[eventsBefore] == "set 编辑框1: " + event.text);
  if (t == markerBefore) {
    QV_FUZZ_CHECK(events[eventsBefore + 1] == "log: 已获取该条内容");
    QV_FUZZ_CHECK(resolutions == resolutionsBefore);
  } else {
    QV_FUZZ_CHECK(events[eventsBefore + 1] == "log: 已获取：" + t);
    QV_FUZZ_CHECK(LastLinkMarker == kLinkMarkerText);
  }
}

void Run(const Input& in) {
  qv::testing::FakeDesktop desktop;
  Installed().runResolution = OnResolution;
  // A change of the clipboard would notify the window, as the viewer chain does.
  desktop.onClipboardNotification = [] { OnClipboardNotification(); };
  desktop.checked = !in.Flag(1);
  if (in.Flag(0)) LastLinkMarker = kLinkMarkerText;
  runs.clear();
  resolutions = 0;

  std::vector<Event> events;
  for (std::size_t k = 0; k < in.texts.size() && k < 4; ++k) {
    events.push_back({Text(in.texts[k]), ((in.op >> k) & 1u) != 0});
  }
  const bool nested = in.Flag(2) && events.size() >= 2;
  bool delivered = false;
  if (nested) {
    // The second event arrives while the first message box is open.
    desktop.whileMessageOpen = [&](const Text&) {
      if (delivered) return;
      delivered = true;
      Deliver(desktop, events[1], false);
    };
  }
  for (std::size_t k = 0; k < events.size(); ++k) {
    if (nested && k == 1) continue;
    Deliver(desktop, events[k], !nested);
  }
  desktop.whileMessageOpen = nullptr;
  QV_FUZZ_CHECK(!HasZero(desktop.logBox) && !HasZero(desktop.linkBox) && !HasZero(desktop.clipboard));
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::Run(qv::fuzz::Decode(data, size));
  return 0;
}
