// CfgResult: the first failure of a run of value transfers (GetAll, PutAll, one record).
#pragma once

#include "platform/base/win_types.h"

namespace zel::config {

// Later results do not replace the first failure; 0 while all succeeded.
class CfgResult {
 public:
  CfgResult& operator+=(DWORD rc) {
    if (m_rc == 0) m_rc = rc;
    return *this;
  }
  DWORD code() const { return m_rc; }

 private:
  DWORD m_rc = 0;
};

}  // namespace zel::config
