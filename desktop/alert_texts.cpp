// The dialog texts from "zelres.dll" in the installation folder (or by bare name).
#include "desktop/alert_texts.h"

#include "core/package_library_path.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/text/format.h"

namespace {
constexpr int kTextChars = 260;

void Replace(HMODULE library, UINT id, WString* text) {
  WCHAR buffer[kTextChars] = {};
  const int length = LoadStringW(library, id, buffer, kTextChars);
  if (length > 0) *text = WString(buffer, static_cast<size_t>(length));
}
}  // namespace

const AlertTexts& LoadAlertTexts() {
  static AlertTexts texts;
  static bool loaded = false;
  if (loaded) return texts;
  const PackageLibraryPath path = FindPackageLibrary(ZEL_RESOURCE_LIBRARY_FILE, PackageFolder::InstallDir);
  if (HMODULE library = LoadLibraryW(path.path.c_str())) {
    Replace(library, IDS_ALERT_TITLE, &texts.title);
    Replace(library, IDS_ALERT_TRYING, &texts.trying);
    Replace(library, IDS_ALERT_CONNECTED, &texts.connected);
    Replace(library, IDS_ALERT_CANNOT_CONNECT, &texts.cannotConnect);
    Replace(library, IDS_ALERT_CLOSE, &texts.close);
    Replace(library, IDS_ALERT_CANCEL, &texts.cancel);
    Replace(library, IDS_ALERT_DONE, &texts.done);
    FreeLibrary(library);
  }
  loaded = true;
  return texts;
}

WString FormatAlertText(const WString& format, const WString& deviceName) {
  // The texts come from a resource library: only one %s is honoured, anything else shown as is.
  WString out;
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && !used) {
      out += deviceName;
      used = true;
      ++i;
    } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
      out += u'%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}
