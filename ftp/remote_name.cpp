// IsSafeRemoteName.
#include "ftp/remote_name.h"

// Refuses at the first forbidden character; an empty name never clears onlyDotsAndBlanks and so is
// refused too.
BOOL IsSafeRemoteName(std::u16string_view displayName) {
  bool onlyDotsAndBlanks = true;
  for (WCHAR c : displayName) {
    if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'/') return FALSE;
    if (c != u'.' && c != u' ') onlyDotsAndBlanks = false;
  }
  return onlyDotsAndBlanks ? FALSE : TRUE;
}
