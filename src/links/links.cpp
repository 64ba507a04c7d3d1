#include "links/links.h"

#include "log/log.h"
#include "platform/desktop.h"
#include "platform/runtime.h"

namespace qv {
namespace {

constexpr char kCodeMarker[] = "提取码:";
constexpr char kHashMarker[] = "#";
constexpr char kCodeParameter[] = "pwd=";
constexpr char kInitIdPrefix[] = "1";
constexpr int kInputThreshold = 22;  // a t this long or shorter is still being typed
constexpr int kShortestRest = 6;
constexpr int kCodeLength = 4;

struct ShareLink {
  Text shareId;
  Text extractionCode;
};

// Today's share texts put the code into the link's query as well ("?pwd=ab12"), so
// the identifier has to stop at the query, and the query may be the only place the
// code is written.
void SplitOffQuery(ShareLink& link) {
  std::size_t query = link.shareId.find_first_of("?&");
  if (query == Text::npos) return;
  Text cutOff = link.shareId.substr(query);
  link.shareId.resize(query);
  if (!link.extractionCode.empty()) return;
  int at = FindFrom(cutOff, kCodeParameter);
  if (at <= 0) return;
  Text code = MidText(cutOff, at + TextLength(kCodeParameter), kCodeLength);
  link.extractionCode = code.substr(0, code.find('&'));
}

// Identifier and code from the text after the link prefix; an empty identifier when
// a piece that the notation needs is missing.
ShareLink ReadRest(const Text& rest, bool initForm) {
  ShareLink link;
  TextArray pieces;
  if (FindFrom(rest, kCodeMarker) > 0) {
    if (SplitNonEmpty(rest, kCodeMarker, pieces) < 2) return {};
    link.shareId = Member(pieces, 1);
    Text codeRest = Member(pieces, 2);
    // The init form only takes a code that is complete.
    if (!initForm || TextLength(codeRest) >= kCodeLength) {
      link.extractionCode = LeftText(codeRest, kCodeLength);
    }
  } else if (FindFrom(rest, kHashMarker) > 0) {
    if (SplitNonEmpty(rest, kHashMarker, pieces) < 2) return {};
    link.shareId = Member(pieces, 1);
    link.extractionCode = LeftText(Member(pieces, 2), kCodeLength);
  } else {
    link.shareId = rest;
  }
  SplitOffQuery(link);
  if (link.shareId.empty()) return {};
  if (initForm) link.shareId = kInitIdPrefix + link.shareId;
  return link;
}

void ReportNotRecognised(const char* message) {
  Desktop().ShowMessage(message);
  AppendLog(kNotRecognisedLog);
}

}  // namespace

void RecognizeShareLink(const Text& t) {
  LastLinkMarker = kLinkMarkerText;
  if (TextLength(t) <= kInputThreshold) return;

  if (FindFrom(t, kShareOrigin) <= 0) {
    Desktop().ShowMessage(kNoOriginMessage);
    AppendLog(kNoOriginLog);
    // Runs the link box's intake again, nested, with an empty box.
    SetContent(Desktop(), Control::编辑框1, Text{});
    return;
  }

  bool initForm = false;
  const char* prefix = nullptr;
  if (FindFrom(t, kShortLinkPrefix) > 0) {
    prefix = kShortLinkPrefix;
  } else if (FindFrom(t, kInitLinkPrefix) > 0) {
    prefix = kInitLinkPrefix;
    initForm = true;
  } else {
    ReportNotRecognised(kNoLinkFormMessage);
    return;
  }

  // Member 1 always holds the leading "a", so member 2 follows the first prefix.
  TextArray parts;
  ShareLink link;
  if (SplitNonEmpty(t, prefix, parts) >= 2) {
    Text rest = Member(parts, 2);
    if (TextLength(rest) >= kShortestRest) link = ReadRest(rest, initForm);
  }
  if (link.shareId.empty()) {
    ReportNotRecognised(kNoIdentifierMessage);
    return;
  }
  if (Installed().runResolution) Installed().runResolution(link.shareId, link.extractionCode);
}

Text NormalizeTypedLink(std::string_view text) {
  return ReplaceMany(RemoveBlanks(text), {{" ", ""}, {"：", ":"}, {"密码", "提取码"}});
}

void OnLinkTextChanged() {
  Text t = NormalizeTypedLink(GetContent(Desktop(), Control::编辑框1));
  if (t != LastLinkMarker) {
    AppendLog("已获取：" + t);
    RecognizeShareLink("a" + t);
  } else {
    AppendLog("已获取该条内容");
    Desktop().ClearClipboard();
  }
}

void OnLinkBoxMouseDown(int /*x*/, int /*y*/, int /*keys*/) {
  SetContent(Desktop(), Control::编辑框1, Text{});
}

}  // namespace qv
