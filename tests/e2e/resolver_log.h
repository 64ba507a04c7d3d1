// The requests that reached the local resolver, read from the log file it writes: one
// JSON object a line (see tools/resolver/resolver.py).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"

namespace qv::e2e {

struct ResolverRequest {
  std::string requestLine;  // "GET /?share=ID&pwd=CODE HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::string share;
  std::string pwd;
  // The first header of that name (compared without case), nullopt when absent.
  [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
};

class ResolverLog {
 public:
  // The log named by QV_RESOLVER_LOG; only requests made after construction count.
  ResolverLog() : ResolverLog(Env("QV_RESOLVER_LOG")) {}
  // The log at that Unix path (empty: none).
  explicit ResolverLog(const std::string& path);
  [[nodiscard]] bool Available() const { return !path_.empty(); }
  [[nodiscard]] std::vector<ResolverRequest> Requests() const;
  // Waits until at least count requests have arrived.
  bool WaitForRequests(std::size_t count, Millis timeout) const;

 private:
  [[nodiscard]] std::vector<std::string> Lines() const;
  std::wstring path_;
  std::size_t skipped_ = 0;
};

}  // namespace qv::e2e
