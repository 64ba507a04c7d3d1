// Run by tests/package/run_package_test.sh on the program as unpacked from the release
// zip (QV_PROGRAM), in a fresh prefix; disabled in the ordinary runs, which it repeats.
#include "e2e_support.h"

namespace qv::e2e {
namespace {

TEST(Package, DISABLED_TheUnpackedProgramStartsAndEndsFromTheTray) {
  Program program;
  ASSERT_EQ(program.Start(), "");
  EXPECT_TRUE(program.TrayIconShown());
  EXPECT_EQ(program.LogText(), "") << "the sample settings file is not in place: nothing to say";
  ASSERT_TRUE(program.ClickTrayIcon(WM_RBUTTONUP));
  const auto exitCode = program.WaitForExit(15_s);
  ASSERT_TRUE(exitCode) << "the program runs on";
  EXPECT_EQ(*exitCode, 0u);
  const auto log = Messages(program.MirroredLog());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), texts::kEndedByUser);
}

}  // namespace
}  // namespace qv::e2e
