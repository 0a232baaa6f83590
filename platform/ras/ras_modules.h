// The remote access libraries as modules that code loads at run time: "RASAPI32.DLL" with the
// wide entry points of the phone book, dialling and errors, and "RASDLG.DLL" with RasDialDlgW.
#pragma once

namespace zel::ras {

inline constexpr char16_t kRasApiLibrary[] = u"RASAPI32.DLL";
inline constexpr char16_t kRasDialogLibrary[] = u"RASDLG.DLL";

// Registers both in the module table (again after a reset of the table).
void RegisterRasModules();

}  // namespace zel::ras
