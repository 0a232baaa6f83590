// The package's PIM interface library stand-in (zelpimif.dll): ZELPIMIFSaveObjectEx hands a
// received object to the PIM; here it writes the data to a new file in the temporary folder
// and lists that file. Calls are recorded, and a switch makes the next saves fail.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_PIM_INTERFACE_LIBRARY_NAME[] = u"zelpimif.dll";
inline constexpr char ZEL_PIM_SAVE_OBJECT_EXPORT[] = "ZELPIMIFSaveObjectEx";

// The data formats: 0 vCard, 1 vCalendar, 2 vNote, 3 vMessage, 5 any other.
enum tDRAG_DS_FORMAT : DWORD {
  DRAG_DS_VCARD = 0,
  DRAG_DS_VCAL = 1,
  DRAG_DS_VNOTE = 2,
  DRAG_DS_VMSG = 3,
  DRAG_DS_OTHER = 5,
};

// The files a save wrote (Windows paths), filled by the library.
class CBTPIMIFFileList {
 public:
  int GetSize() const { return static_cast<int>(m_files.size()); }
  // Empty text outside 0 .. GetSize() - 1.
  const WCHAR* GetAt(int index) const;
  void Add(WString path) { m_files.push_back(std::move(path)); }

 private:
  std::vector<WString> m_files;
};

// 0, or a failure: ERROR_INVALID_PARAMETER (no data, no list, or a format other than 0-3 and
// 5), the file system's error, or the failure the switch set.
using PFN_ZELPIMIFSaveObjectEx = DWORD (*)(DWORD dsFormat, const BYTE* pData, DWORD cbData,
                                           CBTPIMIFFileList* pFiles);

namespace zel::package {

struct PimInterfaceCall {
  DWORD format;
  std::vector<BYTE> data;
  DWORD result;
};

void RegisterPimInterfaceLibrary();
void UnregisterPimInterfaceLibrary();
// While non-zero, every save answers this code and writes nothing.
void SetPimInterfaceFailure(DWORD error);
std::vector<PimInterfaceCall> PimInterfaceCalls();
void ClearPimInterfaceCalls();

}  // namespace zel::package
