// The per-type command table and the context menu object over it.
#include "platform/shell/context_menu.h"

#include <map>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/com/ref_counted.h"
#include "platform/shell/popup_menu.h"
#include "platform/shell/shell_actions.h"
#include "platform/text/case_fold.h"

namespace zel::shell {
namespace {

// Decides which commands an item's context menu offers and records the one invoked. A locked table
// maps upcased extensions to verb lists, with one entry for folders and one as the fallback.
// ItemContextMenu copies its list when created, QueryContextMenu numbers the commands from the
// caller's first id, and InvokeCommand and GetCommandString find them again by that offset.
// Entries with an empty verb are separators and take no number.
constexpr char16_t kFolderType[] = u"\\";

const ContextMenuVerb kSeparator{"", u""};
const ContextMenuVerb kOpen{"open", u"&Open"};
const ContextMenuVerb kPrint{"print", u"&Print"};
const ContextMenuVerb kExplore{"explore", u"&Explore"};
const ContextMenuVerb kProperties{"properties", u"P&roperties"};

using VerbTable = std::map<std::u16string, std::vector<ContextMenuVerb>>;

VerbTable BuiltInTable() {
  VerbTable table;
  for (const char16_t* printable : {u".TXT", u".RTF", u".DOC", u".DOCX", u".PDF", u".HTM", u".HTML", u".XLS", u".XLSX",
                                    u".JPG", u".JPEG", u".PNG", u".BMP", u".GIF", u".TIF", u".TIFF"})
    table[printable] = {kOpen, kPrint, kSeparator, kProperties};
  table[u""] = {kOpen, kSeparator, kProperties};
  table[kFolderType] = {kOpen, kExplore, kSeparator, kProperties};
  return table;
}

struct Verbs {
  std::mutex lock;
  VerbTable table = BuiltInTable();
};

Verbs& TheVerbs() {
  static Verbs verbs;
  return verbs;
}

// Only a dot after the last slash counts: C:\docs.v1\notes has no extension, and a.tar.gz gives
// .GZ. File types begin with a dot, so none can equal the folder type.
std::u16string TypeOf(std::u16string_view path, bool isFolder) {
  if (isFolder) return kFolderType;
  const size_t slash = path.find_last_of(u"\\/");
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return u"";
  return text::Upcase(path.substr(dot));
}

// Returns a copy made under the lock, so later changes to the table do not reach menus that
// already exist.
std::vector<ContextMenuVerb> VerbsFor(std::u16string_view path, bool isFolder) {
  std::lock_guard<std::mutex> hold(TheVerbs().lock);
  auto& table = TheVerbs().table;
  auto it = table.find(TypeOf(path, isFolder));
  if (it == table.end()) it = table.find(u"");
  return it != table.end() ? it->second : std::vector<ContextMenuVerb>{};
}

// Widens char by char without a code page, which suits ASCII text.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) { return text::EqualsNoCase(Widen(a), Widen(b)); }

class ItemContextMenu final : public zel::com::RefCounted<ItemContextMenu, IContextMenu> {
 public:
  // VerbsFor reads m_path because path has been moved from by then; this relies on m_path being
  // declared before m_verbs.
  ItemContextMenu(std::u16string path, bool isFolder) : m_path(std::move(path)), m_verbs(VerbsFor(m_path, isFolder)) {
    for (size_t i = 0; i < m_verbs.size(); ++i)
      if (!m_verbs[i].verb.empty()) m_commands.push_back(i);
  }

  HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) override {
    UINT position = indexMenu;
    UINT offset = 0;
    UINT used = 0;
    for (const ContextMenuVerb& verb : m_verbs) {
      // With CMF_DEFAULTONLY the loop ends after the first command.
      if ((flags & CMF_DEFAULTONLY) != 0 && offset > 0) break;
      if (verb.verb.empty()) {
        if ((flags & CMF_DEFAULTONLY) == 0 && InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr))
          ++position;
        continue;
      }
      const UINT id = idCmdFirst + offset;
      // The first test catches an id that wrapped around in the addition.
      if (id >= idCmdFirst && id <= idCmdLast) {
        if (!InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, id, verb.text.c_str())) return E_FAIL;
        ++position;
        used = offset + 1;
      }
      // Advances even when the id was out of range, so offsets keep matching m_commands.
      ++offset;
    }
    // The code part is the highest offset inserted plus one. Three commands from idCmdFirst 100
    // take 100 to 102 and return 3; with idCmdLast 101 the result is 2.
    return MAKE_HRESULT(0, 0, used);
  }

  HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    if (info == nullptr || info->cbSize < sizeof(CMINVOKECOMMANDINFO) || info->lpVerb == nullptr) return E_INVALIDARG;
    const ContextMenuVerb* chosen = nullptr;
    // lpVerb is either a small integer, the command offset, or a pointer to a verb name, so this
    // must be settled before it is read as text.
    if (IS_INTRESOURCE(info->lpVerb)) {
      chosen = Command(reinterpret_cast<ULONG_PTR>(info->lpVerb));
    } else {
      for (size_t index : m_commands)
        if (EqualsNoCaseAscii(m_verbs[index].verb, info->lpVerb)) chosen = &m_verbs[index];
    }
    if (chosen == nullptr) return E_INVALIDARG;
    // Invoking runs nothing here; the verb, path, parameters and window are recorded as a shell
    // action.
    RecordShellAction({ShellActionSource::ContextMenu, Widen(chosen->verb), m_path,
                       info->lpParameters != nullptr ? Widen(info->lpParameters) : std::u16string(), info->hwnd});
    return S_OK;
  }

  HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT*, LPSTR name, UINT cchMax) override {
    const ContextMenuVerb* command = Command(idCmd);
    // Answered before the buffer is looked at, so validation works with a null name.
    if (type == GCS_VALIDATEA || type == GCS_VALIDATEW) return command != nullptr ? S_OK : S_FALSE;
    if (command == nullptr || name == nullptr || (type != GCS_VERBA && type != GCS_VERBW)) return E_INVALIDARG;
    const std::string& verb = command->verb;
    // cchMax is in characters and must leave room for the NUL: "open" needs 5.
    if (verb.size() + 1 > cchMax) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    if ((type & GCS_UNICODE) != 0) {
      // For the Unicode request the narrow pointer is really the caller's wide buffer.
      auto* wide = reinterpret_cast<LPWSTR>(name);
      for (size_t i = 0; i < verb.size(); ++i) wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(verb[i]));
      wide[verb.size()] = 0;
    } else {
      verb.copy(name, verb.size());
      name[verb.size()] = 0;
    }
    return S_OK;
  }

 private:
  friend class zel::com::RefCounted<ItemContextMenu, IContextMenu>;  // the last release deletes it
  ~ItemContextMenu() = default;

  // Null for an offset past the last command. The pointer leads into m_verbs, which is not changed
  // after construction.
  const ContextMenuVerb* Command(ULONG_PTR offset) const {
    return offset < m_commands.size() ? &m_verbs[m_commands[offset]] : nullptr;
  }

  std::u16string m_path;
  std::vector<ContextMenuVerb> m_verbs;
  std::vector<size_t> m_commands;  // positions of the non-separator verbs, by command offset
};

}  // namespace

void SetContextMenuVerbs(std::u16string_view extension, std::vector<ContextMenuVerb> verbs) {
  std::lock_guard<std::mutex> hold(TheVerbs().lock);
  // Replaces the whole list for the type. The key is upcased as in TypeOf, so the extension needs
  // its leading dot to be found.
  TheVerbs().table[text::Upcase(extension)] = std::move(verbs);
}

void ResetContextMenuVerbs() {
  std::lock_guard<std::mutex> hold(TheVerbs().lock);
  TheVerbs().table = BuiltInTable();
}

IContextMenu* CreateItemContextMenu(std::u16string path, bool isFolder) {
  return new ItemContextMenu(std::move(path), isFolder);
}

}  // namespace zel::shell
