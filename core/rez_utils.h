// CBtRezUtils: a reference-counted guard over the package's resource library. The first guard
// loads it and every guard makes it the library's resource module; the last one frees it.
#pragma once

#include "platform/base/win_types.h"

class CBtRezUtils {
 public:
  CBtRezUtils();
  virtual ~CBtRezUtils();
  CBtRezUtils(const CBtRezUtils&) = delete;
  CBtRezUtils& operator=(const CBtRezUtils&) = delete;

  // Whether the resource library is loaded (for every guard of the process alike).
  virtual BOOL Loaded() const;
  virtual HMODULE GetHandle() const;
};

namespace zel::core {

// Test support: forgets the resolved path, so that the next guard reads the installation
// settings again. Only while no guard lives (false otherwise).
bool ResetResourceGuardForTest();

}  // namespace zel::core
