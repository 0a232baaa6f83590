// The keyboard's key state as GetKeyState reports it. There is no keyboard here: the state is
// what key injection (platform/window/keyboard_hook.h) last set, shared by every thread.
#pragma once

#include "platform/base/win_types.h"

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;

// The high bit (0x8000, a negative value) while the key is down; 0 for codes outside 1 to 254.
SHORT GetKeyState(int virtKey);

namespace zel::window {

// Sets a key down or up; a left or right Shift, Ctrl or Alt key moves its generic key too
// (down while either side is down).
void SetKeyDown(int virtKey, bool down);
// Every key up (test clean-up).
void ReleaseAllKeys();

}  // namespace zel::window
