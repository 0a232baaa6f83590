// Window classes, process-wide by name. The class keeps its own copy of the name, so the
// caller's string may go away after registering.
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/window/atom_table.h"
#include "platform/window/window_class_lookup.h"
#include "platform/window/window_state.h"

namespace zel::window {

// Registers, finds and removes window classes in the shared map, whose upper-cased keys make names
// case-insensitive. Registration in either form ends in RegisterClassExW, so its checks cover
// both. Lookup, removal and queries go through FindClass, which takes no lock itself: its callers
// hold StateLock around it, and that mutex cannot be taken twice by one thread. A name argument
// may also be an atom in pointer form, which is matched by scanning the map's values.
std::shared_ptr<const WindowClass> FindClass(LPCWSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  auto& classes = TheState().classes;
  if (IS_INTRESOURCE(nameOrAtom)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
    for (const auto& [key, cls] : classes)
      if (cls->atom == atom) return cls;
    return nullptr;
  }
  auto it = classes.find(text::Upcase(std::u16string_view(nameOrAtom, text::WideLength(nameOrAtom))));
  return it == classes.end() ? nullptr : it->second;
}

}  // namespace zel::window

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  using namespace zel::window;
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IS_INTRESOURCE(wc->lpszClassName) || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name.assign(wc->lpszClassName, zel::text::WideLength(wc->lpszClassName));
  const ATOM atom = AddNameAtom(cls->name);
  if (atom == 0) return 0;
  std::lock_guard<std::mutex> g(StateLock());
  // The null value is only a placeholder. It is filled in below before the lock is released, so no
  // other thread meets a class that is null.
  auto [it, added] = TheState().classes.try_emplace(zel::text::Upcase(cls->name), nullptr);
  if (!added) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  cls->atom = atom;
  cls->info = *wc;
  // The copied structure still points at the caller's string, so it is redirected to the class's
  // own name. Moving the shared pointer afterwards leaves the object, and so this pointer, in
  // place.
  cls->info.lpszClassName = cls->name.c_str();
  it->second = std::move(cls);
  return atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,
                       wc->cbWndExtra,      wc->hInstance, wc->hIcon,       wc->hCursor,
                       wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  auto& s = TheState();
  for (const auto& [hwnd, w] : s.windows) {
    // Windows hold their class by shared pointer, so identity is enough to find one still using
    // it.
    if (w.cls == cls) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  // The key is rebuilt from the stored name because className may have been an atom.
  s.classes.erase(zel::text::Upcase(cls->name));
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  auto cls = FindClass(className);
  if (!cls || !wc) {
    // An unknown class is reported ahead of a null wc when both apply.
    SetLastError(cls ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The class name pointer stays valid while the class is registered.
  *wc = cls->info;
  return TRUE;
}
