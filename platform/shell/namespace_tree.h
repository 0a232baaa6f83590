// Internal to platform/shell: what the shell's own folders hold, read afresh from the world
// and the registry each time a folder is opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell/shell_namespace.h"

namespace zel::shell::detail {

struct NamespaceDetail {
  PROPERTYKEY key;
  std::u16string text;
};

struct NamespaceItem {
  std::u16string id;  // unique among its siblings; what the item's id list holds
  std::u16string displayName;
  bool folder = false;
  std::vector<NamespaceDetail> details;
};

inline constexpr WCHAR kControlPanelId[] = u"controls";
inline constexpr WCHAR kMyComputerId[] = u"drives";

// The children of the folder a path of ids names from the namespace root (whose children
// are the Control Panel and My Computer); nullopt when the path names no folder.
std::optional<std::vector<NamespaceItem>> NamespaceChildren(const std::vector<std::u16string>& path);

}  // namespace zel::shell::detail
