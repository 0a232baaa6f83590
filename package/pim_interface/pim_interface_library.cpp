// The PIM interface library stand-in: each save becomes one file "zelpim-N.<ext>" in the
// temporary folder.
#include "package/pim_interface/pim_interface_library.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <type_traits>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_ops.h"
#include "platform/file/file_types.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/module_registry.h"
#include "platform/text/format.h"

const WCHAR* CBTPIMIFFileList::GetAt(int index) const {
  return index >= 0 && index < GetSize() ? m_files[static_cast<size_t>(index)].c_str() : u"";
}

namespace zel::package {
namespace {

constexpr size_t kMaxRecordedCalls = 100;
constexpr DWORD kMaxData = 16 * 1024 * 1024;

std::mutex g_lock;
std::atomic<DWORD> g_failure{0};
std::atomic<unsigned> g_nextFile{1};
std::deque<PimInterfaceCall>& Calls() {
  static auto* calls = new std::deque<PimInterfaceCall>;
  return *calls;
}

const char16_t* ExtensionOf(DWORD format) {
  switch (format) {
    case DRAG_DS_VCARD: return u"vcf";
    case DRAG_DS_VCAL: return u"vcs";
    case DRAG_DS_VNOTE: return u"vnt";
    case DRAG_DS_VMSG: return u"vmg";
    case DRAG_DS_OTHER: return u"dat";
  }
  return nullptr;
}

DWORD WriteObject(DWORD format, const BYTE* pData, DWORD cbData, CBTPIMIFFileList* pFiles) {
  const char16_t* extension = ExtensionOf(format);
  if (pData == nullptr || cbData == 0 || cbData > kMaxData || pFiles == nullptr || extension == nullptr)
    return ERROR_INVALID_PARAMETER;
  if (const DWORD failure = g_failure.load()) return failure;
  WCHAR folder[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0) return GetLastError();
  const WString path = zel::text::FormatW(u"%szelpim-%u.%s", folder, g_nextFile++, extension);
  // A new file only: an earlier save is never overwritten.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD written = 0;
  const BOOL ok = WriteFile(file, pData, cbData, &written, nullptr);
  const DWORD error = ok && written == cbData ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  if (error != ERROR_SUCCESS) {
    DeleteFileW(path.c_str());
    return error;
  }
  pFiles->Add(path);
  return ERROR_SUCCESS;
}

DWORD ZELPIMIFSaveObjectEx(DWORD dsFormat, const BYTE* pData, DWORD cbData, CBTPIMIFFileList* pFiles) {
  const DWORD result = WriteObject(dsFormat, pData, cbData, pFiles);
  std::lock_guard<std::mutex> hold(g_lock);
  if (Calls().size() == kMaxRecordedCalls) Calls().pop_front();
  PimInterfaceCall call{dsFormat, {}, result};
  if (pData != nullptr && cbData <= kMaxData) call.data.assign(pData, pData + cbData);
  Calls().push_back(std::move(call));
  return result;
}

}  // namespace

void RegisterPimInterfaceLibrary() {
  static_assert(std::is_same_v<decltype(&ZELPIMIFSaveObjectEx), PFN_ZELPIMIFSaveObjectEx>);
  zel::module::RegisterModule(ZEL_PIM_INTERFACE_LIBRARY_NAME,
                              {{ZEL_PIM_SAVE_OBJECT_EXPORT, zel::module::AsFarProc(&ZELPIMIFSaveObjectEx)}});
}

void UnregisterPimInterfaceLibrary() { zel::module::UnregisterModule(ZEL_PIM_INTERFACE_LIBRARY_NAME); }

void SetPimInterfaceFailure(DWORD error) { g_failure = error; }

std::vector<PimInterfaceCall> PimInterfaceCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  return {Calls().begin(), Calls().end()};
}

void ClearPimInterfaceCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  Calls().clear();
}

}  // namespace zel::package
