// The version resource that Explorer's Properties read. The tests carry the
// program's own resource object, so their module answers for the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/windows_include.h"

namespace qv::wintest {
namespace {

std::vector<unsigned char> OwnVersionBlock() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return {};
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
  std::vector<unsigned char> block(size);
  if (size == 0 || !::GetFileVersionInfoW(path, 0, size, block.data())) return {};
  return block;
}

std::wstring StringValue(std::vector<unsigned char>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
  if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionResource, DescribesTheProgram) {
  std::vector<unsigned char> block = OwnVersionBlock();
  ASSERT_FALSE(block.empty());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(3, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct Row {
    const wchar_t* name;
    std::wstring expected;
  } rows[] = {
      {L"ProductName", L"Quorvex"},
      {L"FileDescription", L"Quorvex 度盘分享链接解析工具"},
      {L"FileVersion", L"1.3.0.0"},
      {L"ProductVersion", L"1.3.0.0"},
      {L"LegalCopyright", L"Copyright \u00A9 2026 Brantwell"},
      {L"OriginalFilename", L"Quorvex.exe"},
  };
  for (const Row& row : rows) EXPECT_EQ(StringValue(block, row.name), row.expected) << row.name;
}

}  // namespace
}  // namespace qv::wintest
