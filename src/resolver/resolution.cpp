#include "platform/codepage.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

constexpr char kFragmentStart[] = "<!-- 你的HTML代码 -->";
constexpr char kFragmentEnd[] = "<script src";

}  // namespace

Text ResolverFragment(std::string_view utf8Page) {
  const Text page = Utf8ToAnsi(utf8Page);
  if (page.empty()) return {};
  return TextBetween(page, kFragmentStart, kFragmentEnd);
}

ResolverReply FetchResolverReply(const Text& shareId, const Text& extractionCode,
                                 CancelScope* cancel) {
  HttpRequestOptions options;
  options.timeouts = kResolverTimeouts;
  options.cancel = cancel;
  const Bytes body = HttpRequest(ResolverUrl(shareId, extractionCode), options);
  return {ResolverFragment(BytesToText(body)), options.error};
}

}  // namespace qv
