#include "fakes/fake_internet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::testing {
namespace {

CString Copy(const char* text) { return text == nullptr ? CString() : CString(text); }

const char* KindName(int kind) {
  static const char* const kNames[] = {"internet", "connection", "request"};
  return kNames[kind];
}

}  // namespace

bool Exchange::ClosedInReverseOrder() const {
  return std::equal(opened.rbegin(), opened.rend(), closed.begin(), closed.end());
}

FakeInternet::FakeInternet() : saved_(Installed().internet) { Installed().internet = this; }

// Without a test framework (the benchmarks), an unclean fake ends the program.
[[gnu::weak]] void ReportFakeInternetFault(const std::string& fault) {
  std::fprintf(stderr, "FakeInternet: %s\n", fault.c_str());
  std::abort();
}

void FakeInternet::CheckClean() const {
  for (const std::string& fault : faults) ReportFakeInternetFault(fault);
  for (std::size_t i = 0; i < exchanges.size(); ++i) {
    if (!exchanges[i].ClosedInReverseOrder()) {
      ReportFakeInternetFault("exchange " + std::to_string(i + 1) +
                              ": handles not closed once each, the last opened first");
    }
  }
}

FakeInternet::~FakeInternet() {
  Installed().internet = saved_;
  CheckClean();
}

FakeReply FakeInternet::Body(std::string_view body) {
  FakeReply reply;
  reply.body.assign(body.begin(), body.end());
  return reply;
}

void FakeInternet::Reset() {
  CheckClean();
  exchanges.clear();
  faults.clear();
  slots_.clear();
  bodyOffsets_.clear();
}

bool FakeInternet::Fail(const FakeReply& reply) {
  constexpr std::uint32_t kCannotConnect = 12029;
  lastError_ = reply.error != 0 ? reply.error : kCannotConnect;
  return false;
}

InternetHandle FakeInternet::NewHandle(std::size_t exchange, Kind kind) {
  slots_.push_back({exchange, kind, true});
  auto handle = reinterpret_cast<InternetHandle>(static_cast<std::uintptr_t>(slots_.size()));
  exchanges[exchange].opened.push_back(handle);
  return handle;
}

FakeInternet::Slot* FakeInternet::Find(InternetHandle handle, Kind kind, const char* call) {
  auto n = reinterpret_cast<std::uintptr_t>(handle);
  if (n == 0 || n > slots_.size()) {
    faults.push_back(std::string(call) + ": unknown handle");
    return nullptr;
  }
  Slot& slot = slots_[n - 1];
  if (!slot.open) {
    faults.push_back(std::string(call) + ": closed handle");
    return nullptr;
  }
  if (slot.kind != kind) {
    faults.push_back(std::string(call) + ": " + KindName(static_cast<int>(slot.kind)) +
                     " handle where a " + KindName(static_cast<int>(kind)) + " handle belongs");
    return nullptr;
  }
  return &slot;
}

InternetHandle FakeInternet::InternetOpenA(const char* agent, std::uint32_t accessType,
                                           const char* proxy, const char* proxyBypass,
                                           std::uint32_t flags) {
  Exchange exchange;
  if (!script.empty()) {
    exchange.reply = std::make_shared<const FakeReply>(std::move(script.front()));
    script.pop_front();
  } else if (sharedReply) {
    exchange.reply = sharedReply;
  } else {
    exchange.reply = std::make_shared<const FakeReply>(reply);
  }
  exchange.open = {Copy(agent), accessType, Copy(proxy), Copy(proxyBypass), flags};
  exchange.calls.emplace_back("open");
  exchanges.push_back(std::move(exchange));
  bodyOffsets_.push_back(0);
  if (exchanges.back().reply->failure == InternetFailure::kOpen) {
    Fail(*exchanges.back().reply);
    return nullptr;
  }
  return NewHandle(exchanges.size() - 1, Kind::kInternet);
}

InternetHandle FakeInternet::InternetConnectA(InternetHandle internet, const char* host,
                                              std::uint16_t port, const char* user,
                                              const char* password, std::uint32_t service,
                                              std::uint32_t flags, std::uintptr_t context) {
  Slot* slot = Find(internet, Kind::kInternet, "InternetConnectA");
  if (slot == nullptr) return nullptr;
  Exchange& exchange = exchanges[slot->exchange];
  exchange.calls.emplace_back("connect");
  exchange.connect =
      ConnectCall{true, Copy(host), port, Copy(user), Copy(password), service, flags, context};
  if (exchange.reply->failure == InternetFailure::kConnect) {
    Fail(*exchange.reply);
    return nullptr;
  }
  return NewHandle(slot->exchange, Kind::kConnection);
}

InternetHandle FakeInternet::HttpOpenRequestA(InternetHandle connection, const char* verb,
                                              const char* path, const char* version,
                                              const char* referrer, const char** acceptTypes,
                                              std::uint32_t flags, std::uintptr_t context) {
  Slot* slot = Find(connection, Kind::kConnection, "HttpOpenRequestA");
  if (slot == nullptr) return nullptr;
  Exchange& exchange = exchanges[slot->exchange];
  exchange.calls.emplace_back("request");
  exchange.request = RequestCall{true,           Copy(verb),           Copy(path), Copy(version),
                                 Copy(referrer), acceptTypes == nullptr, flags,     context};
  if (exchange.reply->failure == InternetFailure::kRequest) {
    Fail(*exchange.reply);
    return nullptr;
  }
  return NewHandle(slot->exchange, Kind::kRequest);
}

bool FakeInternet::InternetSetOptionA(InternetHandle handle, std::uint32_t option,
                                      const void* buffer, std::uint32_t length) {
  Slot* slot = Find(handle, Kind::kRequest, "InternetSetOptionA");
  if (slot == nullptr) return false;
  Exchange& exchange = exchanges[slot->exchange];
  exchange.calls.emplace_back("option");
  OptionCall call{true, option, 0, length};
  if (buffer != nullptr && length >= sizeof call.value) std::memcpy(&call.value, buffer, sizeof call.value);
  exchange.options.push_back(call);
  return true;
}

bool FakeInternet::HttpSendRequestA(InternetHandle request, const char* headers,
                                    std::uint32_t headersLength, const void* body,
                                    std::uint32_t bodyLength) {
  Slot* slot = Find(request, Kind::kRequest, "HttpSendRequestA");
  if (slot == nullptr) return false;
  Exchange& exchange = exchanges[slot->exchange];
  exchange.calls.emplace_back("send");
  SendCall call{true, Copy(headers), headersLength, body == nullptr, {}, bodyLength};
  if (body != nullptr) {
    const auto* bytes = static_cast<const unsigned char*>(body);
    call.body.assign(bytes, bytes + bodyLength);
  }
  exchange.send = std::move(call);
  if (onSend) {
    const std::size_t index = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(request)) - 1;
    onSend();
    // Closed meanwhile, as another thread cancelling a blocked send does.
    if (!slots_[index].open) return false;
  }
  return exchange.reply->failure != InternetFailure::kSend || Fail(*exchange.reply);
}

bool FakeInternet::InternetReadFile(InternetHandle request, void* buffer, std::uint32_t toRead,
                                    std::uint32_t* count) {
  if (count != nullptr) *count = 0;  // as the library does, before anything else
  Slot* slot = Find(request, Kind::kRequest, "InternetReadFile");
  if (slot == nullptr || count == nullptr) return false;
  Exchange& exchange = exchanges[slot->exchange];
  ++exchange.reads;
  exchange.readSizes.insert(toRead);
  if (exchange.reads == 1) exchange.calls.emplace_back("read");
  const FakeReply& reply = *exchange.reply;
  if (reply.failure == InternetFailure::kSend) return Fail(reply);
  std::size_t& offset = bodyOffsets_[slot->exchange];
  if (reply.readFailsAfter && offset >= *reply.readFailsAfter) return Fail(reply);
  std::size_t total = reply.body.size();
  std::size_t at = offset;
  if (reply.repeatTo > 0 && !reply.body.empty()) {
    total = reply.repeatTo;
    at = offset % reply.body.size();
  }
  std::size_t n = std::min<std::size_t>({toRead, reply.readLimit, total - offset, reply.body.size() - at});
  if (reply.readFailsAfter) n = std::min(n, *reply.readFailsAfter - offset);
  if (n > 0) std::memcpy(buffer, reply.body.data() + at, n);
  offset += n;
  *count = static_cast<std::uint32_t>(n);
  return true;
}

bool FakeInternet::HttpQueryInfoA(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                                  std::uint32_t* length, std::uint32_t* index) {
  Slot* slot = Find(request, Kind::kRequest, "HttpQueryInfoA");
  if (slot == nullptr || length == nullptr) return false;
  Exchange& exchange = exchanges[slot->exchange];
  exchange.calls.emplace_back("query");
  exchange.query = QueryCall{true, infoLevel, *length, index == nullptr};
  const FakeReply& reply = *exchange.reply;
  if (reply.failure == InternetFailure::kSend || infoLevel != kHttpQueryRawHeadersCrlf) return false;
  const Text& block = reply.headerBlock;
  if (block.size() + 1 > *length) {
    *length = static_cast<std::uint32_t>(block.size() + 1);  // what it would need
    return false;
  }
  std::memcpy(buffer, block.c_str(), block.size() + 1);
  *length = static_cast<std::uint32_t>(block.size());
  return true;
}

bool FakeInternet::InternetCloseHandle(InternetHandle handle) {
  auto n = reinterpret_cast<std::uintptr_t>(handle);
  if (n == 0 || n > slots_.size()) {
    faults.emplace_back("InternetCloseHandle: unknown handle");
    return false;
  }
  Slot& slot = slots_[n - 1];
  if (!slot.open) {
    faults.emplace_back("InternetCloseHandle: closed twice");
    return false;
  }
  slot.open = false;
  Exchange& exchange = exchanges[slot.exchange];
  exchange.calls.push_back(std::string("close ") + KindName(static_cast<int>(slot.kind)));
  exchange.closed.push_back(handle);
  return true;
}

}  // namespace qv::testing
