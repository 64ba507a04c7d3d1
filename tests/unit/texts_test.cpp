// The user sees these texts through ANSI calls under code page 936, so their bytes
// are pinned here, independent of how the sources are encoded.
#include <gtest/gtest.h>

#include "fakes/fake_desktop.h"
#include "links/links.h"
#include "log/log.h"
#include "ui/constants.h"
#include "ui/handlers.h"

namespace qv {
namespace {

using testing::FakeDesktop;

TEST(SystemTexts, AreCodePage936Bytes) {
  struct Row {
    const char* name;
    Text actual;
    Text gbk;
  };
  const Row rows[] = {
      {"no-origin message", kNoOriginMessage,
       "\xB4\xF3\xCF\xC0\xA3\xA1\xA3\xA1\xA3\xA1\xC7\xEB\xC1\xF4\xB2\xBD\xA3\xA1\xA3\xA1\xA3\xA1\x0D\x0A"
       "\xC8\xB7\xB6\xA8\xD5\xE2\xCA\xC7\xB6\xC8\xC4\xEF\xCD\xF8\xC5\xCC\xB5\xC4\xB7\xD6\xCF\xED\xC1\xB4"
       "\xBD\xD3\xC2\xF0\xA3\xBF\xA3\xBF\xA3\xBF\x0D\x0A"
       "\xC4\xE3\xCA\xC7\xBA\xEF\xD7\xD3\xC5\xC9\xC0\xB4\xB5\xC4\xA1\xAD\xA1\xAD\xB0\xC9\xA3\xA1\xC4\xE3"
       "\xB6\xAE\xB5\xC3\xA3\xA1\xA3\xA1"},
      {"no-origin log line", kNoOriginLog,
       "\xD3\xA6\xB8\xC3\xB2\xBB\xCA\xC7\xB6\xC8\xC4\xEF\xCD\xF8\xC5\xCC\xB5\xC4\xB7\xD6\xCF\xED\xC1\xB4"
       "\xBD\xD3\xA3\xA1"},
      {"not-recognised log line", kNotRecognisedLog,
       "\xB6\xC8\xC4\xEF\xCD\xF8\xC5\xCC\xB7\xD6\xCF\xED\xC1\xB4\xBD\xD3\xC3\xBB\xD3\xD0\xCA\xB6\xB1\xF0"
       "\xB3\xC9\xB9\xA6\xA1\xAD\xA1\xAD"},
      {"link marker", kLinkMarkerText, "\xCB\xF9\xD0\xE8\xD7\xD6\xB7\xFB\xB4\xAE"},
      {"hidden tooltip", kHiddenTooltip,
       "Brantwell\xA3\xA8\xD7\xF3\xBC\xFC\xB4\xF2\xBF\xAA\xD3\xD2\xBC\xFC\xCD\xCB\xB3\xF6\xA3\xA9"},
      {"log stamp", LogStamp({2026, 12, 12, 9, 5, 3}), "9\xCA\xB1" "5\xB7\xD6" "3\xC3\xEB"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.actual, row.gbk) << row.name;
}

TEST(SystemTexts, IntakeLogLinesAreCodePage936Bytes) {
  FakeDesktop desk;
  desk.clipboard = "https://pan.baidu.com/s/1AbCdEf";
  desk.clipboardHasText = true;
  OnClipboardChanged();
  // "已获取剪贴板内容：" in front of the link.
  ASSERT_FALSE(desk.LogMessages().empty());
  EXPECT_EQ(desk.LogMessages().front(),
            "\xD2\xD1\xBB\xF1\xC8\xA1\xBC\xF4\xCC\xF9\xB0\xE5\xC4\xDA\xC8\xDD\xA3\xBA"
            "https://pan.baidu.com/s/1AbCdEf");
}

}  // namespace
}  // namespace qv
