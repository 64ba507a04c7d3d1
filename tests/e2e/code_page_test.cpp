// Run with the Unix locale C (QV_E2E_LOCALE=C), which gives Wine the ANSI code page
// 1252: the window's texts go through the W functions, so they still read right.
#include "e2e_support.h"

namespace qv::e2e {
namespace {

TEST(CodePage1252, TitleHelpTextAndMessagesReadRight) {
  ASSERT_EQ(GetACP(), 1252u) << "this case runs under LC_ALL=C";
  Program program;
  ASSERT_EQ(program.Start(), "");
  EXPECT_EQ(program.TextOf(program.Window()), texts::kTitle);
  EXPECT_EQ(program.ControlText(kId编辑框2), ExpectedHelpText());
  EXPECT_EQ(program.ControlText(kId选择框1), Utf8(u8"开启监听剪贴板"));
  EXPECT_EQ(program.TrayTooltip(), texts::kFirstTooltip);

  const std::string typed = Utf8(u8"没有链接的一段中文文字而已啦");
  auto typing = program.SetLinkText(typed);
  const auto box = program.WaitForMessageBox(10_s);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, texts::kM1);
  ASSERT_TRUE(program.DismissMessageBox(*box));
  ASSERT_TRUE(typing.Wait(10_s));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{texts::kTaken + typed, texts::kL1, texts::kTaken}));
  EXPECT_EQ(program.MirroredCodePage(), 1252u) << "the program inherits the locale";
  EndFromTray(program);
}

}  // namespace
}  // namespace qv::e2e
