// The resource library's dialog templates: the audio/input coexistence warning, the folder
// replace prompt of the file browser and the three dial-up dialogs.
#include "package/resource_library/dialog_template.h"
#include "package/resource_library/resource_library.h"
#include "package/resource_library/resource_parts.h"

namespace zel::package {

namespace {

using namespace dialog;

// Describes each dialog as a Template and turns it into the binary layout on request. Templates()
// is the single source: ResourceLibraryDialogIds reads its keys and AddDialogResources serialises
// its values, so a dialog added there appears in both. The map is built anew on each call, and no
// state is kept between calls.
constexpr WORD kOk = 1;
// Same value as Windows' IDCANCEL, which the dialog manager also sends for Esc and the close box,
// as kOk matches IDOK; other values would break that keyboard handling.
constexpr WORD kCancel = 2;

// Dial-up dialogs: their templates and controls share a number block each.
constexpr UINT kRasDialDialog = 20000;
constexpr UINT kRasProgressDialog = 20100;
constexpr UINT kRasErrorDialog = 20200;

// Control fields run id, class, style, x, y, width, height, text, measured in dialog units. List
// order is also the tab order, and a label's access key moves to the next control that can take
// the focus, so "&User name:" must stay just before edit 20004. Controls with an empty text start
// blank. In the folder prompt the 50-unit buttons start at 20, 78, 136 and 194, leaving gaps of 8
// and ending at 244 of 260.
std::map<UINT, Template> Templates() {
  return {
      {3056,
       {u"Bluetooth",
        220,
        80,
        {{3057, kStatic, 0, 10, 10, 200, 40,
          u"Using a Bluetooth keyboard or mouse while Bluetooth audio plays can make the audio stutter "
          u"and the keyboard or mouse respond late."},
         {kOk, kButton, kDefPushButton | kTabStop, 160, 58, 50, 14, u"OK"}}}},
      {11703,
       {u"Confirm Folder Replace",
        260,
        90,
        {{10343, kStatic, 0, 10, 10, 240, 40, u""},
         {kOk, kButton, kDefPushButton | kTabStop, 20, 66, 50, 14, u"&Yes"},
         {10341, kButton, kTabStop, 78, 66, 50, 14, u"Yes to &All"},
         {10342, kButton, kTabStop, 136, 66, 50, 14, u"&No"},
         {kCancel, kButton, kTabStop, 194, 66, 50, 14, u"Cancel"}}}},
      {kRasDialDialog,
       {u"Connect",
        220,
        100,
        {{20001, kStatic, 0, 10, 10, 60, 10, u"Connect to:"},
         {20002, kEdit, kEditReadOnly | kEditAutoHScroll, 75, 8, 135, 12, u""},
         {20003, kStatic, 0, 10, 30, 60, 10, u"&User name:"},
         {20004, kEdit, kBorder | kTabStop | kEditAutoHScroll, 75, 28, 135, 12, u""},
         {20005, kStatic, 0, 10, 50, 60, 10, u"&Password:"},
         {20006, kEdit, kBorder | kTabStop | kEditAutoHScroll | kEditPassword, 75, 48, 135, 12, u""},
         {kOk, kButton, kDefPushButton | kTabStop, 100, 78, 50, 14, u"&Dial"},
         {kCancel, kButton, kTabStop, 160, 78, 50, 14, u"Cancel"}}}},
      {kRasProgressDialog,
       {u"Connecting",
        220,
        60,
        {{20102, kStatic, 0, 10, 10, 200, 20, u"Connecting..."},
         {kCancel, kButton, kDefPushButton | kTabStop, 85, 38, 50, 14, u"Cancel"}}}},
      {kRasErrorDialog,
       {u"Connection Error",
        220,
        70,
        {{20202, kStatic, 0, 10, 10, 200, 30, u""},
         {kOk, kButton, kDefPushButton | kTabStop, 85, 48, 50, 14, u"OK"}}}},
  };
}

}  // namespace

// The map is sorted, so the ids come out ascending whatever the order of the entries: 3056, 11703,
// 20000, 20100, 20200.
std::vector<UINT> ResourceLibraryDialogIds() {
  std::vector<UINT> ids;
  for (const auto& [id, dialogTemplate] : Templates()) ids.push_back(id);
  return ids;
}

// Replaces a template already stored under the same id and leaves other dialogs and resource kinds
// alone, so it can run before or after AddIconResources.
void AddDialogResources(module::Resources& resources) {
  // The range-for keeps the temporary map alive until the loop ends, so the bound references stay
  // valid while each template is serialised.
  for (const auto& [id, dialogTemplate] : Templates()) resources.dialogs[id] = BuildDialogTemplate(dialogTemplate);
}

}  // namespace zel::package
