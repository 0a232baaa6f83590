// Finding a registered class by name or atom.
#pragma once

#include <memory>

#include "platform/window/window_state.h"

namespace zel::window {

// With StateLock held; null when no such class is registered.
std::shared_ptr<const WindowClass> FindClass(LPCWSTR nameOrAtom);

}  // namespace zel::window
