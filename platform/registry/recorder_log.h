// The calls' side of the recorder: checking whether it is on, and adding an entry.
#pragma once

#include "platform/registry/recorder.h"

namespace zel::registry {

bool RecorderOn();
void Record(RecordedRegCall call);

}  // namespace zel::registry
