// A log of the registry calls that change or open keys, for tests to read back: which key was
// opened or created with which access, which value was set or deleted, and with what result.
#pragma once

#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace zel::registry {

enum class RegCall { OpenKey, CreateKey, SetValue, DeleteValue, DeleteKey, DeleteTree };

struct RecordedRegCall {
  RegCall call;
  std::u16string key;    // full path as the caller spelled it: u"HKEY_CURRENT_USER\\Software\\..."
  std::u16string value;  // value name for SetValue / DeleteValue, else empty
  REGSAM access;         // requested access for OpenKey / CreateKey, else 0
  DWORD type;            // value type for SetValue, else 0
  LSTATUS result;
};

// Off by default, so long-running programs keep nothing; ScopedTestRegistry turns it on.
class Recorder {
 public:
  static void Start();
  static void Stop();
  static void Clear();
  static std::vector<RecordedRegCall> Calls();
};

}  // namespace zel::registry
