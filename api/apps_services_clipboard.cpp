// The clipboard's file list checked against the image decoders.
#include "api/apps_services_clipboard.h"

#include "core/rez_utils.h"
#include "desktop/gdiplus_decoders.h"
#include "platform/base/win_error.h"
#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/drop_files.h"
#include "platform/clipboard/global_memory.h"
#include "platform/clipboard/ole_clipboard.h"

namespace {

// The pictures of a drop in order; false at the first entry that is not one.
bool ReadPictureFiles(HDROP drop, std::vector<WString>& files) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  if (count == 0 || count > APPS_CLIPBOARD_MAX_FILES) return false;
  const CZelGdiPlusDecoders decoders;
  for (UINT i = 0; i < count; ++i) {
    // One character more than a path may have tells a longer path, which would be cut and
    // name another file.
    WCHAR path[MAX_PATH + 1] = {};
    const UINT length = DragQueryFileW(drop, i, path, MAX_PATH + 1);
    if (length == 0 || length >= static_cast<UINT>(MAX_PATH)) return false;
    if (!decoders.IsImageFile(path)) return false;
    files.emplace_back(path);
  }
  return true;
}

}  // namespace

BOOL ZELAPPS_IsClipboardImageFiles(std::vector<WString>* pFiles) {
  CBtRezUtils rez;
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || data == nullptr) return FALSE;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  const HRESULT hr = data->GetData(&format, &medium);
  data->Release();
  if (FAILED(hr)) return FALSE;
  std::vector<WString> files;
  const bool pictures = ReadPictureFiles(reinterpret_cast<HDROP>(medium.hGlobal), files);
  ReleaseStgMedium(&medium);
  if (!pictures) return FALSE;
  if (pFiles != nullptr) pFiles->insert(pFiles->end(), files.begin(), files.end());
  return TRUE;
}
