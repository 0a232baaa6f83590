// gadgetCallbacks and settingsCallbacks: the class-wide listeners the gadget window raises,
// kept under one lock and raised from copies, so a listener may register or remove others.
#pragma once

#include <vector>

#include "orvapiM/zel_callbacks.h"

namespace orvapiM {

std::vector<_onDeviceUpdate> GadgetCallbacks();
std::vector<_onAdapterUpdate> SettingsCallbacks();

}  // namespace orvapiM
