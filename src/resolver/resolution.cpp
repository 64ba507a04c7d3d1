#include <cstdint>
#include <limits>
#include <memory>

#include "log/log.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/runtime.h"
#include "platform/waits.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

constexpr char kFragmentStart[] = "<!-- 你的HTML代码 -->";
constexpr char kFragmentEnd[] = "<script src";
constexpr int kAttempts = 5;
constexpr std::int32_t kWaitAmount = 3;
constexpr std::int64_t kWaitUnitSeconds = 1;

constexpr char kStartedLog[] = "度娘网盘分享链接识别成功，服务器正在处理……";
constexpr char kSucceededLog[] = "服务器识别成功，请查看下发结果（返回空可能链接失效）";
constexpr char kWaitingText[] = "服务器尚未加载完毕，敬请等待……\r\n";
constexpr char kNoAnswerLog[] = "服务器没有反应，关闭后稍后再试……";

}  // namespace

std::int64_t PumpingDueTime(std::int32_t amount, std::int64_t unit) {
  double millisecondsPerUnit;
  switch (unit) {
    case 0: millisecondsPerUnit = 1; break;
    case 1: millisecondsPerUnit = 1000; break;
    case 2: millisecondsPerUnit = 60000; break;
    case 3: millisecondsPerUnit = 3600000; break;
    default: millisecondsPerUnit = static_cast<double>(unit); break;
  }
  double due = -(static_cast<double>(amount) * millisecondsPerUnit * 10000.0);
  // Out-of-range conversions are undefined; such waits are far beyond any use anyway.
  constexpr auto kMin = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  constexpr double kMax = 9223372036854774784.0;  // largest double below 2^63
  if (due <= kMin) return std::numeric_limits<std::int64_t>::min();
  if (due >= kMax) return static_cast<std::int64_t>(kMax);
  return static_cast<std::int64_t>(due);
}

bool WaitPumping(std::int32_t amount, std::int64_t unit) {
  if (Waits* waits = Installed().waits) waits->WaitPumping(PumpingDueTime(amount, unit));
  return true;
}

void RunResolution(const Text& shareId, const Text& extractionCode) {
  if (shareId.empty()) return;
  DesktopServices& desktop = Desktop();
  desktop.SetProperty(Control::主窗口, Property::Visible, true);
  AppendLog(kStartedLog);

  const Text url = ResolverUrl(shareId, extractionCode);
  std::uint32_t error = 0;
  const auto fetch = [&url, &error] {
    HttpRequestOptions options;
    Bytes reply = HttpRequest(url, options);
    error = options.error;
    return Utf8ToAnsi(BytesToText(reply));
  };
  // A refused certificate is refused again on every attempt.
  const auto refused = [&error] {
    if (IsCertificateError(error)) AppendLog(FailureText(error));
    return IsCertificateError(error);
  };
  Text page = fetch();
  if (refused()) return;
  WaitPumping(kWaitAmount, kWaitUnitSeconds);

  std::shared_ptr<Document> document = desktop.BrowserDocument();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // A resolver that answered "still working" is asked again: cutting the same
    // page five times could never succeed.
    if (attempt > 0) page = fetch();
    if (refused()) return;
    Text fragment;
    if (!page.empty()) fragment = TextBetween(page, kFragmentStart, kFragmentEnd);
    if (!fragment.empty()) {
      DocumentWrite(document.get(), fragment);
      AppendLog(kSucceededLog);
      return;
    }
    DocumentWrite(document.get(), kWaitingText);
    AppendLog(kNoAnswerLog);
    WaitPumping(kWaitAmount, kWaitUnitSeconds);
  }
}

}  // namespace qv
