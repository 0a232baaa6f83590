// Names are kept upper-cased; ids are never given back, as registered messages never are.
#include "platform/window/atom_table.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/case_fold.h"
#include "platform/window/messages.h"

namespace zel::window {

namespace {
// Hands out ids in rising order and returns the same id whenever a name comes back in any letter
// case.
constexpr size_t kMaxNameLength = 255;
constexpr DWORD kLastAtom = 0xFFFF;

struct Atoms {
  std::mutex lock;
  std::map<std::u16string, WORD> ids;
  DWORD next = kFirstRegisteredMessage;
};
Atoms& TheAtoms() {
  // Never deleted, so the table still works while static objects are being destroyed.
  static Atoms* atoms = new Atoms;
  return *atoms;
}
}  // namespace

WORD AddNameAtom(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& atoms = TheAtoms();
  std::lock_guard<std::mutex> g(atoms.lock);
  auto [it, added] = atoms.ids.try_emplace(text::Upcase(name), 0);
  if (!added) return it->second;
  // The counter is wider than a WORD, so it can reach 0x10000 and be caught here.
  if (atoms.next > kLastAtom) {
    // Without this, the next call would find the name and return its placeholder 0 with no error
    // set.
    atoms.ids.erase(it);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  it->second = static_cast<WORD>(atoms.next++);
  return it->second;
}

}  // namespace zel::window
