// MessageBoxIndirectW: a message box described by a parameter record, whose texts may be
// string resources of the record's module.
#pragma once

#include "platform/base/win_types.h"
#include "platform/ui/message_box.h"

using MSGBOXCALLBACK = void (*)(void* helpInfo);

struct MSGBOXPARAMSW {
  UINT cbSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpszText;
  LPCWSTR lpszCaption;
  DWORD dwStyle;
  LPCWSTR lpszIcon;
  DWORD_PTR dwContextHelpId;
  MSGBOXCALLBACK lpfnMsgBoxCallback;
  DWORD dwLanguageId;
};
static_assert(sizeof(MSGBOXPARAMSW) == 80);

// As MessageBoxW with the record's owner, texts and style; 0 with ERROR_INVALID_PARAMETER for
// a NULL record or a cbSize that is not the record's size.
int MessageBoxIndirectW(const MSGBOXPARAMSW* params);

namespace zel::ui {

// The model MessageBoxIndirectW shows (texts given as resource ids are loaded from the
// record's module); false with the last error set as MessageBoxIndirectW reports it.
bool BuildMessageBoxModel(const MSGBOXPARAMSW& params, DialogModel* model);

}  // namespace zel::ui
