#pragma once
// tr527ctl's requests served by the running app: the devices, profile bars and pages are
// the window's own, so what the tool changes shows at once.

#include "app/external_messages.h"

namespace tr527 {

class CMainWnd;

// The handler for ExternalMessages::SetControlHandler; `window` outlives it.
ExternalMessages::ControlHandler MakeControlHandler(CMainWnd& window);

}  // namespace tr527
