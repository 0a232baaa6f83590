// Change watches set by RegNotifyChangeKeyValue, and the changes each call reports to them
// after its transaction commits. Watches and changes are per process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive.h"

namespace zel::registry {

enum class ChangeKind {
  Name,     // a subkey of the key was added or removed
  LastSet,  // a value of the key was set or deleted
  Deleted,  // the key itself is gone (every watch on it, or below it, fires)
};

// The changes one call makes; collected only while some watch exists.
class ChangeList {
 public:
  ChangeList();
  void Add(Hive hive, std::u16string_view path, ChangeKind kind);
  // Signals (and ends) every watch a change matches.
  void Publish();
  // Takes over other's changes (those of one call inside a transaction, kept for its commit).
  void Absorb(ChangeList& other);

 private:
  struct Change {
    Hive hive;
    std::u16string fold;
    ChangeKind kind;
  };
  bool m_active;
  std::vector<Change> m_changes;
};

// One-shot watch on the key at path (below hive), owned by the handle it was set through.
void AddWatch(HKEY owner, Hive hive, std::u16string_view path, bool subtree, DWORD filter, HANDLE event);
void DropWatches(HKEY owner);
void DropAllWatches();

}  // namespace zel::registry
