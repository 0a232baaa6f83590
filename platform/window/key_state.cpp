// The shared key state behind GetKeyState.
#include "platform/window/key_state.h"

#include <array>
#include <atomic>

namespace {

constexpr int kKeys = 256;
std::array<std::atomic<bool>, kKeys> g_down{};

bool Valid(int virtKey) { return virtKey > 0 && virtKey < kKeys - 1; }

// The generic key of a sided one, and its other side; 0 for keys without sides.
struct Sides {
  int generic;
  int other;
};
Sides SidesOf(int virtKey) {
  switch (virtKey) {
    case VK_LSHIFT: return {VK_SHIFT, VK_RSHIFT};
    case VK_RSHIFT: return {VK_SHIFT, VK_LSHIFT};
    case VK_LCONTROL: return {VK_CONTROL, VK_RCONTROL};
    case VK_RCONTROL: return {VK_CONTROL, VK_LCONTROL};
    case VK_LMENU: return {VK_MENU, VK_RMENU};
    case VK_RMENU: return {VK_MENU, VK_LMENU};
    default: return {0, 0};
  }
}

}  // namespace

SHORT GetKeyState(int virtKey) {
  if (!Valid(virtKey)) return 0;
  return g_down[virtKey].load() ? static_cast<SHORT>(0x8000) : SHORT{0};
}

namespace zel::window {

void SetKeyDown(int virtKey, bool down) {
  if (!Valid(virtKey)) return;
  g_down[virtKey] = down;
  if (const Sides sides = SidesOf(virtKey); sides.generic != 0) g_down[sides.generic] = down || g_down[sides.other];
}

void ReleaseAllKeys() {
  for (auto& key : g_down) key = false;
}

}  // namespace zel::window
