// The process's namespace of named kernel objects (events, mutexes, semaphores). Names are
// case-sensitive; "Local\" names are the plain ones.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/win_types.h"
#include "platform/kernel/waitable.h"

namespace zel::kernel {

// Answers the handle for a new or existing object and leaves GetLastError at 0 or
// ERROR_ALREADY_EXISTS; null with ERROR_INVALID_HANDLE when the name holds another kind of
// object. Without a name it just creates. T names the kind.
template <class T>
HANDLE CreateNamed(LPCWSTR name, const std::function<std::shared_ptr<T>()>& create);

// Opens an existing named object of kind T; null with ERROR_FILE_NOT_FOUND when missing.
template <class T>
HANDLE OpenNamed(LPCWSTR name);

// Untyped core of the templates above.
using Matches = bool (*)(const std::shared_ptr<Waitable>&);
HANDLE CreateNamedObject(LPCWSTR name, Matches isKind, const std::function<std::shared_ptr<Waitable>()>& create);
HANDLE OpenNamedObject(LPCWSTR name, Matches isKind);

template <class T>
HANDLE CreateNamed(LPCWSTR name, const std::function<std::shared_ptr<T>()>& create) {
  return CreateNamedObject(
      name, [](const std::shared_ptr<Waitable>& o) { return std::dynamic_pointer_cast<T>(o) != nullptr; },
      [&] { return std::static_pointer_cast<Waitable>(create()); });
}

template <class T>
HANDLE OpenNamed(LPCWSTR name) {
  return OpenNamedObject(name,
                         [](const std::shared_ptr<Waitable>& o) { return std::dynamic_pointer_cast<T>(o) != nullptr; });
}

}  // namespace zel::kernel
