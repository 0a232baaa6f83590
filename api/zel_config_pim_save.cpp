// SavePIMObjectsToFiles: received object data handed to the PIM interface library, which
// writes it for the PIM and lists the files it wrote.
#include <cstring>

#include "api/zel_config_state.h"
#include "core/trace.h"
#include "package/pim_interface/pim_interface_library.h"
#include "platform/base/last_error.h"
#include "platform/kernel/heap.h"
#include "platform/module/module.h"

namespace orvapiM {
namespace {
constexpr std::uint32_t kLastKnownFormat = DRAG_DS_VMSG;
}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::SavePIMObjectsToFiles(std::uint32_t dsFormat, const std::vector<std::uint8_t>& buffer,
                                                    std::uint32_t cbBuffer, std::vector<std::u16string>& Files) {
  ZelTrace("+ZELConfig::SavePIMObjectsToFiles");
  const auto done = [](ZEL_CONFIG_RETCODE result) {
    ZelTrace("-ZELConfig::SavePIMObjectsToFiles");
    return result;
  };
  // A size beyond the data given would copy what is not there.
  if (cbBuffer > buffer.size()) {
    m_dwExtendedError = ERROR_INVALID_PARAMETER;
    ZelTraceErr("ZELConfig::SavePIMObjectsToFiles.  ZELPIMIFSaveObjectEx. Error 0x%x", ERROR_INVALID_PARAMETER);
    return done(SAVE_PIM_ERROR);
  }
  const HANDLE heap = GetProcessHeap();
  auto* block = static_cast<BYTE*>(HeapAlloc(heap, 0, cbBuffer));
  if (block == nullptr) {
    m_dwExtendedError = GetLastError();
    ZelTraceErr("ZELConfig::SavePIMObjectsToFiles.  HeapAlloc failed. Error 0x%x", m_dwExtendedError);
    return done(SAVE_PIM_ERROR);
  }
  if (cbBuffer > 0) std::memcpy(block, buffer.data(), cbBuffer);
  const DWORD format = dsFormat <= kLastKnownFormat ? dsFormat : DRAG_DS_OTHER;
  CBTPIMIFFileList files;
  DWORD rc = ERROR_MOD_NOT_FOUND;
  if (HMODULE module = LoadLibraryW(ZEL_PIM_INTERFACE_LIBRARY_NAME)) {
    if (auto save = reinterpret_cast<PFN_ZELPIMIFSaveObjectEx>(GetProcAddress(module, ZEL_PIM_SAVE_OBJECT_EXPORT)))
      rc = save(format, block, cbBuffer, &files);
    else
      rc = ERROR_PROC_NOT_FOUND;
    FreeLibrary(module);
  }
  HeapFree(heap, 0, block);
  m_dwExtendedError = rc;
  if (rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::SavePIMObjectsToFiles.  ZELPIMIFSaveObjectEx. Error 0x%x", rc);
    return done(SAVE_PIM_ERROR);
  }
  for (int i = 0; i < files.GetSize(); ++i) Files.emplace_back(files.GetAt(i));
  return done(CONFIG_SUCCESS);
}

}  // namespace orvapiM
