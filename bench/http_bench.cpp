// Reading a reply body must stay linear in its size; Utf8ToAnsi runs over whole
// pages of mixed text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fakes/fake_internet.h"
#include "platform/codepage.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

using testing::FakeInternet;
using testing::FakeReply;

void BM_HttpRequestBody(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  FakeInternet internet;
  // 64 KiB served over and over: the reads come from a small warm buffer, as from a
  // socket, so the figures are the routine's own and not the fake's memory traffic.
  auto reply = std::make_shared<FakeReply>();
  reply->body.resize(64 << 10);
  for (std::size_t i = 0; i < reply->body.size(); ++i) reply->body[i] = static_cast<unsigned char>('a' + i % 26);
  reply->repeatTo = size;
  internet.sharedReply = reply;
  const Text url = "http://127.0.0.1:8737/?share=1AbCdE&pwd=x7yz";
  for (auto _ : state) {
    Bytes body = HttpRequest(url);
    benchmark::DoNotOptimize(body.data());
    if (body.size() != size) state.SkipWithError("short body");
    internet.Reset();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// 16 MiB beside 64 MiB compares two sizes that are both far beyond the caches.
BENCHMARK(BM_HttpRequestBody)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMicrosecond);

// A resolver page: ASCII markup with Chinese text in it, as UTF-8.
Text MixedUtf8(std::size_t size) {
  const std::u8string piece = u8"<p>分享标识：1AbCdE 提取码：x7yz</p><a href=\"x\">打开分享页面</a>\n";
  Text text;
  text.reserve(size + piece.size());
  while (text.size() < size) text.append(piece.begin(), piece.end());
  text.resize(size - size % piece.size());  // whole pieces only: no cut character
  return text;
}

void BM_Utf8ToAnsi(benchmark::State& state) {
  const Text page = MixedUtf8(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Text ansi = Utf8ToAnsi(page);
    benchmark::DoNotOptimize(ansi.data());
    if (ansi.empty()) state.SkipWithError("empty conversion");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_Utf8ToAnsi)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv
