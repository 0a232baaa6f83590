// An icon location as the shell and the device settings keep it: "path,-id" or "path,index",
// or a bare path.
#pragma once

#include <string>
#include <string_view>

namespace zel::desktop {

struct IconLocation {
  std::u16string path;
  int index = 0;
};

// Scanning back from the last character (the first is not looked at) for a ',' after the last
// '\' or '/': the path is the text before it, a '-' right after it is skipped and the rest is a
// decimal number. Without such a comma, or when the number is 0, the path is the whole text
// and the index 0.
IconLocation SplitIconLocation(std::u16string_view location);

}  // namespace zel::desktop
