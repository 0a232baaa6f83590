// The shell's own folders: the Control Panel and its devices folder over the world, My
// Computer over the NameSpace key, item details, and the list and string helpers.
#include "platform/shell/shell_namespace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file/task_memory.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_strings.h"
#include "sim/world.h"

namespace {

IShellFolder2* Bind(int csidl) {
  LPITEMIDLIST pidl = nullptr;
  EXPECT_EQ(SHGetFolderLocation(nullptr, csidl, nullptr, 0, &pidl), S_OK);
  IShellFolder* desktop = nullptr;
  SHGetDesktopFolder(&desktop);
  void* folder = nullptr;
  EXPECT_EQ(desktop->BindToObject(pidl, nullptr, IID_IShellFolder2, &folder), S_OK);
  desktop->Release();
  ILFree(pidl);
  return static_cast<IShellFolder2*>(folder);
}

struct Child {
  std::u16string name;
  std::u16string icon;
};

std::vector<Child> Children(IShellFolder2* folder, DWORD flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS) {
  std::vector<Child> children;
  IEnumIDList* items = nullptr;
  if (FAILED(folder->EnumObjects(nullptr, flags, &items))) return children;
  LPITEMIDLIST item = nullptr;
  ULONG fetched = 0;
  while (items->Next(1, &item, &fetched) == S_OK) {
    Child child;
    STRRET name{};
    WCHAR text[MAX_PATH];
    if (SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name)) &&
        SUCCEEDED(StrRetToBufW(&name, item, text, MAX_PATH)))
      child.name = text;
    VARIANT icon;
    if (SUCCEEDED(folder->GetDetailsEx(item, &PKEY_DeviceDisplay_Icon, &icon))) {
      child.icon = icon.bstrVal;
      VariantClear(&icon);
    }
    children.push_back(child);
    ILFree(item);
  }
  items->Release();
  return children;
}

class ShellNamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::LocalRadio radio;
    radio.name = "DESK";
    m_world->SetRadio(radio);
    sim::RemoteDevice phone;
    phone.address = 0x025A11C01001;
    phone.name = "Phone";
    phone.classOfDevice = 0x5A020C;
    phone.paired = true;
    m_world->AddDevice(phone);
    sim::RemoteDevice hidden = phone;
    hidden.address = 0x025A11C01002;
    hidden.display.inDevicesFolder = false;
    m_world->AddDevice(hidden);
    sim::RemoteDevice stranger = phone;
    stranger.address = 0x025A11C01003;
    stranger.paired = false;
    m_world->AddDevice(stranger);
  }
  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

TEST_F(ShellNamespaceTest, TheDevicesFolderListsTheComputerAndThePairedDevices) {
  IShellFolder2* panel = Bind(CSIDL_CONTROLS);
  ASSERT_NE(panel, nullptr);
  const auto categories = Children(panel, SHCONTF_FOLDERS);
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[1].name, u"Devices and Printers");
  IEnumIDList* items = nullptr;
  ASSERT_EQ(panel->EnumObjects(nullptr, SHCONTF_FOLDERS, &items), S_OK);
  LPITEMIDLIST first = nullptr;
  LPITEMIDLIST second = nullptr;
  ULONG fetched = 0;
  ASSERT_EQ(items->Next(1, &first, &fetched), S_OK);
  ASSERT_EQ(items->Next(1, &second, &fetched), S_OK);
  LPITEMIDLIST none = nullptr;
  EXPECT_EQ(items->Next(1, &none, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  items->Release();
  void* bound = nullptr;
  ASSERT_EQ(panel->BindToObject(second, nullptr, IID_IShellFolder2, &bound), S_OK);
  auto* devices = static_cast<IShellFolder2*>(bound);
  const auto entries = Children(devices);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, u"DESK");
  EXPECT_EQ(entries[0].icon, u"C:\\Windows\\System32\\DDORes.dll,-2100");
  EXPECT_EQ(entries[1].name, u"Phone");
  EXPECT_EQ(entries[1].icon, u"C:\\Windows\\System32\\DDORes.dll,-2002");  // major class 2
  // The full list of an entry binds back to its folder.
  LPITEMIDLIST panelList = nullptr;
  SHGetFolderLocation(nullptr, CSIDL_CONTROLS, nullptr, 0, &panelList);
  LPITEMIDLIST folderList = ILCombine(panelList, second);
  IEnumIDList* entryItems = nullptr;
  devices->EnumObjects(nullptr, SHCONTF_FOLDERS, &entryItems);
  LPITEMIDLIST computerEntry = nullptr;
  LPITEMIDLIST phone = nullptr;
  entryItems->Next(1, &computerEntry, &fetched);
  entryItems->Next(1, &phone, &fetched);
  ILFree(computerEntry);
  entryItems->Release();
  LPITEMIDLIST full = ILCombine(folderList, phone);
  EXPECT_EQ(ILGetSize(full), ILGetSize(folderList) + ILGetSize(phone) - 2);
  void* parent = nullptr;
  LPCITEMIDLIST last = nullptr;
  ASSERT_EQ(SHBindToParent(full, IID_IShellFolder2, &parent, &last), S_OK);
  VARIANT id;
  ASSERT_EQ(static_cast<IShellFolder2*>(parent)->GetDetailsEx(last, &PKEY_FunctionInstanceId, &id), S_OK);
  EXPECT_EQ(std::u16string(id.bstrVal).substr(0, 5), u"DDO:{");
  VariantClear(&id);
  const SHCOLUMNID other = {PKEY_FunctionInstanceId.fmtid, 5};
  EXPECT_EQ(static_cast<IShellFolder2*>(parent)->GetDetailsEx(last, &other, &id), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(id.vt, VT_EMPTY);
  static_cast<IShellFolder2*>(parent)->Release();
  for (LPITEMIDLIST l : {first, second, panelList, folderList, phone, full}) ILFree(l);
  devices->Release();
  panel->Release();
}

TEST_F(ShellNamespaceTest, WithoutTheDevicesFolderTheControlPanelHasOnlyItsOtherCategory) {
  m_world->SetFault(zel::shell::kNoDevicesFolderFault, true);
  IShellFolder2* panel = Bind(CSIDL_CONTROLS);
  EXPECT_EQ(Children(panel).size(), 1u);
  panel->Release();
}

TEST_F(ShellNamespaceTest, MyComputerShowsTheNameSpaceClassesByTheirNames) {
  const std::u16string cls = u"{6c0bd0e0-0000-4b1c-a5e1-025a11c01001}";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(zel::shell::kMyComputerNameSpaceKey) + u"\\" + cls).c_str(),
                            0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  const std::u16string name = u"Mira's phone";
  ASSERT_EQ(SHSetValueW(HKEY_CLASSES_ROOT, (u"CLSID\\" + cls).c_str(), nullptr, REG_SZ, name.c_str(),
                        static_cast<DWORD>((name.size() + 1) * 2)),
            ERROR_SUCCESS);
  IShellFolder2* computer = Bind(CSIDL_DRIVES);
  const auto items = Children(computer);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, name);
  computer->Release();
}

TEST(ShellStrings, StrToIntReadsLeadingDecimal) {
  struct Case {
    const char16_t* text;
    int value;
  } cases[] = {{u"120", 120}, {u"-7", -7}, {u"  42x", 42}, {u"x42", 0}, {u"", 0}, {u"+5", 5}, {u"4294967297", 1}};
  for (const auto& c : cases) EXPECT_EQ(StrToIntW(c.text), c.value) << std::u16string(c.text).size();
  EXPECT_EQ(StrToIntW(nullptr), 0);
}

TEST(ShellStrings, StrRetCopiesCutsAndFrees) {
  STRRET s{};
  s.uType = STRRET_WSTR;
  s.pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc(12));
  std::u16string(u"Hello").copy(s.pOleStr, 5);
  s.pOleStr[5] = 0;
  WCHAR out[4] = {u'x', u'x', u'x', u'x'};
  ASSERT_EQ(StrRetToBufW(&s, nullptr, out, 4), S_OK);
  EXPECT_EQ(std::u16string(out), u"Hel");
  EXPECT_EQ(s.pOleStr, nullptr);
  s.uType = STRRET_CSTR;
  std::strcpy(s.cStr, "ansi");
  ASSERT_EQ(StrRetToBufW(&s, nullptr, out, 4), S_OK);
  EXPECT_EQ(std::u16string(out), u"ans");
  s.uType = STRRET_OFFSET;
  EXPECT_EQ(StrRetToBufW(&s, nullptr, out, 4), E_INVALIDARG);
  EXPECT_EQ(StrRetToBufW(&s, nullptr, out, 0), E_INVALIDARG);
}

TEST(ItemIdLists, CombineAndCloneCopyTheItems) {
  LPITEMIDLIST panel = nullptr;
  ASSERT_EQ(SHGetFolderLocation(nullptr, CSIDL_CONTROLS, nullptr, 0, &panel), S_OK);
  LPITEMIDLIST copy = ILClone(panel);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ILGetSize(copy), ILGetSize(panel));
  EXPECT_EQ(std::memcmp(copy, panel, ILGetSize(panel)), 0);
  LPITEMIDLIST twice = ILCombine(panel, copy);
  EXPECT_EQ(ILGetSize(twice), 2 * ILGetSize(panel) - 2);
  EXPECT_EQ(ILCombine(nullptr, nullptr), nullptr);
  EXPECT_EQ(ILGetSize(nullptr), 0u);
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(SHGetFolderLocation(nullptr, CSIDL_DESKTOP, nullptr, 0, &desktop), S_OK);
  EXPECT_EQ(ILGetSize(desktop), 2u);
  LPITEMIDLIST none = reinterpret_cast<LPITEMIDLIST>(1);
  EXPECT_EQ(SHGetFolderLocation(nullptr, 0x7777, nullptr, 0, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  for (LPITEMIDLIST l : {panel, copy, twice, desktop}) ILFree(l);
}

}  // namespace
