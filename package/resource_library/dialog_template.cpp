// Writing dialog templates field by field, little-endian, with the alignment the layout needs.
#include "package/resource_library/dialog_template.h"

#include "package/resource_library/little_endian.h"

namespace zel::package::dialog {

namespace {

constexpr WORD kFontPoints = 8;
constexpr char16_t kFontName[] = u"MS Shell Dlg";


void PutText(std::vector<BYTE>& out, std::u16string_view text) {
  for (char16_t c : text) PutWord(out, c);
  PutWord(out, 0);
}

void AlignToDword(std::vector<BYTE>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

std::vector<BYTE> BuildDialogTemplate(const Template& dialog) {
  std::vector<BYTE> out;
  PutDword(out, kPopup | kCaption | kSysMenu | kModalFrame | kSetFont | kCenter);
  PutDword(out, 0);  // extended style
  PutWord(out, static_cast<WORD>(dialog.controls.size()));
  for (short v : {short{0}, short{0}, dialog.cx, dialog.cy}) PutWord(out, static_cast<WORD>(v));
  PutWord(out, 0);  // no menu
  PutWord(out, 0);  // the default dialog class
  PutText(out, dialog.title);
  PutWord(out, kFontPoints);
  PutText(out, kFontName);
  for (const Control& c : dialog.controls) {
    AlignToDword(out);
    PutDword(out, kChild | kVisible | c.style);
    PutDword(out, 0);
    for (short v : {c.x, c.y, c.cx, c.cy}) PutWord(out, static_cast<WORD>(v));
    PutWord(out, c.id);
    PutWord(out, 0xFFFF);  // the class follows as an atom
    PutWord(out, c.controlClass);
    PutText(out, c.text);
    PutWord(out, 0);  // no creation data
  }
  return out;
}

}  // namespace zel::package::dialog
