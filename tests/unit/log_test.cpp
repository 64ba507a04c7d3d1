/*
 * Tests how a DateTime becomes text: LogStamp writes the time and drops zero fields only from the
 * right, DateTimeToText puts the date before that time part, and TimeOfDay keeps the time but
 * moves it to the fixed date. The AppendLog tests each build a FakeDesktop and set its clock
 * before calling AppendLog. They then read the log box the fake holds, where every call adds
 * "\r\n[stamp]->message".
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include "fakes/fake_desktop.h"

namespace qv {
namespace {

using testing::FakeDesktop;

// One case: the clock fields and the stamp expected for them.
struct StampRow {
  int hour, minute, second;
  const char* stamp;
};

TEST(LogStamp, DropsZeroFieldsFromTheRightOnly) {
  const StampRow rows[] = {
      {9, 5, 3, "9时5分3秒"},     // no leading zeros
      {14, 30, 0, "14时30分"},
      {20, 0, 0, "20时"},
      {10, 0, 30, "10时0分30秒"},  // a zero minute stays while the second is not 0
      {10, 0, 0, "10时"},
      {0, 7, 0, "0时7分"},
      {0, 0, 7, "0时0分7秒"},
      {9, 0, 5, "9时0分5秒"},
      {23, 59, 59, "23时59分59秒"},
      {0, 0, 0, ""},              // midnight has no time part at all
  };
  for (const StampRow& row : rows) {
    // The date must not leak into the stamp, whatever day it is.
    DateTime now{2026, 12, 12, row.hour, row.minute, row.second};
    EXPECT_EQ(LogStamp(now), row.stamp) << row.hour << ":" << row.minute << ":" << row.second;
  }
}

TEST(DateTimeToText, WritesTheDateThenTheTimePart) {
  struct Row {
    DateTime value;
    const char* text;
  };
  const Row rows[] = {
      {{2026, 12, 12, 14, 30, 0}, "2026年12月12日14时30分"},
      {{2000, 1, 1, 9, 5, 3}, "2000年1月1日9时5分3秒"},
      {{1999, 3, 7, 0, 0, 0}, "1999年3月7日"},
      {{2024, 10, 20, 20, 0, 0}, "2024年10月20日20时"},
  };
  for (const Row& row : rows) EXPECT_EQ(DateTimeToText(row.value), row.text);
}

TEST(TimeOfDay, MovesTheTimeToTheFixedDate) {
  // Seconds survive the move. With 18:04:59 the time part is written without leading zeros, as
  // 18时4分59秒.
  EXPECT_EQ(DateTimeToText(TimeOfDay({2026, 7, 31, 18, 4, 59})), "2000年1月1日18时4分59秒");
  EXPECT_EQ(DateTimeToText(TimeOfDay({2026, 7, 31, 0, 0, 0})), "2000年1月1日");
}

TEST(AppendLog, AppendsOneStampedEntryPerCall) {
  struct Row {
    int hour, minute, second;
    const char* message;
    const char* appended;
  };
  const Row rows[] = {
      {9, 5, 3, "程序自动结束！", "\r\n[9时5分3秒]->程序自动结束！"},
      {14, 30, 0, "已获取该条内容", "\r\n[14时30分]->已获取该条内容"},
      {0, 0, 0, "程序被人结束！", "\r\n[]->程序被人结束！"},
      {10, 0, 0, "", "\r\n[10时]->"},
      // The message goes in as it is, line breaks included.
      {0, 7, 0, "一\r\n二", "\r\n[0时7分]->一\r\n二"},
  };
  for (const Row& row : rows) {
    FakeDesktop desk;
    // Seeding an earlier entry checks that AppendLog adds to the end of the box rather than
    // replacing it.
    desk.logBox = "\r\n[8时]->earlier";
    desk.clock.Set(row.hour, row.minute, row.second);
    AppendLog(row.message);
    EXPECT_EQ(desk.logBox, Text("\r\n[8时]->earlier") + row.appended);
  }
}

TEST(AppendLog, CallsInOneSecondShareTheStampInCallOrder) {
  FakeDesktop desk;
  desk.clock.Set(0, 0, 7);
  AppendLog("first");
  AppendLog("second");
  // The clock is not moved between the calls, so both entries carry 0时0分7秒, in call order.
  EXPECT_EQ(desk.LogEntries(), (std::vector<Text>{"[0时0分7秒]->first", "[0时0分7秒]->second"}));
  // The box was not seeded here, so its first two bytes come from the leading "\r\n" of the first
  // entry.
  EXPECT_EQ(desk.logBox.substr(0, 2), "\r\n");
}

}  // namespace
}  // namespace qv
