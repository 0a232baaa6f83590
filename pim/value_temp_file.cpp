// BASE64 values in temporary files.
#include "pim/value_temp_file.h"

#include <cstring>

#include "pim/osif_file.h"
#include "pim/prop_list.h"

namespace {
constexpr size_t kLineChars = 65;
}

tOSIF_ERROR ValueToTempFile(const char* value, tagProp* prop) {
  WCHAR path[MAX_PATH + 1] = {};
  if (FILE_TempFilename(path) != 0) return OSIF_ERROR_FAILURE;
  FILE* file = nullptr;
  if (FILE_Open(&file, path, "w") != 0) {
    FILE_Remove(path);
    return OSIF_ERROR_FILE_OPEN;
  }
  bool written = true;
  const size_t length = value != nullptr ? std::strlen(value) : 0;
  for (size_t start = 0; start < length && written; start += kLineChars) {
    const size_t n = length - start < kLineChars ? length - start : kLineChars;
    written = std::fwrite(value + start, 1, n, file) == n && std::fputc('\n', file) != EOF;
  }
  if (FILE_Close(file, path) != 0) written = false;
  if (written) FileToProp(path, prop);
  // A file nobody owns is removed at once: a short write, or no memory for the attachment.
  if (!written || prop == nullptr || prop->pAttachment == nullptr) {
    FILE_Remove(path);
    return OSIF_ERROR_FAILURE;
  }
  return OSIF_OBJECT_COMPLETE;
}
