// Where the package's own libraries are loaded from: a folder of the installation settings
// followed by the file name, or the bare file name (the normal library search) when those
// settings cannot be read.
#pragma once

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_RESOURCE_LIBRARY_FILE[] = u"zelres.dll";

enum class PackageFolder {
  InstallDir,          // "INSTALLDIR"
  ConditionalDllPath,  // its "SysWow64\" folder under WOW64 (CBTInstallCfg::ConditionalDllPath)
};

struct PackageLibraryPath {
  WString path;
  // False when the bare name is used: the settings could not be read, name no folder, or the
  // path would not fit MAX_PATH - 1 characters.
  bool fromInstallFolder = false;
};

PackageLibraryPath FindPackageLibrary(LPCWSTR fileName, PackageFolder folder);
// The resource library "zelres.dll" in the conditional folder.
PackageLibraryPath FindResourceLibrary();
