// A recording stand-in for the HTTP client library. Each exchange (one InternetOpenA
// and what follows on its handles) takes the next scripted reply and keeps every
// argument it was given; misuse of handles is collected in faults. Every fake is
// held to clean use when it goes (and on Reset): each fault, and each exchange whose
// handles were not all closed once, the last opened first, is reported through
// ReportFakeInternetFault.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace qv::testing {

// Where a scripted exchange goes wrong.
enum class InternetFailure {
  kNone,
  kOpen,     // InternetOpenA gives null
  kConnect,  // InternetConnectA gives null
  kRequest,  // HttpOpenRequestA gives null
  kSend,     // unreachable host: send fails, reads give 0, the header query fails
};

struct FakeReply {
  Bytes body;
  // The raw block HttpQueryInfoA hands out; one that does not fit the caller's
  // buffer with its terminator makes the query fail and leaves the buffer alone.
  Text headerBlock = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
  InternetFailure failure = InternetFailure::kNone;
  // Bytes one read hands out at most (a slow network gives short reads).
  std::uint32_t readLimit = 0xFFFFFFFF;
  // A read fails (count 0, false) once this many body bytes have gone out.
  std::optional<std::size_t> readFailsAfter;
  // When set, the body is served over and over until this many bytes have gone
  // out, as a network hands out data from small buffers (benchmarks).
  std::size_t repeatTo = 0;
  // The last error that the failing call leaves (12029, cannot connect, when 0).
  std::uint32_t error = 0;
};

// A copy of a C string argument, or none for null.
using CString = std::optional<Text>;

struct OpenCall {
  CString agent;
  std::uint32_t accessType = 0;
  CString proxy;
  CString proxyBypass;
  std::uint32_t flags = 0;
};

struct ConnectCall {
  bool onInternetHandle = false;
  CString host;
  std::uint16_t port = 0;
  CString user;
  CString password;
  std::uint32_t service = 0;
  std::uint32_t flags = 0;
  std::uintptr_t context = 0;
};

struct RequestCall {
  bool onConnection = false;
  CString verb;
  CString path;
  CString version;
  CString referrer;
  bool acceptTypesNull = true;
  std::uint32_t flags = 0;
  std::uintptr_t context = 0;
};

struct OptionCall {
  bool onRequest = false;
  std::uint32_t option = 0;
  std::uint32_t value = 0;  // the first four bytes at the address
  std::uint32_t length = 0;
};

struct SendCall {
  bool onRequest = false;
  CString headers;  // the text up to its terminator
  std::uint32_t headersLength = 0;
  bool bodyNull = true;
  Bytes body;  // bodyLength bytes from the address
  std::uint32_t bodyLength = 0;
};

struct QueryCall {
  bool onRequest = false;
  std::uint32_t infoLevel = 0;
  std::uint32_t lengthGiven = 0;
  bool indexNull = true;
};

// Everything one exchange was asked to do.
struct Exchange {
  std::shared_ptr<const FakeReply> reply;
  OpenCall open;
  std::optional<ConnectCall> connect;
  std::optional<RequestCall> request;
  std::vector<OptionCall> options;
  std::optional<SendCall> send;
  int reads = 0;
  std::set<std::uint32_t> readSizes;  // the distinct toRead values asked for
  std::optional<QueryCall> query;
  // Names of the calls in order: "open", "connect", "request", "option", "send",
  // "read", "query", "close internet", "close connection", "close request".
  std::vector<std::string> calls;
  std::vector<InternetHandle> opened;  // in opening order
  std::vector<InternetHandle> closed;  // in closing order

  // Every handle opened was closed once, the last opened first.
  [[nodiscard]] bool ClosedInReverseOrder() const;
};

// A test build defines it to fail the running test; the default prints the fault and
// aborts.
void ReportFakeInternetFault(const std::string& fault);

class FakeInternet final : public InternetApi {
 public:
  // Installs itself as Installed().internet; the previous one comes back on destruction.
  FakeInternet();
  ~FakeInternet() override;
  FakeInternet(const FakeInternet&) = delete;
  FakeInternet& operator=(const FakeInternet&) = delete;

  // Replies for the next exchanges, in order; when it runs dry, `reply` answers.
  std::deque<FakeReply> script;
  FakeReply reply;
  // When set, answers instead of `reply` without copying it (large bodies).
  std::shared_ptr<const FakeReply> sharedReply;
  // One per InternetOpenA, in order. Reads keep their sizes only, so that large
  // bodies stay cheap.
  std::vector<Exchange> exchanges;
  // Runs inside each HttpSendRequestA once it is recorded, as another thread would
  // act while the send blocks.
  std::function<void()> onSend;
  // Handle misuse: unknown, closed or wrong kind of handle, double close.
  std::vector<std::string> faults;

  // A reply whose body is the text's bytes.
  static FakeReply Body(std::string_view body);
  // Reports what was unclean, then forgets every exchange, handle and fault; only
  // between exchanges.
  void Reset();

  InternetHandle InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                               const char* proxyBypass, std::uint32_t flags) override;
  InternetHandle InternetConnectA(InternetHandle internet, const char* host, std::uint16_t port,
                                  const char* user, const char* password, std::uint32_t service,
                                  std::uint32_t flags, std::uintptr_t context) override;
  InternetHandle HttpOpenRequestA(InternetHandle connection, const char* verb, const char* path,
                                  const char* version, const char* referrer,
                                  const char** acceptTypes, std::uint32_t flags,
                                  std::uintptr_t context) override;
  bool InternetSetOptionA(InternetHandle handle, std::uint32_t option, const void* buffer,
                          std::uint32_t length) override;
  bool HttpSendRequestA(InternetHandle request, const char* headers, std::uint32_t headersLength,
                        const void* body, std::uint32_t bodyLength) override;
  bool InternetReadFile(InternetHandle request, void* buffer, std::uint32_t toRead,
                        std::uint32_t* count) override;
  bool HttpQueryInfoA(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                      std::uint32_t* length, std::uint32_t* index) override;
  bool InternetCloseHandle(InternetHandle handle) override;
  std::uint32_t LastError() override { return lastError_; }

 private:
  enum class Kind { kInternet, kConnection, kRequest };
  struct Slot {
    std::size_t exchange;
    Kind kind;
    bool open;
  };
  void CheckClean() const;
  InternetHandle NewHandle(std::size_t exchange, Kind kind);
  // The open handle of that kind, or null after recording a fault.
  Slot* Find(InternetHandle handle, Kind kind, const char* call);

  std::vector<Slot> slots_;  // handle n is slot n - 1
  std::vector<std::size_t> bodyOffsets_;  // per exchange
  // Set by a call that fails as scripted; kept, as the thread's last error is, until
  // the next failure.
  bool Fail(const FakeReply& reply);
  std::uint32_t lastError_ = 0;
  InternetApi* saved_;
};

}  // namespace qv::testing
