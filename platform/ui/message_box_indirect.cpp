// Message boxes from a parameter record.
#include "platform/ui/message_box_indirect.h"

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/resource.h"
#include "platform/ui/presenter.h"

namespace {

// Turns a parameter record into a message box: texts are copied or loaded from the module's string
// resources, then passed to the BuildMessageBoxModel that takes plain arguments.
constexpr ULONG_PTR kMaxResourceId = 0xFFFF;

// A text, or the string resource it names; NULL stays NULL.
void ResolveText(HINSTANCE instance, LPCWSTR text, std::u16string* out, bool* given) {
  *given = text != nullptr;
  if (text == nullptr) return;
  const auto value = reinterpret_cast<ULONG_PTR>(text);
  // A pointer value up to 0xFFFF is a resource id and must not be read as a string.
  if (value > kMaxResourceId) {
    *out = text;
    return;
  }
  LPCWSTR resource = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself in the variable;
  // that text need not be NUL-terminated, so the returned length bounds the copy.
  const int length = LoadStringW(instance, static_cast<UINT>(value), reinterpret_cast<LPWSTR>(&resource), 0);
  if (length > 0 && resource != nullptr) out->assign(resource, static_cast<size_t>(length));
}

}  // namespace

namespace zel::ui {

bool BuildMessageBoxModel(const MSGBOXPARAMSW& params, DialogModel* model) {
  if (params.cbSize != sizeof(MSGBOXPARAMSW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string text;
  std::u16string caption;
  bool hasText = false;
  bool hasCaption = false;
  ResolveText(params.hInstance, params.lpszText, &text, &hasText);
  ResolveText(params.hInstance, params.lpszCaption, &caption, &hasCaption);
  // A resource that failed to load goes on as an empty string, not null, so such a caption stays
  // empty and does not become "Error".
  return BuildMessageBoxModel(hasText ? text.c_str() : nullptr, hasCaption ? caption.c_str() : nullptr, params.dwStyle,
                              model);
}

}  // namespace zel::ui

int MessageBoxIndirectW(const MSGBOXPARAMSW* params) {
  if (params == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  zel::ui::DialogModel model;
  if (!zel::ui::BuildMessageBoxModel(*params, &model)) return 0;
  return model.Resolve(zel::ui::CurrentPresenter()->Show(model).button);
}
