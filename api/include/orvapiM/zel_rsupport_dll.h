// ZelRSupportDll: the radio-support library that the operating system's Bluetooth stack names
// in its settings, asked whether the radio is on and told to switch it.
#pragma once

struct HINSTANCE__;

namespace orvapiM {

class ZelRSupportDll {
 public:
  // Loads the library named by the stack's "SupportDLL" setting; none when it is not named or
  // does not load.
  ZelRSupportDll();
  ~ZelRSupportDll();
  ZelRSupportDll(const ZelRSupportDll&) = delete;
  ZelRSupportDll& operator=(const ZelRSupportDll&) = delete;

  // True without the library, and unless the library reports the radio off.
  bool IsDeviceEnabled();
  // False without the library or its export; else whether the library answered (and
  // *pfEnabled holds its answer).
  bool IsDeviceEnabled(int* pfEnabled);
  // False without the library or its export; else whether the switch succeeded.
  bool SetDeviceState(bool fEnabled);

 private:
  HINSTANCE__* m_hMod = nullptr;
};

}  // namespace orvapiM
