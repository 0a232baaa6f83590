// The clipboard's data object.
#include "platform/clipboard/ole_clipboard.h"

#include <cstring>

#include "platform/base/win_error.h"
#include "platform/clipboard/clipboard_state.h"
#include "platform/clipboard/global_memory.h"
#include "platform/com/ref_counted.h"

namespace {

// Presents the clipboard as a data object that caches nothing: each request that passes
// CheckRequest calls FormatBytes anew. GetData then copies the bytes into a fresh global block
// that belongs to the caller, who gives it back through ReleaseStgMedium.
HRESULT CheckRequest(const FORMATETC* format) {
  if (format == nullptr) return E_INVALIDARG;
  // tymed is a set of bits, so a request that lists other media too is accepted: 3 passes, 2 does
  // not.
  if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
  if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (format->lindex != -1) return DV_E_LINDEX;
  return S_OK;
}

class ClipboardDataObject final : public zel::com::RefCounted<ClipboardDataObject, IDataObject> {
 public:
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (medium == nullptr) return E_INVALIDARG;
    *medium = {};
    if (const HRESULT hr = CheckRequest(format); FAILED(hr)) return hr;
    const auto bytes = zel::clipboard::detail::FormatBytes(format->cfFormat);
    if (!bytes) return DV_E_FORMATETC;
    HGLOBAL copy = GlobalAlloc(GHND, bytes->size());
    if (copy == nullptr) return E_OUTOFMEMORY;
    // GlobalLock returns null for an empty block, so a zero-length format skips the copy and still
    // yields a handle.
    if (!bytes->empty()) {
      std::memcpy(GlobalLock(copy), bytes->data(), bytes->size());
      GlobalUnlock(copy);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    return S_OK;
  }

  HRESULT QueryGetData(FORMATETC* format) override {
    if (const HRESULT hr = CheckRequest(format); FAILED(hr)) return hr;
    return zel::clipboard::detail::FormatBytes(format->cfFormat) ? S_OK : DV_E_FORMATETC;
  }

 private:
  friend class zel::com::RefCounted<ClipboardDataObject, IDataObject>;  // the last release deletes it
  ~ClipboardDataObject() = default;
};

}  // namespace

HRESULT OleGetClipboard(IDataObject** dataObject) {
  if (dataObject == nullptr) return E_INVALIDARG;
  *dataObject = new ClipboardDataObject();
  return S_OK;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  // Clearing the medium afterwards makes a second call harmless: it finds tymed 0 and frees
  // nothing.
  if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr) GlobalFree(medium->hGlobal);
  *medium = {};
}
