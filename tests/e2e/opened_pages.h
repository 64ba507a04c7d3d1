// The default browser as the tests see it: url_recorder.exe in its place.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"

namespace qv::e2e {

// Points the https protocol at url_recorder.exe for the test's length: the opened
// address lands in a file instead of a browser, and nothing takes the focus. The
// prefix's own command comes back after.
class OpenedPages {
 public:
  OpenedPages() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"qv-opened-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(path_.c_str());
    wchar_t old[1024] = {};
    DWORD size = sizeof old;
    if (RegGetValueW(HKEY_CLASSES_ROOT, kKey, nullptr, RRF_RT_REG_SZ, nullptr, old, &size) ==
        ERROR_SUCCESS) {
      old_ = old;
    }
    const std::wstring recorder =
        L"\"" + WindowsPath(Env("QV_URL_RECORDER")) + L"\" \"" + path_ + L"\" \"%1\"";
    set_ = RegSetKeyValueW(HKEY_CLASSES_ROOT, kKey, nullptr, REG_SZ, recorder.c_str(),
                           static_cast<DWORD>((recorder.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }
  ~OpenedPages() {
    if (set_ && old_) {
      RegSetKeyValueW(HKEY_CLASSES_ROOT, kKey, nullptr, REG_SZ, old_->c_str(),
                      static_cast<DWORD>((old_->size() + 1) * sizeof(wchar_t)));
    }
    DeleteFileW(path_.c_str());
  }
  OpenedPages(const OpenedPages&) = delete;
  OpenedPages& operator=(const OpenedPages&) = delete;

  [[nodiscard]] bool Ready() const {
    return set_ && old_.has_value() && !Env("QV_URL_RECORDER").empty();
  }
  // The addresses opened so far, one a line.
  [[nodiscard]] std::vector<std::string> Opened() const {
    std::vector<std::string> lines;
    if (FILE* file = _wfopen(path_.c_str(), L"rb")) {
      char line[2048];
      while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        lines.push_back(text);
      }
      std::fclose(file);
    }
    return lines;
  }

 private:
  static constexpr wchar_t kKey[] = L"https\\shell\\open\\command";
  std::wstring path_;
  std::optional<std::wstring> old_;
  bool set_ = false;
};

}  // namespace qv::e2e
