// Activity log: one time-stamped line per step in the log box 编辑框3.
#pragma once

#include "platform/clock.h"
#include "text/text.h"

namespace qv {

// Appends "\r\n[" + time stamp + "]->" + message to 编辑框3. The stamp is the time
// of day alone, zero fields dropped from the right: "9时5分3秒", "14时30分", "20时",
// and empty at midnight.
void AppendLog(const Text& message);

[[nodiscard]] DateTime CurrentDateTime();
// The value's time of day on 2000-01-01.
[[nodiscard]] DateTime TimeOfDay(const DateTime& value);
// "%d年%d月%d日" followed by the time part: "%d时%d分%d秒", "%d时%d分", "%d时" or
// nothing, depending on which trailing fields are zero.
//                             DateTimeToText({2000,1,1,14,30,0}) == "2000年1月1日14时30分"
[[nodiscard]] Text DateTimeToText(const DateTime& value);
// The stamp AppendLog writes for a time.        LogStamp({...,9,5,3}) == "9时5分3秒"
[[nodiscard]] Text LogStamp(const DateTime& value);

}  // namespace qv
