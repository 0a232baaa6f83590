// The file-conflict prompt: button texts from the resource strings (English defaults), the
// task dialog with command links, and its answer as a REPLACE_PROMPT_* result.
#include "ftp/replace_prompt.h"

#include <atomic>

#include "core/res_string.h"
#include "core/trace.h"
#include "ftp/folder_item.h"
#include "ftp/obex_time.h"
#include "ftp/size_text.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/kernel/clock.h"
#include "platform/text/format.h"

namespace {

// Turns a file conflict into one task dialog and one result code. The Describe functions reduce a
// remote item or a local path to short display texts, ButtonText joins those with the resource
// strings, and ShowReplacePrompt fills the dialog configuration, runs the dialog and maps the
// pressed button to a result. An empty text stands for a part that is left out: a size line, a
// date line or the keep-both button. The only shared state is the atomic dialog pointer, which is
// read once per prompt.
constexpr size_t kButtonPathMax = 75;
constexpr size_t kRemoteCut = 72;
constexpr size_t kLocalCut = 71;

std::atomic<PFN_REPLACE_PROMPT_DIALOG> g_pfnDialog{nullptr};

// Over kButtonPathMax characters: the first nKeep and "..." (never half a surrogate pair).
WString CutForButton(WString text, size_t nKeep) {
  // The limit decides whether to cut, nKeep how much stays: 75 characters pass whole, while 76
  // with nKeep 72 become 72 + 3 = 75.
  if (text.size() <= kButtonPathMax) return text;
  // If the last kept unit is the first half of a pair, it goes too: nKeep 72 becomes 71, and the
  // text ends at 74 characters.
  if (nKeep > 0 && text[nKeep - 1] >= 0xD800 && text[nKeep - 1] <= 0xDBFF) --nKeep;
  text.resize(nKeep);
  return text + u"...";
}

// The template with its first "%s" replaced by the value (a resource text is never used as a
// format, so a stray directive in it cannot read arguments that are not there).
WString FillText(const WString& pattern, const WString& value) {
  // The search runs on the pattern alone, so a "%s" inside a file name is left as it is. A pattern
  // without "%s" comes back unchanged and does not show the value.
  const size_t nAt = pattern.find(u"%s");
  if (nAt == WString::npos) return pattern;
  return pattern.substr(0, nAt) + value + pattern.substr(nAt + 2);
}

// The default size and date lines begin with a newline, so each one lands on its own line below
// the path.
WString ButtonText(UINT nId, LPCWSTR pszDefault, const ReplacePromptFile& file) {
  WString text = FillText(LoadResourceString(nId, pszDefault), file.path);
  if (!file.sizeText.empty()) text += FillText(LoadResourceString(IDS_REPLACE_SIZE_LINE, u"\n Size: %s"), file.sizeText);
  if (!file.modified.empty())
    text += FillText(LoadResourceString(IDS_REPLACE_DATE_LINE, u"\n Data modified: %s"), file.modified);
  return text;
}

}  // namespace

ReplacePromptFile DescribeRemoteFile(CFolderItem* pItem) {
  ReplacePromptFile file;
  if (!pItem) return file;
  WString path = pItem->GetFullPath();
  // The separator goes before the cut, so it does not count towards the 75 characters.
  if (!path.empty() && path.back() == u'\\') path.pop_back();
  file.path = CutForButton(path, kRemoteCut);
  pItem->GetSizeText(file.sizeText, FALSE);
  file.modified = FormatDisplayTime(pItem->GetModified());
  // An empty text also means a modified time that could not be parsed, so the created time stands
  // in for that case as well.
  if (file.modified.empty()) file.modified = FormatDisplayTime(pItem->GetCreated());
  return file;
}

ReplacePromptFile DescribeLocalFile(const WString& path) {
  ReplacePromptFile file;
  file.path = CutForButton(path, kLocalCut);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // When the attributes cannot be read, the path alone is returned and the button has no size or
  // date line.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return file;
  file.sizeText = FormatSizeText(data.nFileSizeLow, FALSE);
  SYSTEMTIME st{};
  if (FileTimeToSystemTime(&data.ftLastWriteTime, &st)) {
    // The last-write time is UTC: the "Z" makes the display time convert it once.
    const WString obex = zel::text::FormatW(u"%4d%2d%2d%s%2d%2d%2dZ", st.wYear, st.wMonth, st.wDay, u"T", st.wHour,
                                            st.wMinute, st.wSecond);
    file.modified = FormatDisplayTime(obex);
  }
  return file;
}

DWORD ShowReplacePrompt(const ReplacePromptRequest& request) {
  const bool fMove = request.fMove;
  const WString replaceText =
      ButtonText(fMove ? IDS_REPLACE_MOVE : IDS_REPLACE_COPY,
                 fMove ? u"Move and Replace\nReplace the file in the destination folder with the file you are moving:\n\n %s"
                       : u"Copy and Replace\nReplace the file in the destination folder with the file you are copying:\n\n %s",
                 request.destination);
  const WString skipText =
      ButtonText(fMove ? IDS_REPLACE_DONT_MOVE : IDS_REPLACE_DONT_COPY,
                 fMove ? u"Don't move\nNo files will be changed. Leave this file in the destination folder:\n\n %s"
                       : u"Don't copy\nNo files will be changed. Leave this file in the destination folder:\n\n %s",
                 request.source);
  // Stays empty without a new name; the button count below depends on that.
  WString keepText;
  if (!request.newName.empty()) {
    keepText = LoadResourceString(fMove ? IDS_REPLACE_KEEP_BOTH_MOVE : IDS_REPLACE_KEEP_BOTH_COPY,
                                  fMove ? u"Move, but keep both files\nThe file you are moving will be renamed"
                                        : u"Copy, but keep both files\nThe file you are copying will be renamed");
    // Only the label is shortened; the name in the request keeps its full length.
    keepText += u" \"" + CutForButton(request.newName, kLocalCut) + u"\"";
  }
  const WString title = LoadResourceString(fMove ? IDS_REPLACE_TITLE_MOVE : IDS_REPLACE_TITLE_COPY,
                                           fMove ? u"Move File" : u"Copy File");
  const WString content = LoadResourceString(IDS_REPLACE_CONTENT, u"Click the file you want to keep");
  const WString instruction =
      LoadResourceString(IDS_REPLACE_INSTRUCTION, u"There is already a file with the same name in this location.");
  const WString forAll = LoadResourceString(IDS_REPLACE_FOR_ALL, u"&Do this for next conflicts");

  // The entries point into the strings above, which therefore must stay alive and unchanged until
  // the dialog returns.
  TASKDIALOG_BUTTON buttons[3] = {{REPLACE_BUTTON_REPLACE, replaceText.c_str()},
                                  {REPLACE_BUTTON_SKIP, skipText.c_str()},
                                  {REPLACE_BUTTON_KEEP_BOTH, keepText.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = request.hwndParent;
  // With command links, the text up to the first newline is the heading and the rest is the
  // smaller note. Allowing cancellation lets Esc and the close box answer IDCANCEL, like the
  // Cancel button.
  config.dwFlags = TDF_USE_COMMAND_LINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainInstruction = instruction.c_str();
  config.pszContent = content.c_str();
  // Keep-both must stay last in the array, since a count of 2 hides it by stopping before it.
  config.cButtons = keepText.empty() ? 2 : 3;
  config.pButtons = buttons;
  // A null text shows no check box, and fForAll then keeps its FALSE.
  config.pszVerificationText = request.dwFileCount != 1 ? forAll.c_str() : nullptr;

  int nButton = 0;
  BOOL fForAll = FALSE;
  // Loaded once, so the null test and the call see the same pointer even if another thread swaps
  // it in between.
  PFN_REPLACE_PROMPT_DIALOG pfnDialog = g_pfnDialog.load();
  const HRESULT hr = (pfnDialog ? pfnDialog : &TaskDialogIndirect)(&config, &nButton, nullptr, &fForAll);
  // This value also remains when the dialog succeeds but reports a button that the switch does not
  // know.
  DWORD dwResult = REPLACE_PROMPT_FAILED;
  if (FAILED(hr)) {
    ZelTrace("TaskDialogIndirect is failed hr = %x", static_cast<unsigned>(hr));
  } else {
    // Joined by OR as a separate bit: replace with the box ticked gives 1 | 0x80 = 0x81.
    const DWORD dwForAll = fForAll ? REPLACE_PROMPT_FOR_ALL : 0;
    switch (nButton) {
      case REPLACE_BUTTON_REPLACE: dwResult = REPLACE_PROMPT_REPLACE | dwForAll; break;
      case REPLACE_BUTTON_SKIP: dwResult = REPLACE_PROMPT_SKIP | dwForAll; break;
      case REPLACE_BUTTON_KEEP_BOTH: dwResult = REPLACE_PROMPT_KEEP_BOTH | dwForAll; break;
      // A ticked box is dropped here, so cancel is exactly 8.
      case IDCANCEL: dwResult = REPLACE_PROMPT_CANCEL; break;
      default: break;
    }
  }
  ZelTrace("ShowReplaceDlg result code 0x%x", static_cast<unsigned>(dwResult));
  return dwResult;
}

PFN_REPLACE_PROMPT_DIALOG SetReplacePromptDialog(PFN_REPLACE_PROMPT_DIALOG pfnDialog) {
  return g_pfnDialog.exchange(pfnDialog);
}
