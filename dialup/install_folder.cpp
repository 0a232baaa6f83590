// Reading the installation folder for the dial-up files.
#include "dialup/install_folder.h"

#include "config/install_settings.h"
#include "platform/base/win_error.h"
#include "platform/text/code_page.h"

std::string InstallFolderAnsi() {
  CBTInstallCfg install;
  if (install.Read() != ERROR_SUCCESS) return {};
  return zel::text::WideToAnsi(install.m_szInstallDir);
}
