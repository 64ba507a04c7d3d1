// The fake HTTP library holds every test that makes one to clean use of its handles.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "fakes/fake_internet.h"

namespace qv::testing {

// Fails the running test: each fake reports here when it goes.
void ReportFakeInternetFault(const std::string& fault) {
  ADD_FAILURE() << "FakeInternet: " << fault;
}

namespace {

TEST(FakeInternet, ReportsMisuseWhenItGoes) {
  struct Row {
    const char* why;
    void (*use)(InternetApi& api);
    const char* reported;
  };
  const Row rows[] = {
      {"a handle left open",
       [](InternetApi& api) { (void)api.InternetOpenA("agent", 1, nullptr, nullptr, 0); },
       "not closed once each"},
      {"closed before the handle opened on it",
       [](InternetApi& api) {
         InternetHandle internet = api.InternetOpenA("agent", 1, nullptr, nullptr, 0);
         InternetHandle connection =
             api.InternetConnectA(internet, "h", 80, nullptr, nullptr, 3, 0, 0);
         api.InternetCloseHandle(internet);
         api.InternetCloseHandle(connection);
       },
       "the last opened first"},
      {"closed twice",
       [](InternetApi& api) {
         InternetHandle internet = api.InternetOpenA("agent", 1, nullptr, nullptr, 0);
         api.InternetCloseHandle(internet);
         api.InternetCloseHandle(internet);
       },
       "closed twice"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_NONFATAL_FAILURE(
        {
          FakeInternet internet;
          row.use(internet);
        },
        row.reported);
  }
}

TEST(FakeInternet, ReportsOnResetWhatItForgets) {
  FakeInternet internet;
  (void)internet.InternetOpenA("agent", 1, nullptr, nullptr, 0);
  EXPECT_NONFATAL_FAILURE(internet.Reset(), "not closed once each");
}

}  // namespace
}  // namespace qv::testing
