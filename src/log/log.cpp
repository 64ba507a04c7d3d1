#include "log/log.h"

#include <string>

#include "platform/desktop.h"
#include "platform/runtime.h"

namespace qv {

DateTime CurrentDateTime() {
  Clock* clock = Installed().clock;
  return (clock != nullptr ? *clock : SystemClock()).Now();
}

DateTime TimeOfDay(const DateTime& value) {
  DateTime result;  // 2000-01-01 00:00:00
  result.hour = value.hour;
  result.minute = value.minute;
  result.second = value.second;
  return result;
}

Text DateTimeToText(const DateTime& value) {
  // Built by concatenation rather than a format string so no GBK trail byte is ever
  // read as a conversion.
  Text text = std::to_string(value.year) + "年" + std::to_string(value.month) + "月" +
              std::to_string(value.day) + "日";
  if (value.second != 0) {
    text += std::to_string(value.hour) + "时" + std::to_string(value.minute) + "分" +
            std::to_string(value.second) + "秒";
  } else if (value.minute != 0) {
    text += std::to_string(value.hour) + "时" + std::to_string(value.minute) + "分";
  } else if (value.hour != 0) {
    text += std::to_string(value.hour) + "时";
  }
  return text;
}

Text LogStamp(const DateTime& value) {
  return ReplaceMany(DateTimeToText(TimeOfDay(value)), {{"2000年1月1日", ""}});
}

void AppendLog(const Text& message) {
  Text entry = "\r\n[" + LogStamp(CurrentDateTime()) + "]->" + message;
  Desktop().AppendEditText(Control::编辑框3, entry);
}

}  // namespace qv
