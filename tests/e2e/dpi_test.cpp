// The window on a screen of more than 96 DPI (run_e2e.sh makes a prefix at
// QV_E2E_DPI): the layout grows with the screen, as the program declares it can.
#include "e2e_support.h"

namespace qv::e2e {
namespace {

using HighDpi = ProgramTest;

UINT ScreenDpi() {
  const std::string dpi = Env("QV_E2E_DPI");
  return dpi.empty() ? 96 : static_cast<UINT>(std::stoi(dpi));
}

// Reads other windows' places in physical pixels, as the program lays them out,
// whatever this driver declares for itself.
class PhysicalPixels {
 public:
  PhysicalPixels() : old_(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {}
  ~PhysicalPixels() {
    if (old_ != nullptr) SetThreadDpiAwarenessContext(old_);
  }
  PhysicalPixels(const PhysicalPixels&) = delete;
  PhysicalPixels& operator=(const PhysicalPixels&) = delete;

 private:
  DPI_AWARENESS_CONTEXT old_;
};

TEST_F(HighDpi, EveryControlIsTheTableScaledByTheScreensDpi) {
  PhysicalPixels physical;
  const UINT dpi = ScreenDpi();
  ASSERT_EQ(GetDpiForWindow(program.Window()), dpi) << "the program is not aware of the DPI";
  const double scale = dpi / 96.0;
  const double slack = dpi == 96 ? 0 : 1;

  struct Row {
    int id;
    int x, y, width, height;
  };
  const Row rows[] = {
      {kId编辑框3, 6, 186, 464, 35},   {kId选择框1, 481, 190, 120, 24},
      {kId标签2, 9, 184, 368, 33},     {kId标签1, 134, 440, 472, 24},
      {kId按钮1, 8, 440, 112, 24},     {kId超文本浏览框1, 6, 222, 600, 216},
      {kId编辑框2, 6, 62, 600, 122},   {kId度盘链接, 8, 13, 80, 40},
      {kId编辑框1, 93, 13, 512, 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("control " + std::to_string(row.id));
    RECT bounds{};
    ASSERT_TRUE(GetWindowRect(program.Control(row.id), &bounds));
    MapWindowPoints(nullptr, program.Window(), reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_NEAR(bounds.left, row.x * scale, slack);
    EXPECT_NEAR(bounds.top, row.y * scale, slack);
    EXPECT_NEAR(bounds.right - bounds.left, row.width * scale, slack);
    EXPECT_NEAR(bounds.bottom - bounds.top, row.height * scale, slack);
  }

  // The client area too; the frame around it is the system's at this DPI.
  RECT frame96{};
  const auto style = static_cast<DWORD>(GetWindowLongW(program.Window(), GWL_STYLE));
  AdjustWindowRectExForDpi(&frame96, style, FALSE, 0, 96);
  RECT client{};
  GetClientRect(program.Window(), &client);
  EXPECT_NEAR(client.right, (617 - (frame96.right - frame96.left)) * scale, slack);
  EXPECT_NEAR(client.bottom, (494 - (frame96.bottom - frame96.top)) * scale, slack);
}

}  // namespace
}  // namespace qv::e2e
