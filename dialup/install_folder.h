// The installation folder ("INSTALLDIR" of the install settings, ending in "\") as 8-bit text
// in the system ANSI code page, for the dial-up files installed there.
#pragma once

#include <string>

// Empty when the install settings cannot be read.
std::string InstallFolderAnsi();
