// "sdp ADDR [--driver]": asks the device for its service records through the stack's discovery
// (or, with --driver, through the stack driver's search) and prints one row per record:
// handle, service classes, protocol and channel, profile, service name.
#include <cstdio>
#include <string>
#include <vector>

#include "stack/sdp_database.h"
#include "stack/sdp_discovery.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/driver_sdp_search.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {
// Room for the records of any device the world can hold at the command line's scale.
constexpr UINT32 kDatabaseBytes = 256 * 1024;

// Holds the outcome of the last discovery, because KeepStatus is passed as a plain function and
// has nowhere else to put it. RunSdp resets it before each discovery and reads it right after the
// call, so the two must stay in that order.
UINT16 g_status = SDP_STATUS_FAILED;
void KeepStatus(UINT16 status) { g_status = status; }

// The digit count is a minimum width padded with zeros, so Hex(0x19, 4) gives "0x0019" and a wider
// value is not cut. The buffer has room for "0x", the eight digits of a full UINT32 and the
// terminator.
std::string Hex(UINT32 value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

// Type and length are packed together in attr_len_type. The value is a union, so the readers below
// check these before they choose a member.
UINT8 TypeOf(const tSDP_DISC_ATTR* a) { return SDP_DISC_ATTR_TYPE(a->attr_len_type); }
UINT16 LengthOf(const tSDP_DISC_ATTR* a) { return SDP_DISC_ATTR_LEN(a->attr_len_type); }

// The stored length picks the form: four or eight hex digits for the short UUIDs, and the dashed
// form for the rest.
std::string UuidText(const tSDP_DISC_ATTR* a) {
  switch (LengthOf(a)) {
    case LEN_UUID_16: return Hex(a->attr_value.u16, 4);
    case LEN_UUID_32: return Hex(a->attr_value.u32, 8);
    default: {
      const UINT8* b = sdp_attr_value_bytes(a);
      std::string text;
      for (int i = 0; i < LEN_UUID_128; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 digit groups. The bytes are
        // printed in stored order, and substr(2) drops the "0x" that Hex puts on each one.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += Hex(b[i], 2).substr(2);
      }
      return text;
    }
  }
}

// The children of a sequence attribute, or none.
std::vector<const tSDP_DISC_ATTR*> Children(const tSDP_DISC_ATTR* a) {
  std::vector<const tSDP_DISC_ATTR*> out;
  // Accepting null lets callers pass the result of SDP_FindAttributeInRec straight in; a missing
  // attribute then simply yields no children. The returned pointers lead into the discovery
  // database and are valid only as long as it is.
  if (a == nullptr || TypeOf(a) != SDP_TYPE_SEQUENCE) return out;
  for (const tSDP_DISC_ATTR* c = a->attr_value.p_sub_attr; c != nullptr; c = c->p_next_attr) out.push_back(c);
  return out;
}

std::string HandleText(const tSDP_DISC_REC* r) {
  const tSDP_DISC_ATTR* a = SDP_FindAttributeInRec(r, SDP_ATTR_RECORD_HANDLE);
  // The length is checked as well as the type because the value is read through the 32-bit member.
  if (a == nullptr || TypeOf(a) != SDP_TYPE_UINT || LengthOf(a) != 4) return "-";
  return Hex(a->attr_value.u32, 8);
}

std::string ClassText(const tSDP_DISC_REC* r) {
  std::string text;
  for (const tSDP_DISC_ATTR* c : Children(SDP_FindAttributeInRec(r, SDP_ATTR_SERVICE_CLASS_LIST))) {
    // Elements that are not UUIDs are skipped, so one odd entry does not hide the classes beside
    // it.
    if (TypeOf(c) != SDP_TYPE_UUID) continue;
    if (!text.empty()) text += ' ';
    text += UuidText(c);
  }
  return text.empty() ? "-" : text;
}

std::string ProtocolText(const tSDP_DISC_REC* r) {
  const tSDP_DISC_ATTR* list = SDP_FindAttributeInRec(r, SDP_ATTR_PROTOCOL_LIST);
  tSDP_PROTOCOL_ELEM elem{};
  // RFCOMM runs over L2CAP, so such a record usually lists both. Asking for RFCOMM first shows the
  // channel, the more specific of the two; with the order swapped, these rows would show L2CAP
  // instead.
  if (SDP_FindProtocolInList(list, SDP_PROTOCOL_RFCOMM, &elem) && elem.num_params > 0) {
    return "RFCOMM " + std::to_string(elem.params[0]);
  }
  if (SDP_FindProtocolInList(list, SDP_PROTOCOL_L2CAP, &elem) && elem.num_params > 0) {
    // The L2CAP parameter is printed in hexadecimal and the RFCOMM channel in decimal, for example
    // "L2CAP 0x0019" against "RFCOMM 3".
    return "L2CAP " + Hex(elem.params[0], 4);
  }
  return "-";
}

// The first profile of the profile descriptor list with its version, "0x110d 1.3".
std::string ProfileText(const tSDP_DISC_REC* r) {
  for (const tSDP_DISC_ATTR* profile : Children(SDP_FindAttributeInRec(r, SDP_ATTR_PROFILE_LIST))) {
    const std::vector<const tSDP_DISC_ATTR*> parts = Children(profile);
    // A descriptor must start with a 16-bit UUID to be shown. Others are passed over and the
    // search goes on, so the row shows the first usable profile.
    if (parts.empty() || TypeOf(parts[0]) != SDP_TYPE_UUID || LengthOf(parts[0]) != LEN_UUID_16) continue;
    UINT16 version = 0;
    if (!SDP_GetProfileVersionInRec(r, parts[0]->attr_value.u16, &version)) continue;
    // The high byte is the major version and the low byte the minor one: 0x0103 prints as "1.3".
    return Hex(parts[0]->attr_value.u16, 4) + " " + std::to_string(version >> 8) + "." +
           std::to_string(version & 0xFF);
  }
  return "-";
}

std::string NameText(const tSDP_DISC_REC* r) {
  const tSDP_DISC_ATTR* a = SDP_FindAttributeInRec(r, SDP_ATTR_SERVICE_NAME);
  if (a == nullptr || TypeOf(a) != SDP_TYPE_TEXT || LengthOf(a) == 0) return "-";
  // The text is taken by its stored length, since an SDP string carries no terminator.
  return std::string(reinterpret_cast<const char*>(sdp_attr_value_bytes(a)), LengthOf(a));
}

// Through the driver: 0 when the records are in the database, else the exit code after the message.
int SearchThroughTheDriver(CommandContext& context, const std::string& text, const BD_ADDR bda,
                           tSDP_DISCOVERY_DB* p_db) {
  const DriverSearchResult result = SearchThroughDriver(bda, p_db);
  if (!result.opened) {
    return Fail(context, kExitFailure,
                "the stack driver cannot be opened (error " + std::to_string(result.openError) + ")");
  }
  constexpr UINT16 kPartialRecords = 0xFFF4;  // records read as for a complete search
  if (result.status == SDP_STATUS_OK || result.status == kPartialRecords) return kExitOk;
  if (result.status == SDP_STATUS_NO_RECORD) return Fail(context, kExitFailure, "no service records from " + text);
  return Fail(context, kExitFailure,
              "service search of " + text + " through the driver failed (status " + Hex(result.status, 4) + ")");
}

int RunSdp(CommandContext& context) {
  const bool driver = context.args.size() == 2 && context.args[1] == "--driver";
  if (context.args.size() != 1 && !driver) {
    return Fail(context, kExitUsage, "usage: zelcfg sdp ADDR [--driver] (like 02:5a:11:c0:10:01)");
  }
  const std::string& text = context.args[0];
  BD_ADDR bda;
  if (!ParseDeviceBytes(text, bda)) return RefuseDeviceAddress(context, text);
  std::vector<BYTE> block(kDatabaseBytes);
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  SDP_InitDiscoveryDb(p_db, kDatabaseBytes, 0, nullptr, 0, nullptr);
  if (driver) {
    if (const int code = SearchThroughTheDriver(context, text, bda, p_db); code != kExitOk) return code;
  } else {
    g_status = SDP_STATUS_FAILED;
    MsServiceDiscovery(bda, p_db, KeepStatus, FALSE);
    if (g_status == SDP_STATUS_FAILED) return Fail(context, kExitFailure, "service discovery of " + text + " failed");
    if (g_status == SDP_STATUS_NO_RECORD) return Fail(context, kExitFailure, "no service records from " + text);
  }

  TextTable table;
  table.AddRow({"RECORD", "HANDLE", "CLASS", "PROTOCOL", "PROFILE", "NAME"});
  int index = 0;
  for (const tSDP_DISC_REC* r = p_db->p_first_rec; r != nullptr; r = r->p_next_rec) {
    table.AddRow({std::to_string(++index), HandleText(r), ClassText(r), ProtocolText(r), ProfileText(r), NameText(r)});
  }
  table.Write(context.out);
  return kExitOk;
}

constexpr Command kSdpCommands[] = {
    {"sdp", "ask a device for its service records: ADDR [--driver]", RunSdp, true},
};
}  // namespace

std::span<const Command> SdpCommands() { return kSdpCommands; }

}  // namespace zelcfg
