// Opening device-interface paths through the installed resolver; handles of bound interface
// classes do their I/O through the class's device handler, others carry none.
#include "platform/file/device_interface.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device_file.h"
#include "platform/file/file_object.h"
#include "platform/file/windows_path.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/case_fold.h"

namespace zel::file {

namespace {

// Recognises device-interface paths and opens them as handles that carry no I/O.
// IsDeviceInterfacePath sorts names by their form alone, while OpenDeviceInterface asks the
// installed resolver whether the device is there now. The resolver sits in an atomic, so it can be
// replaced while other threads open paths. A successful open yields an InterfaceFile, whose reads
// and writes both fail.
constexpr std::u16string_view kLongPrefix = u"\\\\?\\";

std::atomic<DeviceInterfaceResolver> g_resolver{nullptr};

struct BoundClasses {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<DeviceHandler>> handlers;  // by upper-cased class text
};
BoundClasses& TheBoundClasses() {
  static BoundClasses* classes = new BoundClasses;  // outlives static destructors of callers
  return *classes;
}

std::shared_ptr<DeviceHandler> BoundHandler(std::u16string_view path) {
  const std::u16string upper = text::Upcase(std::u16string(path));
  auto& bound = TheBoundClasses();
  std::lock_guard<std::mutex> hold(bound.lock);
  for (const auto& [classText, handler] : bound.handlers)
    if (std::u16string_view(upper).ends_with(classText)) return handler;
  return nullptr;
}

// An opened interface: the device answers no read, write or control request through it.
class InterfaceFile : public IoObject {
 public:
  BOOL Read(void*, DWORD, DWORD*, OVERLAPPED*) override { return Refuse(); }
  BOOL Write(const void*, DWORD, DWORD*, OVERLAPPED*) override { return Refuse(); }

 private:
  static BOOL Refuse() {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
};

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

void SetDeviceInterfaceResolver(DeviceInterfaceResolver resolver) { g_resolver.store(resolver); }

// With the prefix removed, "C:\x" is a drive path and "UNC\srv" a network path, so both give
// false; "UNCLE" gives true because its fourth character is no separator.
bool IsDeviceInterfacePath(std::u16string_view path) {
  if (!path.starts_with(kLongPrefix)) return false;
  const std::u16string_view rest = path.substr(kLongPrefix.size());
  if (rest.empty()) return false;
  if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == u':') return false;
  return !(rest.size() >= 4 && text::EqualsNoCase(rest.substr(0, 3), u"UNC") && IsSeparator(rest[3]));
}

void BindDeviceInterfaceClass(std::u16string_view classPathText, std::shared_ptr<DeviceHandler> handler) {
  auto& bound = TheBoundClasses();
  std::lock_guard<std::mutex> hold(bound.lock);
  const std::u16string key = text::Upcase(std::u16string(classPathText));
  if (handler)
    bound.handlers[key] = std::move(handler);
  else
    bound.handlers.erase(key);
}

HANDLE OpenDeviceInterface(std::u16string_view path, DWORD desiredAccess, DWORD flags) {
  const DeviceInterfaceResolver resolver = g_resolver.load();
  if (resolver == nullptr || !resolver(path)) {
    const std::u16string_view rest = path.substr(kLongPrefix.size());
    const bool throughFolder = rest.find_first_of(u"\\/") != std::u16string_view::npos;
    SetLastError(throughFolder ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (std::shared_ptr<DeviceHandler> handler = BoundHandler(path))
    return OpenDeviceHandle(std::move(handler), desiredAccess, flags);
  SetLastError(ERROR_SUCCESS);
  return kernel::InsertHandle(std::make_shared<InterfaceFile>());
}

}  // namespace zel::file
