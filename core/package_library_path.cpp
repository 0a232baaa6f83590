// Install-folder paths of the package's libraries, with the bare-name fallback.
#include "core/package_library_path.h"

#include "config/install_settings.h"
#include "platform/base/win_error.h"

PackageLibraryPath FindPackageLibrary(LPCWSTR fileName, PackageFolder folder) {
  PackageLibraryPath result{fileName ? WString(fileName) : WString(), false};
  CBTInstallCfg install;
  if (fileName == nullptr || install.Read() != ERROR_SUCCESS) return result;
  const WString directory =
      folder == PackageFolder::InstallDir ? WString(install.m_szInstallDir) : WString(install.ConditionalDllPath());
  // An empty folder would make the path relative to the current directory: use the bare name.
  if (directory.empty()) return result;
  WString path = directory + fileName;
  if (path.size() >= static_cast<size_t>(MAX_PATH)) return result;
  return {std::move(path), true};
}

PackageLibraryPath FindResourceLibrary() {
  return FindPackageLibrary(ZEL_RESOURCE_LIBRARY_FILE, PackageFolder::ConditionalDllPath);
}
