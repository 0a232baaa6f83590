// ScopedTestRegistry: gives one test a private, empty, in-memory registry with the recorder on,
// and puts the default back afterwards. Seed it with .reg text through Import.
#pragma once

#include <string_view>
#include <vector>

#include "platform/registry/recorder.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/registry_setup.h"

namespace zel::registry {

class ScopedTestRegistry {
 public:
  ScopedTestRegistry() {
    ResetHives();
    UseInMemoryRegistry();
    Recorder::Clear();
    Recorder::Start();
  }
  ~ScopedTestRegistry() {
    Recorder::Stop();
    Recorder::Clear();
    ResetHives();
    UseDefaultRegistry();
  }
  ScopedTestRegistry(const ScopedTestRegistry&) = delete;
  ScopedTestRegistry& operator=(const ScopedTestRegistry&) = delete;

  // regText: "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\...]\n\"Name\"=...".
  // Seeding is not recorded. ERROR_SUCCESS, or the import's code with *error filled.
  DWORD Import(std::string_view regText, RegFileError* error = nullptr) const {
    RegFileError ignored;
    return ImportRegText(regText, error != nullptr ? error : &ignored);
  }
  std::vector<RecordedRegCall> Calls() const { return Recorder::Calls(); }
  void ClearCalls() const { Recorder::Clear(); }

 private:
  static void ResetHives() {
    for (HKEY hive : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS})
      SetHiveReadOnly(hive, false);
  }
};

}  // namespace zel::registry
