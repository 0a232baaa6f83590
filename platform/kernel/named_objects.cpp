// Names map to weak references, so a named object lives exactly as long as its handles.
#include "platform/kernel/named_objects.h"

#include <map>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/text/utf.h"

namespace zel::kernel {

namespace {
// Finds or creates objects by name and gives out a new handle for each successful call. One lock
// covers the lookup, the creation and the storing of the weak reference, so two threads using the
// same name get the same object. The create callback runs inside that lock and must not create or
// open named objects itself.
struct Names {
  std::mutex lock;
  std::map<std::u16string, std::weak_ptr<Waitable>> objects;
};
Names& TheNames() {
  static Names* names = new Names;
  return *names;
}

std::u16string Normalise(LPCWSTR name) {
  std::u16string n(name, text::WideLength(name));
  constexpr std::u16string_view kLocal = u"Local\\";
  // "Local\Ready" and "Ready" thus share one entry.
  if (n.starts_with(kLocal)) n.erase(0, kLocal.size());
  return n;
}
}  // namespace

HANDLE CreateNamedObject(LPCWSTR name, Matches isKind, const std::function<std::shared_ptr<Waitable>()>& create) {
  if (!name || !*name) {
    HANDLE h = InsertHandle(create());
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  auto& names = TheNames();
  std::lock_guard<std::mutex> g(names.lock);
  // A new name gets an empty slot, which reads the same as one whose object has died; both lead to
  // creation below.
  auto& slot = names.objects[Normalise(name)];
  if (auto existing = slot.lock()) {
    if (!isKind(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    HANDLE h = InsertHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  auto object = create();
  // The local reference keeps the object alive until the handle table holds it.
  slot = object;
  HANDLE h = InsertHandle(std::move(object));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE OpenNamedObject(LPCWSTR name, Matches isKind) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& names = TheNames();
  std::lock_guard<std::mutex> g(names.lock);
  auto it = names.objects.find(Normalise(name));
  auto existing = it == names.objects.end() ? nullptr : it->second.lock();
  if (!existing) {
    // The name outlived its object, so its entry is dropped.
    if (it != names.objects.end()) names.objects.erase(it);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!isKind(existing)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return InsertHandle(existing);
}

}  // namespace zel::kernel
