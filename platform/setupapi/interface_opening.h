// Lets CreateFileW open the device-interface paths that the device nodes of the world list.
#pragma once

#include <string_view>

namespace zel::setupapi {

// True when path is, without regard to case, an interface path of a node present now.
bool IsPresentInterfacePath(std::u16string_view path);

// Installs IsPresentInterfacePath as the file layer's device-interface resolver.
void InstallInterfaceOpening();

}  // namespace zel::setupapi
