// The desktop and code-page contracts against the recording fake and the native
// converter; the Windows-side tests run the same bodies against the real services.
#include "contract/codepage_contract.h"
#include "contract/desktop_contract.h"
#include "fakes/fake_desktop.h"

namespace qv::contract {
namespace {

struct FakeHarness {
  testing::FakeDesktop desktop;

  FakeHarness() { desktop.onLinkBoxChanged = nullptr; }
  DesktopServices& Desktop() { return desktop; }
  void OnContentChanged(Control box, std::function<void()> handler) {
    if (box == Control::编辑框1) desktop.onLinkBoxChanged = std::move(handler);
  }
  Text ShownTooltip() {
    return desktop.trayCalls.empty() ? Text{} : desktop.trayCalls.back().tooltip;
  }
  void Settle() {}
  void Wait(int) {}
  void HoldClipboard(bool held) { desktop.clipboardHeldElsewhere = held; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, DesktopContract, FakeHarness);

}  // namespace
}  // namespace qv::contract
