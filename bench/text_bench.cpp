// Text toolkit throughput over mixed ASCII and double-byte texts of 1 KiB, 1 MiB
// and 64 MiB, each operation in a group with its reference:
//   find:    the standard byte search (std::string_view::find) for the same marker;
//   between: two standard searches and a copy of what lies between;
//   copy:    a new text copied with memcpy, for the operations that build one.
// Names are "group/operation"; the reference's operation starts with "reference".
// scripts/bench prints each operation's time over its reference's at every size and
// its 64 MiB time over its 1 MiB time (linear code stays near 64).
//
// The 1 MiB runs rotate over 64 copies of their text, so that both sizes stream
// from memory: otherwise the 1 MiB text sits in the cache while the 64 MiB one
// cannot, and the size ratio measures the cache rather than the code.
//
// text_bench --instructions NAME SIZE runs the one operation once over a text of
// SIZE bytes, under callgrind with its instrumentation on only around that call:
// instruction counts at two sizes tell how the code grows, apart from the memory.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <variant>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "links/links.h"
#include "sample_text.h"
#include "text/text.h"
#include "ui/handlers.h"

namespace {

constexpr std::int64_t kSizes[] = {1 << 10, 1 << 20, 64 << 20};
constexpr std::int64_t kRotatedBytes = 64 << 20;

constexpr std::string_view kStartMarker = "<!-- 你的HTML代码 -->";
constexpr std::string_view kEndMarker = "<script src";

// Mixed text of `size` bytes ending with the fragment markers, so every search
// and cut scans all of it; or, for the share-link parser, ending with a share link
// whose code stands before it, so the parser reads all of it.
qv::Text SampleText(std::int64_t size, bool linkAtEnd = false) {
  const std::string tail = linkAtEnd
                               ? std::string("链接：https://pan.baidu.com/s/1Q9xTzLmBvC3pWnR7yKd2Hs")
                               : std::string(kStartMarker) + "<b>结果</b>" + std::string(kEndMarker);
  return qv::bench::MakeSampleText(static_cast<std::size_t>(size), tail);
}

// The texts for one size: one, or enough copies to outgrow the caches.
class Samples {
 public:
  Samples(std::int64_t size, bool linkAtEnd) {
    const qv::Text text = SampleText(size, linkAtEnd);
    const std::int64_t copies = size >= (1 << 20) ? kRotatedBytes / size : 1;
    for (std::int64_t i = 0; i < copies; ++i) texts_.push_back(text);
  }
  const qv::Text& Next() {
    const qv::Text& text = texts_[next_];
    next_ = (next_ + 1) % texts_.size();
    return text;
  }

 private:
  std::vector<qv::Text> texts_;
  std::size_t next_ = 0;
};

Samples& SamplesOf(std::int64_t size, bool linkAtEnd) {
  static std::map<std::pair<std::int64_t, bool>, std::unique_ptr<Samples>> cache;
  auto& samples = cache[{size, linkAtEnd}];
  if (!samples) samples = std::make_unique<Samples>(size, linkAtEnd);
  return *samples;
}

using Operation = std::function<void(const qv::Text&)>;

void Run(benchmark::State& state, const Operation& operation, bool linkAtEnd) {
  const std::int64_t size = state.range(0);
  Samples& samples = SamplesOf(size, linkAtEnd);
  for (auto _ : state) operation(samples.Next());
  state.SetBytesProcessed(state.iterations() * size);
  state.SetLabel(size >= (1 << 20) ? std::to_string(size >> 20) + " MiB"
                                   : std::to_string(size >> 10) + " KiB");
}

template <typename Result>
Operation Keep(std::function<Result(const qv::Text&)> operation) {
  return [operation](const qv::Text& text) { benchmark::DoNotOptimize(operation(text)); };
}

struct Entry {
  const char* name;
  Operation operation;
  bool linkAtEnd = false;  // the sample ends with a share link instead of the markers
};

const std::vector<Entry>& Entries() {
  using qv::Text;
  static const std::vector<Entry> entries = {
      // ---- searches: the marker ends the text, so each scans all of it
      {"find/reference std::string_view::find",
       Keep<std::size_t>([](const Text& t) { return std::string_view(t).find(kEndMarker); })},
      {"find/FindText", Keep<int>([](const Text& t) { return qv::FindText(t, kEndMarker); })},
      {"find/FindText ignoring case",
       Keep<int>([](const Text& t) { return qv::FindText(t, "<SCRIPT SRC", 1, true); })},
      {"find/FindFrom", Keep<int>([](const Text& t) { return qv::FindFrom(t, kEndMarker); })},
      {"find/FindFrom ignoring case",
       Keep<int>([](const Text& t) { return qv::FindFrom(t, "<SCRIPT SRC", 1, true); })},
      {"find/FindTextReverse",
       Keep<int>([](const Text& t) { return qv::FindTextReverse(t, "提取码"); })},
      // The copied text without a share host, as most copies are: one search.
      {"find/ParseShareLink, no share host",
       Keep<qv::ParsedShareLink>([](const Text& t) { return qv::ParseShareLink(t); })},
      // The clipboard monitor's two tests for a link, on a copy that holds none.
      {"find/the monitor's tests for a link, none there",
       Keep<bool>([](const Text& t) {
         return qv::MayHoldCopiedLink(t) || std::holds_alternative<qv::ShareLink>(qv::ParseShareLink(t));
       })},
      // A link at the end: decoded, every host looked at, and labels read before it.
      {"find/ParseShareLink, a link at the end",
       Keep<qv::ParsedShareLink>([](const Text& t) { return qv::ParseShareLink(t); }), true},
      // ---- the fragment cut
      {"between/reference two finds and a copy",
       Keep<Text>([](const Text& t) {
         const std::string_view text = t;
         const std::size_t from = text.find(kStartMarker) + kStartMarker.size();
         return Text(text.substr(from, text.find(kEndMarker, from) - from));
       })},
      {"between/TextBetween",
       Keep<Text>([](const Text& t) { return qv::TextBetween(t, kStartMarker, kEndMarker); })},
      // ---- operations that build a new text or array
      {"copy/reference memcpy into a new text",
       Keep<Text>([](const Text& t) { return Text(t); })},
      {"copy/ReplaceText",
       Keep<Text>([](const Text& t) { return qv::ReplaceText(t, "提取码", "密码", 1, -1, true); })},
      {"copy/ReplaceText, nothing found",
       Keep<Text>([](const Text& t) { return qv::ReplaceText(t, "#引号", "\"", 1, -1, false); })},
      {"copy/ReplaceMany, the typed link's three pairs",
       Keep<Text>([](const Text& t) {
         return qv::ReplaceMany(t, {{" ", ""}, {"：", ":"}, {"密码", "提取码"}});
       })},
      {"copy/SplitText at line breaks",
       Keep<qv::TextArray>([](const Text& t) { return qv::SplitText(t, "\r\n"); })},
      {"copy/SplitText, nothing found",
       Keep<qv::TextArray>([](const Text& t) { return qv::SplitText(t, "#引号"); })},
      {"copy/ToLower", Keep<Text>([](const Text& t) { return qv::ToLower(t); })},
      {"copy/TrimBoth", Keep<Text>([](const Text& t) { return qv::TrimBoth(t); })},
      {"copy/TextBefore the last marker",
       Keep<Text>([](const Text& t) { return qv::TextBefore(t, "<b>", -1); })},
      {"copy/NormalizeClipboardLink",
       Keep<Text>([](const Text& t) { return qv::NormalizeClipboardLink(t); })},
      {"copy/NormalizeTypedLink",
       Keep<Text>([](const Text& t) { return qv::NormalizeTypedLink(t); })},
  };
  return entries;
}

// Out of line, so the counted span holds the operation and nothing the compiler
// moved around it.
[[gnu::noinline]] void CountedRun(const Operation& operation, const qv::Text& text) {
  CALLGRIND_ZERO_STATS;
  CALLGRIND_START_INSTRUMENTATION;
  operation(text);
  CALLGRIND_STOP_INSTRUMENTATION;
  CALLGRIND_DUMP_STATS_AT("operation");
}

int CountInstructions(std::string_view name, std::int64_t size) {
  for (const Entry& entry : Entries()) {
    if (name != entry.name) continue;
    const qv::Text text = SampleText(size, entry.linkAtEnd);
    CountedRun(entry.operation, text);
    return 0;
  }
  std::fprintf(stderr, "no operation named %s\n", std::string(name).c_str());
  return 2;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Entry& entry : Entries()) {
    auto* bench = benchmark::RegisterBenchmark(
        entry.name, [&entry](benchmark::State& state) { Run(state, entry.operation, entry.linkAtEnd); });
    for (std::int64_t size : kSizes) bench->Arg(size);
    bench->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--instructions") {
    return CountInstructions(argv[2], std::strtoll(argv[3], nullptr, 10));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
