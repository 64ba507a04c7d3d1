#include "platform/runtime.h"

namespace qv {

Text LastLinkMarker;

Services& Installed() {
  static Services services;
  return services;
}

DesktopServices& Desktop() { return *Installed().desktop; }

}  // namespace qv
