// What the user sees right after start: the window, its controls and the tray icon.
#include "e2e_support.h"

namespace qv::e2e {
namespace {

using MainWindow = ProgramTest;

TEST_F(MainWindow, ShowsTitleControlsHelpTextAndTrayIcon) {
  EXPECT_EQ(program.TextOf(program.Window()), texts::kTitle);

  struct Row {
    int id;
    std::string text;
  };
  const Row rows[] = {
      {kId选择框1, Utf8(u8"开启监听剪贴板")},
      {kId标签1, Utf8(u8"配合IDM下载速度还是比较可观，使用前可以重启光猫切换IP。一定要点击“点我下载”")},
      {kId按钮1, Utf8(u8"IDM6.38.1蓝奏下载")},
      {kId度盘链接, Utf8(u8"度盘链接")},
      {kId标签2, ""},
      {kId编辑框1, ""},  // the link box starts empty
      {kId编辑框3, ""},  // and so does the log
      {kId编辑框2, ExpectedHelpText()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("control " + std::to_string(row.id));
    ASSERT_NE(program.Control(row.id), nullptr);
    EXPECT_EQ(program.ControlText(row.id), row.text);
  }
  ASSERT_NE(program.Control(kId超文本浏览框1), nullptr);

  EXPECT_TRUE(program.Checked(kId选择框1));
  // The help box can be neither focused nor selected.
  EXPECT_FALSE(IsWindowEnabled(program.Control(kId编辑框2)));

  RECT frame{};
  GetWindowRect(program.Window(), &frame);
  EXPECT_EQ(frame.right - frame.left, 617);
  EXPECT_EQ(frame.bottom - frame.top, 494);
  const auto style = GetWindowLongW(program.Window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the border is fixed";

  EXPECT_TRUE(program.TrayIconShown());
  EXPECT_EQ(program.TrayTooltip(), texts::kFirstTooltip);
}

}  // namespace
}  // namespace qv::e2e
