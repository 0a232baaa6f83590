// Internal to platform/crypto: key containers on disk. One file per container, named by the
// hex digits of its UTF-8 name, in the user's private folder (local application data
// "Veltrix\Crypto\Keys", 0700) or the machine's (common application data
// "Veltrix\Crypto\MachineKeys", which only its owner may write). Files are 0600: empty for a
// key set without keys, else the exchange pair in DER, written once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::crypto {

inline constexpr size_t kMaxContainerNameBytes = 260;
inline constexpr size_t kMaxContainerFileBytes = 16384;
// The world's fault: opening or creating a container fails with this code (true:
// NTE_KEYSET_ENTRY_BAD), as a damaged or unreadable key set does.
inline constexpr std::string_view kKeysetFault = "crypto.keyset";

struct ContainerName {
  bool machine = false;
  std::string name;  // UTF-8, 1 to kMaxContainerNameBytes bytes
};

// Every result is 0 or an NTE_ code: NTE_BAD_KEYSET for a container that is not there,
// NTE_EXISTS when creating one that is, NTE_PERM for a folder or file that is not safe
// (a link, another owner's, writable by others), NTE_KEYSET_ENTRY_BAD when it cannot be read.
DWORD CreateContainer(const ContainerName& c);
DWORD DeleteContainer(const ContainerName& c);
DWORD ReadContainer(const ContainerName& c, std::vector<BYTE>* contents);
// Fills a container that has no key yet, under the file's lock, so that two contexts making
// the first pair at once cannot replace each other's (and so lose what it wrapped): NTE_EXISTS
// with *existing filled when it has one already.
DWORD StoreFirstKey(const ContainerName& c, const std::vector<BYTE>& contents, std::vector<BYTE>* existing);

}  // namespace zel::crypto
