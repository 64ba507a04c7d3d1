// Timing, medians and the result lines that scripts/bench turns into its table.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qv::bench {

// Seconds on the performance counter, for spans inside one process.
inline double Seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

// Wall-clock seconds since 1970 at 100 ns resolution: the clock the local resolver
// stamps its request log with (CLOCK_REALTIME under Wine), so spans can cross into it.
inline double UnixSeconds() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in 100 ns ticks
  return static_cast<double>(ticks - kUnixEpoch) / 1e7;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One row: "ROW key program reference unit runs". The script pairs, divides and
// prints; the raw samples follow on a SAMPLES line for whoever wants the spread.
inline void PrintRow(const char* key, const std::vector<double>& program,
                     const std::vector<double>& reference, const char* unit) {
  std::printf("ROW %s %.6f %.6f %s %zu\n", key, Median(program), Median(reference), unit,
              std::min(program.size(), reference.size()));
  std::printf("SAMPLES %s program", key);
  for (double v : program) std::printf(" %.6f", v);
  std::printf("\nSAMPLES %s reference", key);
  for (double v : reference) std::printf(" %.6f", v);
  std::printf("\n");
  std::fflush(stdout);
}

inline int RunsFromArgument(const char* text, int fallback) {
  const int runs = text != nullptr ? std::atoi(text) : 0;
  return runs > 0 ? runs : fallback;
}

// One mode of a bench program: the word that names it, how many words it takes after
// that, and what it runs with them and the run count (an optional last word, 10 by default).
struct Mode {
  const char* name;
  int words;
  int (*run)(char** words, int runs);
};

// Runs the mode argv[1] names; the usage on stderr and 2 when none fits.
inline int RunMode(int argc, char** argv, const char* usage, std::initializer_list<Mode> modes) {
  if (argc >= 2) {
    for (const Mode& mode : modes) {
      const int runsAt = 2 + mode.words;
      if (std::strcmp(argv[1], mode.name) != 0 || argc < runsAt) continue;
      return mode.run(argv + 2, RunsFromArgument(argc > runsAt ? argv[runsAt] : nullptr, 10));
    }
  }
  std::fputs(usage, stderr);
  return 2;
}

}  // namespace qv::bench
