// Environment expansion for REG_EXPAND_SZ reads.
#include "platform/registry/expand_env.h"

#include <cstdlib>

#include "platform/text/utf.h"

namespace zel::registry {

// Scans left to right for pairs of '%' and copies the text around them, replacing names that the
// environment defines. Values go straight to the output and are not scanned again, so a '%' inside
// one stays literal.
std::u16string ExpandEnvironmentText(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find(u'%', i);
    const size_t close = open == text.npos ? text.npos : text.find(u'%', open + 1);
    if (close == text.npos) break;
    out.append(text.substr(i, open - i));
    const std::u16string_view name = text.substr(open + 1, close - open - 1);
    // "%%" has an empty name, which is not looked up, so both signs stay.
    const char* value = name.empty() ? nullptr : std::getenv(zel::text::Utf16ToUtf8(name).c_str());
    if (value == nullptr) {
      // Left as written; the closing '%' may open the next name.
      out.append(text.substr(open, close - open));
      // With only B defined, as x, "%A%B%" first copies "%A", then reads "%B%" from the shared '%'
      // and gives "%Ax".
      i = close;
      continue;
    }
    out += zel::text::Utf8ToUtf16(value);
    i = close + 1;
  }
  out.append(text.substr(i < text.size() ? i : text.size()));
  return out;
}

}  // namespace zel::registry
