// CZelHidApp: the computer as a Bluetooth keyboard and mouse. Keys and mouse movements become
// HID input reports written to the interrupt channel of the HID connection through the
// package's L2CAP driver; the radio filter driver switches the radio's keyboard simulation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/base/win_types.h"

// Modifier bits of the keyboard report.
inline constexpr BYTE ZEL_HID_MOD_CTRL = 0x01;
inline constexpr BYTE ZEL_HID_MOD_SHIFT = 0x02;
inline constexpr BYTE ZEL_HID_MOD_ALT = 0x04;
inline constexpr BYTE ZEL_HID_MOD_GUI = 0x08;
inline constexpr WORD ZEL_HID_KEYBOARD_REPORT_BYTES = 10;
inline constexpr WORD ZEL_HID_MOUSE_REPORT_BYTES = 6;

class CZelHidApp {
 public:
  // Opens the L2CAP driver; without one every send fails in the driver call.
  CZelHidApp();
  // Ends a send still waiting on another thread, waits until it has left, closes the driver
  // and switches keyboard simulation off.
  ~CZelHidApp();
  CZelHidApp(const CZelHidApp&) = delete;
  CZelHidApp& operator=(const CZelHidApp&) = delete;

  // A key down and a key up report; modifiers from the key state when bSendVirtKeys, Shift
  // added when bNeedsShift. An unmapped key sends nothing.
  void SendChar(BYTE ch, bool bSendVirtKeys, bool bNeedsShift);
  void SendMouse(BYTE button_state, BYTE dx, BYTE dy, BYTE dw);
  // One report with Alt (Windows) held or not and, when bKeyDown, the key; false, with nothing
  // sent, for an unmapped key or a failed write.
  bool SendAltKey(bool bAltDown, BYTE ch, bool bKeyDown);
  bool SendWindowsKey(bool bWinDown, BYTE ch, bool bKeyDown);
  // 1 written, 0 failed (no channel, no event, a refused or cancelled write).
  int SendHidReport(WORD data_len, const BYTE* p_data);

  // The first present GUID_ZELL2CAP interface that opens, or INVALID_HANDLE_VALUE.
  HANDLE OpenZELL2CAPHandle();
  void CloseZELL2CAPHandle();

  // Keyboard simulation of the radio, process-wide: on while the radio filter handle is open.
  static bool SetBeKeyboard();
  static void CloseZelAmpflHandle();

  // The HID usage of a virtual-key code; 0 when the key is not sent.
  static BYTE UsageOfKey(BYTE virtKey);

  // The L2CAP channel of the HID connection; 0 = none.
  std::atomic<std::int64_t> m_channel_handle{0};

 private:
  // The usage a key-down of ch sends (0 for a key-up); false, traced, for a key that is not sent.
  static bool UsageOfPress(BYTE ch, bool bKeyDown, BYTE* usage);
  // Held by every send member while it runs: destruction waits until none is held, and once
  // it has begun no new one is granted (Entered false: the member returns at once).
  class SendScope {
   public:
    explicit SendScope(CZelHidApp& app);
    ~SendScope();
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;
    bool Entered() const { return m_entered; }

   private:
    CZelHidApp& m_app;
    bool m_entered;
  };

  bool SendKeyboardReport(BYTE modifiers, BYTE usage);

  HANDLE m_hL2cap = INVALID_HANDLE_VALUE;
  HANDLE m_hCancel = nullptr;
  // Sends in flight, so that destruction waits for them to leave before closing their handles.
  std::mutex m_sendLock;
  std::condition_variable m_sendsLeft;
  int m_sendsInFlight = 0;
  bool m_closing = false;
};
