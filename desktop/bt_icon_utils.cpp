// The icon id tables and the loads through the resource library.
#include "desktop/bt_icon_utils.h"

#include <cstdint>
#include <iterator>

#include "core/bt_utils.h"
#include "platform/module/icon.h"
#include "platform/module/resource.h"

namespace {

// An id pair "old / new": old below Windows XP.
struct IdPair {
  UINT older;
  UINT newer;
};
constexpr IdPair Same(UINT id) { return {id, id}; }

struct StateIds {
  IdPair ids[3];
};

struct ServiceRow {
  WORD uuids[4];
  StateIds states;  // states 0, 1, 3
};

constexpr ServiceRow kServiceRows[] = {
    {{0x1101}, {{{20526, 20576}, {20533, 20583}, {20545, 20595}}}},
    {{0x1102, 0x1115, 0x1116, 0x1117}, {{{20527, 20577}, {20534, 20584}, {20543, 20593}}}},
    {{0x1103}, {{{20528, 20578}, {20535, 20585}, {20540, 20590}}}},
    {{0x1104}, {{{20529, 20579}, {20536, 20586}, {20546, 20596}}}},
    {{0x1105}, {{{20531, 20581}, {20538, 20588}, {20544, 20594}}}},
    {{0x1106}, {{{20532, 20582}, {20539, 20589}, {20542, 20592}}}},
    {{0x1108, 0x111E}, {{Same(20730), Same(20732), Same(20731)}}},
    {{0x110A, 0x110B}, {{Same(20754), Same(20755), Same(20754)}}},
    {{0x1111}, {{{20530, 20580}, {20537, 20587}, {20541, 20591}}}},
    {{0x1112, 0x111F}, {{Same(20733), Same(20735), Same(20734)}}},
    {{0x111B}, {{Same(20751), Same(20752), Same(20753)}}},
    {{0x1124}, {{{20742, 20745}, {20744, 20747}, {20743, 20746}}}},
    {{0x1126}, {{{20736, 20739}, {20738, 20741}, {20737, 20740}}}},
};
constexpr StateIds kOtherService = {{Same(20547), Same(20548), Same(20549)}};
constexpr UINT kVideoServiceIcon = 20757;

// Device ids for states 0, 1, 2.
constexpr StateIds kComputer04 = {{{20504, 20554}, {20514, 20564}, {20522, 20572}}};
constexpr StateIds kComputer08 = {{{20509, 20559}, {20517, 20567}, {20525, 20575}}};
constexpr StateIds kComputer0C = {{{20501, 20551}, {20511, 20561}, {20519, 20569}}};
constexpr StateIds kComputerPalm = {{{20506, 20556}, {20515, 20565}, {20523, 20573}}};
constexpr StateIds kPhone = {{{20500, 20550}, {20510, 20560}, {20518, 20568}}};
constexpr StateIds kPhoneModem = {{{20502, 20552}, {20512, 20562}, {20520, 20570}}};
constexpr StateIds kAccessPoint = {{{20503, 20553}, {20513, 20563}, {20521, 20571}}};
constexpr StateIds kAudioVideo = {{{20612, 20613}, {20614, 20615}, {20616, 20617}}};
constexpr StateIds kKeyboard = {{{20618, 20619}, {20620, 20621}, {20622, 20623}}};
constexpr StateIds kPointing = {{{20624, 20625}, {20626, 20627}, {20628, 20629}}};
constexpr StateIds kOtherPeripheral = {{{20630, 20631}, {20632, 20633}, {20634, 20635}}};
constexpr StateIds kCamera = {{{20606, 20607}, {20608, 20609}, {20610, 20611}}};
constexpr StateIds kPrinter = {{{20600, 20601}, {20602, 20603}, {20604, 20605}}};
constexpr StateIds kOtherDevice = {{{20508, 20558}, {20516, 20566}, {20524, 20574}}};

constexpr int kFirstNewerPlatform = PLATFORM_WINXP;

int MajorClass(const BYTE* dc) { return dc[1] & 0x1F; }
int MinorByte(const BYTE* dc) { return dc[2] & 0xFC; }

const StateIds& DeviceRow(const BYTE* dc) {
  const int minor = MinorByte(dc);
  switch (MajorClass(dc)) {
    case 1:
      if (minor == 0x04) return kComputer04;
      if (minor == 0x08) return kComputer08;
      if (minor == 0x0C) return kComputer0C;
      if (minor == 0x10 || minor == 0x14) return kComputerPalm;
      return kOtherDevice;
    case 2:
      if (minor == 0x04 || minor == 0x08 || minor == 0x0C) return kPhone;
      if (minor == 0x10) return kPhoneModem;
      return kOtherDevice;
    case 3:
      return kAccessPoint;
    case 4:
      return kAudioVideo;
    case 5:
      if ((minor >> 6) == 1) return kKeyboard;
      if ((minor >> 6) == 2) return kPointing;
      return kOtherPeripheral;
    case 6:
      if (minor == 0x20) return kCamera;
      if (minor == 0x80) return kPrinter;
      return kOtherDevice;
    default:
      return kOtherDevice;
  }
}

// Kind -> (major, minor byte).
constexpr BYTE kKindClasses[][2] = {{2, 0x04}, {1, 0x0C}, {2, 0x10}, {3, 0x00}, {1, 0x04}, {1, 0x14},
                                    {6, 0x80}, {6, 0x20}, {4, 0x04}, {5, 0x40}, {5, 0x80}, {5, 0xC0}};

struct GroupSearch {
  UINT id;
  UINT count = 0;
  bool found = false;
};

// A group named by the number, or by "#" and the number in decimal, ends the search.
BOOL CountGroupsUntil(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* search = reinterpret_cast<GroupSearch*>(param);
  bool match = false;
  if (IS_INTRESOURCE(name)) {
    match = reinterpret_cast<std::uintptr_t>(name) == search->id;
  } else if (name[0] == u'#') {
    UINT value = 0;
    bool digits = name[1] != 0;
    for (LPCWSTR p = name + 1; *p != 0 && digits; ++p) {
      digits = *p >= u'0' && *p <= u'9' && value < 100000000u;
      value = value * 10 + static_cast<UINT>(*p - u'0');
    }
    match = digits && value == search->id;
  }
  if (match) {
    search->found = true;
    return FALSE;
  }
  ++search->count;
  return TRUE;
}

}  // namespace

CBTIconUtils::CBTIconUtils() : m_nPlatformType(CBtUtils::GetPlatformType()) {}

CBTIconUtils::~CBTIconUtils() = default;

UINT CBTIconUtils::GetServiceIconId(WORD wUuid, int nState) const {
  if (wUuid == 0x1303 || wUuid == 0x1304 || wUuid == 0x1305) return kVideoServiceIcon;
  int column;
  if (nState == 0) column = 0;
  else if (nState == 1) column = 1;
  else if (nState == 3) column = 2;
  else return 0;
  const StateIds* row = &kOtherService;
  for (const auto& candidate : kServiceRows)
    for (WORD uuid : candidate.uuids)
      if (uuid != 0 && uuid == wUuid) row = &candidate.states;
  const IdPair& ids = row->ids[column];
  return m_nPlatformType < kFirstNewerPlatform ? ids.older : ids.newer;
}

UINT CBTIconUtils::GetStateIconId(int nState) const {
  switch (nState) {
    case 0: return 20607;
    case 1: return 20609;
    case 3: return 20750;
    default: return 0;
  }
}

UINT CBTIconUtils::GetDeviceIconId(const BYTE* pDevClass, int nState) const {
  if (pDevClass == nullptr || nState < 0 || nState > 2) return 0;
  const IdPair& ids = DeviceRow(pDevClass).ids[nState];
  return m_nPlatformType < kFirstNewerPlatform ? ids.older : ids.newer;
}

UINT CBTIconUtils::GetDeviceClassImageId(const BYTE* pDevClass) const {
  if (pDevClass == nullptr) return 0;
  const int minor = MinorByte(pDevClass);
  switch (MajorClass(pDevClass)) {
    case 1:
      if (minor == 0x04 || minor == 0x08 || minor == 0x0C) return 160;
      if (minor == 0x10 || minor == 0x14) return 166;
      return 0;
    case 2:
      if (minor == 0x04 || minor == 0x08 || minor == 0x0C) return 159;
      if (minor == 0x10) return 154;
      return 0;
    case 3: return 151;
    case 4: return 173;
    case 5:
      if ((minor >> 6) == 1) return 169;
      if (minor >= 0x80 && minor <= 0xBF) return 170;
      return 151;
    case 6:
      if (minor == 0x20) return 158;
      if (minor == 0x80) return 167;
      return 0;
    default: return 0;
  }
}

HMODULE CBTIconUtils::IconModule(HMODULE hResource) {
  if (hResource != nullptr) return hResource;
  if (!m_pRezUtils) m_pRezUtils = std::make_unique<CBtRezUtils>();
  return m_pRezUtils->Loaded() ? m_pRezUtils->GetHandle() : nullptr;
}

HICON CBTIconUtils::LoadById(UINT id, HMODULE hResource) {
  const HMODULE module = IconModule(hResource);
  if (module == nullptr || id == 0) return nullptr;
  return LoadIconW(module, MAKEINTRESOURCEW(id));
}

HICON CBTIconUtils::LoadServiceIcon(WORD wUuid, int nState, HMODULE hResource) {
  return LoadById(GetServiceIconId(wUuid, nState), hResource);
}

HICON CBTIconUtils::LoadStateIcon(int nState, HMODULE hResource) { return LoadById(GetStateIconId(nState), hResource); }

HICON CBTIconUtils::LoadDeviceTypeIcon(int nKind, int nState, HMODULE hResource) {
  BYTE dc[3] = {0, 0, 0};
  if (nKind >= 0 && nKind < static_cast<int>(std::size(kKindClasses))) {
    dc[1] = kKindClasses[nKind][0];
    dc[2] = kKindClasses[nKind][1];
  }
  return LoadDeviceIcon(dc, nState, hResource);
}

HICON CBTIconUtils::LoadDeviceIcon(const BYTE* pDevClass, int nState, HMODULE hResource) {
  return LoadById(GetDeviceIconId(pDevClass, nState), hResource);
}

UINT CBTIconUtils::GetDeviceIconIndex(const BYTE* pDevClass, int nState, HMODULE hResource) {
  const UINT id = GetDeviceIconId(pDevClass, nState);
  const HMODULE module = IconModule(hResource);
  if (module == nullptr) return 0;
  GroupSearch search{id};
  EnumResourceNamesW(module, RT_GROUP_ICON, &CountGroupsUntil, reinterpret_cast<LONG_PTR>(&search));
  return search.found ? search.count : id;
}
