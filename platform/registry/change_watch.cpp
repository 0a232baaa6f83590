// Watches are matched by folded path, so a watch sees changes made through any handle.
#include "platform/registry/change_watch.h"

#include <atomic>
#include <iterator>
#include <mutex>

#include "platform/kernel/sync.h"
#include "platform/registry/registry.h"
#include "platform/text/case_fold.h"

namespace zel::registry {

namespace {

// Keeps a process-wide list of one-shot watches and matches reported changes against it. A call
// builds a ChangeList, which samples the watch count without the lock, adds its changes and then
// calls Publish, which removes the matching watches and sets their events. AddWatch and the drop
// calls edit the same list under the mutex.
struct Watch {
  HKEY owner;
  Hive hive;
  std::u16string fold;
  bool subtree;
  DWORD filter;
  HANDLE event;
};

struct Watches {
  std::mutex lock;
  std::vector<Watch> list;
  // Mirrors list.size() so that a ChangeList can test for watches without the lock. Code that
  // edits list must store the new size before unlocking, or changes may go uncollected.
  std::atomic<size_t> count{0};
};

Watches& TheWatches() {
  static Watches* watches = new Watches;  // outlives static destructors of callers
  return *watches;
}

// path is inside (or is) base.
bool Within(std::u16string_view path, std::u16string_view base) {
  // An empty path is the hive's root, which contains every path.
  if (base.empty()) return true;
  if (path.size() < base.size() || path.compare(0, base.size(), base) != 0) return false;
  // The separator test keeps siblings apart: A\BC starts with A\B but is not inside it.
  return path.size() == base.size() || path[base.size()] == u'\\';
}

bool Matches(const Watch& w, Hive hive, std::u16string_view fold, ChangeKind kind) {
  if (w.hive != hive) return false;
  // The arguments are reversed here: deleting A\B fires watches on A\B and A\B\C, but not one on
  // A. The watch's filter plays no part.
  if (kind == ChangeKind::Deleted) return Within(w.fold, fold);
  const DWORD needed = kind == ChangeKind::Name ? REG_NOTIFY_CHANGE_NAME : REG_NOTIFY_CHANGE_LAST_SET;
  if ((w.filter & needed) == 0) return false;
  return w.subtree ? Within(fold, w.fold) : fold == w.fold;
}

}  // namespace

ChangeList::ChangeList() : m_active(TheWatches().count.load(std::memory_order_acquire) > 0) {}

void ChangeList::Add(Hive hive, std::u16string_view path, ChangeKind kind) {
  // With no watch at construction, the upper-casing and the allocation are spared.
  if (m_active) m_changes.push_back({hive, zel::text::Upcase(path), kind});
}

void ChangeList::Publish() {
  if (m_changes.empty()) return;
  std::vector<HANDLE> signal;
  {
    Watches& w = TheWatches();
    std::lock_guard<std::mutex> guard(w.lock);
    for (auto it = w.list.begin(); it != w.list.end();) {
      bool fired = false;
      // A watch hit by several changes is still collected, and signalled, once.
      for (const auto& c : m_changes) fired = fired || Matches(*it, c.hive, c.fold, c.kind);
      if (fired) {
        signal.push_back(it->event);
        it = w.list.erase(it);
      } else {
        ++it;
      }
    }
    w.count.store(w.list.size(), std::memory_order_release);
  }
  m_changes.clear();
  // Set after the guard is released, so a woken thread can add its next watch without waiting for
  // this lock.
  for (HANDLE event : signal) SetEvent(event);
}

void ChangeList::Absorb(ChangeList& other) {
  m_changes.insert(m_changes.end(), std::make_move_iterator(other.m_changes.begin()),
                   std::make_move_iterator(other.m_changes.end()));
  other.m_changes.clear();
}

void AddWatch(HKEY owner, Hive hive, std::u16string_view path, bool subtree, DWORD filter, HANDLE event) {
  Watches& w = TheWatches();
  std::lock_guard<std::mutex> guard(w.lock);
  w.list.push_back({owner, hive, zel::text::Upcase(path), subtree, filter, event});
  w.count.store(w.list.size(), std::memory_order_release);
}

// Watches dropped here end without their event being set.
void DropWatches(HKEY owner) {
  Watches& w = TheWatches();
  std::lock_guard<std::mutex> guard(w.lock);
  std::erase_if(w.list, [owner](const Watch& watch) { return watch.owner == owner; });
  w.count.store(w.list.size(), std::memory_order_release);
}

void DropAllWatches() {
  Watches& w = TheWatches();
  std::lock_guard<std::mutex> guard(w.lock);
  w.list.clear();
  w.count.store(0, std::memory_order_release);
}

}  // namespace zel::registry
