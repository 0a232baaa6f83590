// The class table and the per-thread initialisation count.
#include "platform/com/com_objects.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/com/help_pane.h"
#include "platform/msxml/msxml.h"

namespace zel::com {
namespace {

// Creates component objects from a process-wide table that pairs class ids with factories. The
// table is shared under a mutex, while the initialisation count belongs to each thread, so a
// thread must call CoInitialize itself before it creates anything.
struct ComClass {
  CLSID clsid;
  DWORD contexts;
  ClassFactory factory;
};

// The system's own classes are there from the start.
struct ClassTable {
  std::mutex lock;
  std::vector<ComClass> classes{{CLSID_HxHelpPane, kHelpPaneContexts, CreateHelpPane},
                                {CLSID_DOMDocument, msxml::kDomDocumentContexts, msxml::CreateDomDocument}};
};

ClassTable& Classes() {
  static ClassTable table;
  return table;
}

thread_local int t_initialized = 0;

bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

void RegisterComClass(const CLSID& clsid, DWORD contexts, ClassFactory factory) {
  std::lock_guard<std::mutex> hold(Classes().lock);
  for (ComClass& c : Classes().classes) {
    if (SameId(c.clsid, clsid)) {
      // Replacing in place keeps one entry per id, which lets UnregisterComClass stop at its first
      // match.
      c = {clsid, contexts, std::move(factory)};
      return;
    }
  }
  Classes().classes.push_back({clsid, contexts, std::move(factory)});
}

bool UnregisterComClass(const CLSID& clsid) {
  std::lock_guard<std::mutex> hold(Classes().lock);
  auto& classes = Classes().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (SameId(it->clsid, clsid)) {
      classes.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace zel::com

HRESULT CoInitialize(LPVOID) { return zel::com::t_initialized++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // An unmatched call leaves the count at zero, so the next CoInitialize still returns S_OK.
  if (zel::com::t_initialized > 0) --zel::com::t_initialized;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (zel::com::t_initialized == 0) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  zel::com::ClassFactory factory;
  {
    // The lock covers only the lookup. The factory runs on a copy after the lock is released, so
    // it may use the class table itself without deadlocking.
    std::lock_guard<std::mutex> hold(zel::com::Classes().lock);
    // One shared context bit is enough: a class with contexts 0x5 matches a request for 0x4 but
    // not one for 0x2.
    for (const zel::com::ComClass& c : zel::com::Classes().classes)
      if (zel::com::SameId(c.clsid, clsid) && (c.contexts & clsContext) != 0) factory = c.factory;
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  IUnknown* created = factory();
  if (created == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = created->QueryInterface(riid, object);
  // Drops the factory's reference: on success the caller keeps the one QueryInterface added, on
  // failure the object goes away here.
  created->Release();
  return hr;
}
