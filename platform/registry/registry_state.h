// The process's one registry: its database, chosen by registry_setup.h, opened on first use,
// and the lock every call holds while it talks to SQLite.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/registry/database.h"
#include "platform/registry/hive.h"
#include "platform/registry/key_store.h"

namespace zel::registry {

// One call's hold on the registry.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ERROR_SUCCESS, or why the database could not be opened (then nothing else may be used).
  DWORD status() const { return m_status; }
  Database& db() const;
  KeyId Root(Hive hive) const;
  // Changes whenever another database is selected; handles remember the one they came from.
  uint64_t generation() const;

 private:
  std::unique_lock<std::mutex> m_lock;
  DWORD m_status;
};

bool HiveIsReadOnly(Hive hive);

}  // namespace zel::registry
