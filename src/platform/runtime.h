// The run-wide state, all in one place: the installed platform services and the
// globals that outlive a single handler. Everything else is owned by the routine
// that made it.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/internet.h"
#include "platform/timers.h"
#include "platform/worker.h"
#include "text/text.h"

namespace qv {

// Written only by the recognizer, read by both intakes. Empty until its first run.
extern Text LastLinkMarker;

using ResolutionFn = std::function<void(const Text& shareId, const Text& extractionCode)>;

struct Services {
  DesktopServices* desktop = nullptr;
  Clock* clock = nullptr;
  InternetApi* internet = nullptr;
  Timers* timers = nullptr;
  Worker* worker = nullptr;
  // Where a recognised link goes; the session's jobs in the program.
  ResolutionFn runResolution;
};

// The installed services. Start-up fills them; tests install fakes.
Services& Installed();

DesktopServices& Desktop();

}  // namespace qv
