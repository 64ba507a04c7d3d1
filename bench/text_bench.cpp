// Text toolkit throughput over mixed ASCII and double-byte texts of 1 KiB, 1 MiB
// and 64 MiB. Each operation runs beside a reference: the standard byte search for
// the searches, a plain copy for the operations that build a new text. Linear code
// shows a 64 MiB / 1 MiB time ratio near 64.
#include "text/text.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr std::int64_t kSizes[] = {1 << 10, 1 << 20, 64 << 20};

// Lines as the resolver page and pasted share texts look: tags, quotes, links,
// Chinese labels (some with letters as second bytes), full-width punctuation.
constexpr std::string_view kFragments[] = {
    "<div class=\"item\">分享链接：https://pan.example.com/s/1AbCdEfGh 提取码：ab12</div>\r\n",
    "<a href=\"https://pan.example.com/share/init?surl=XyZ\">下载文件</a> 大小 123MB\r\n",
    "链接: https://pan.example.com/s/1QwErTy 密码: k9x2 --来自百度网盘超级会员的分享\r\n",
    "<p>这是一段说明文字，包含（全角括号）和“引号”。ＡＢＣ１２３</p>\r\n",
    "<span>\xB0\x41\xB0\x61 mixed 中文 and ASCII text, with commas, and spaces</span>\r\n",
};

// Deterministic text of exactly size bytes, cut at a character start and padded
// with spaces; the tail marker, when given, ends the text so that a search for it
// scans everything before.
qv::Text MakeText(std::int64_t size, std::string_view tail) {
  qv::Text text;
  text.reserve(static_cast<std::size_t>(size));
  std::uint32_t state = 2463534242u;
  const auto body = static_cast<std::size_t>(size) - tail.size();
  while (true) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::string_view piece = kFragments[state % std::size(kFragments)];
    if (text.size() + piece.size() > body) break;
    text += piece;
  }
  text.append(body - text.size(), ' ');
  text += tail;
  return text;
}

constexpr std::string_view kStartMarker = "<!-- 你的HTML代码 -->";
constexpr std::string_view kEndMarker = "<script src";

const qv::Text& Sample(std::int64_t size) {
  static std::map<std::int64_t, qv::Text> cache;
  auto it = cache.find(size);
  if (it == cache.end()) {
    const std::string tail = std::string(kStartMarker) + "<b>结果</b>" + std::string(kEndMarker);
    it = cache.emplace(size, MakeText(size, tail)).first;
  }
  return it->second;
}

void Finish(benchmark::State& state, std::int64_t size) {
  state.SetBytesProcessed(state.iterations() * size);
  state.SetLabel(size >= (1 << 20) ? std::to_string(size >> 20) + " MiB"
                                   : std::to_string(size >> 10) + " KiB");
}

// ---- Searches and their reference ----------------------------------------

void BM_FindText(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::FindText(text, kEndMarker));
  Finish(state, state.range(0));
}

void BM_FindTextIgnoreCase(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::FindText(text, "<SCRIPT SRC", 1, true));
  Finish(state, state.range(0));
}

void BM_FindFrom(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::FindFrom(text, kEndMarker));
  Finish(state, state.range(0));
}

void BM_FindFromIgnoreCase(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::FindFrom(text, "<SCRIPT SRC", 1, true));
  Finish(state, state.range(0));
}

void BM_FindTextReverse(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::FindTextReverse(text, "提取码"));
  Finish(state, state.range(0));
}

void BM_TextBetween(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::TextBetween(text, kStartMarker, kEndMarker));
  Finish(state, state.range(0));
}

void BM_ReferenceFind(benchmark::State& state) {
  const std::string_view text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(text.find(kEndMarker));
  Finish(state, state.range(0));
}

void BM_ReferenceBetween(benchmark::State& state) {
  const std::string_view text = Sample(state.range(0));
  for (auto _ : state) {
    const std::size_t open = text.find(kStartMarker);
    const std::size_t from = open + kStartMarker.size();
    const std::size_t close = text.find(kEndMarker, from);
    benchmark::DoNotOptimize(qv::Text(text.substr(from, close - from)));
  }
  Finish(state, state.range(0));
}

// ---- Builders and their reference -----------------------------------------

void BM_ReplaceText(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::ReplaceText(text, "提取码", "密码", 1, -1, true));
  }
  Finish(state, state.range(0));
}

void BM_ReplaceTextAbsent(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::ReplaceText(text, "#引号", "\"", 1, -1, false));
  }
  Finish(state, state.range(0));
}

// The link normalisation's three pairs: three passes over the text.
void BM_ReplaceMany(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        qv::ReplaceMany(text, {{" ", ""}, {"：", ":"}, {"密码", "提取码"}}));
  }
  Finish(state, state.range(0));
}

void BM_SplitText(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::SplitText(text, "\r\n"));
  Finish(state, state.range(0));
}

void BM_SplitTextAbsent(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::SplitText(text, "#引号"));
  Finish(state, state.range(0));
}

void BM_ReferenceCopy(benchmark::State& state) {
  const qv::Text& text = Sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(qv::Text(text));
  Finish(state, state.range(0));
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (std::int64_t size : kSizes) bench->Arg(size);
  bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ReferenceFind)->Apply(Sizes);
BENCHMARK(BM_FindText)->Apply(Sizes);
BENCHMARK(BM_FindTextIgnoreCase)->Apply(Sizes);
BENCHMARK(BM_FindFrom)->Apply(Sizes);
BENCHMARK(BM_FindFromIgnoreCase)->Apply(Sizes);
BENCHMARK(BM_FindTextReverse)->Apply(Sizes);
BENCHMARK(BM_ReferenceBetween)->Apply(Sizes);
BENCHMARK(BM_TextBetween)->Apply(Sizes);
BENCHMARK(BM_ReferenceCopy)->Apply(Sizes);
BENCHMARK(BM_ReplaceText)->Apply(Sizes);
BENCHMARK(BM_ReplaceTextAbsent)->Apply(Sizes);
BENCHMARK(BM_ReplaceMany)->Apply(Sizes);
BENCHMARK(BM_SplitText)->Apply(Sizes);
BENCHMARK(BM_SplitTextAbsent)->Apply(Sizes);

}  // namespace
