// The resource guard's process-wide state: reference count, the section guarding the rest,
// the resolved path and the module handle.
#include "core/rez_utils.h"

#include "core/lock.h"
#include "core/package_library_path.h"
#include "core/resource_module.h"
#include "platform/module/module.h"

namespace {

struct RezState {
  volatile LONG refCount = 0;
  CRITICAL_SECTION section;
  bool pathResolved = false;
  WString path = ZEL_RESOURCE_LIBRARY_FILE;
  HMODULE hModule = nullptr;
};

// Guards may come and go on any thread, also while no guard holds the count above zero, so
// the section is created once and never deleted rather than following the count.
RezState& TheState() {
  static RezState* state = [] {
    auto* s = new RezState;  // outlives static destructors of guard owners
    InitCritSec(&s->section);
    return s;
  }();
  return *state;
}

}  // namespace

CBtRezUtils::CBtRezUtils() {
  RezState& s = TheState();
  InterlockedIncrement(&s.refCount);
  cLock lock(&s.section);
  lock.Lock();
  if (!s.pathResolved) {
    // Not found in the settings: the bare name, and the settings are asked again next time.
    PackageLibraryPath found = FindResourceLibrary();
    s.path = std::move(found.path);
    s.pathResolved = found.fromInstallFolder;
  }
  if (s.hModule == nullptr) s.hModule = LoadLibraryW(s.path.c_str());
  if (s.hModule != nullptr) AfxSetResourceHandle(s.hModule);
}

CBtRezUtils::~CBtRezUtils() {
  RezState& s = TheState();
  {
    cLock lock(&s.section);
    lock.Lock();
    if (__atomic_load_n(&s.refCount, __ATOMIC_SEQ_CST) == 1 && s.hModule != nullptr) {
      // Nothing may keep using a freed module as its resource module.
      if (AfxGetResourceHandle() == s.hModule) AfxSetResourceHandle(nullptr);
      FreeLibrary(s.hModule);
      s.hModule = nullptr;
    }
  }
  InterlockedDecrement(&s.refCount);
}

BOOL CBtRezUtils::Loaded() const { return GetHandle() != nullptr ? TRUE : FALSE; }

HMODULE CBtRezUtils::GetHandle() const {
  RezState& s = TheState();
  cLock lock(&s.section);
  lock.Lock();
  return s.hModule;
}

namespace zel::core {

bool ResetResourceGuardForTest() {
  RezState& s = TheState();
  cLock lock(&s.section);
  lock.Lock();
  if (__atomic_load_n(&s.refCount, __ATOMIC_SEQ_CST) != 0) return false;
  s.pathResolved = false;
  s.path = ZEL_RESOURCE_LIBRARY_FILE;
  return true;
}

}  // namespace zel::core
