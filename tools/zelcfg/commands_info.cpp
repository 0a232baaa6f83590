// "info ADDR": a configuration object for the device is made and initialised against the
// stack server; its identity, installed services and service states are printed, and it is
// uninitialised again.
#include <array>
#include <optional>

#include "config/device_address.h"
#include "orvapiM/zel_config.h"
#include "package/resource_library/resource_library.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "stack/ms_conversions.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

// Turns one device address into two printed tables, identity and services, by way of a ZELConfig
// object. RunInfo parses the address, initialises the object, queries it row by row and
// uninitialises it after the last query. The name tables and small text helpers turn numeric codes
// into words and fall back to the number for values they do not know. RetcodeText and
// ParseBDAddress stand outside the unnamed namespace because other command files use them too.
constexpr std::array<const char*, 41> kRetcodeNames = {"CONFIG_SUCCESS",
                                                       "CONFIG_ERROR_GETTING_DEVICENAME",
                                                       "CONFIG_ERROR_GETTING_COMPUTERNAME",
                                                       "CONFIG_ERROR_GETTING_DEVICE_SERVICES",
                                                       "CONFIG_ERROR_UNAUTHENTICATED_DEVICE",
                                                       "HEADSET_CONFIG_SUCCESS",
                                                       "HEADSET_CONFIG_OUTOFMEMORY",
                                                       "HEADSET_CONFIG_ERRORCONNECTINGTOSERVER",
                                                       "HEADSET_CONFIG_ERRORCONNECTINGTOHEADSET",
                                                       "HEADSET_CONFIG_ERRORDISCONNECTINGFROMHEADSET",
                                                       "HEADSET_CONFIG_ERRORREADINGCONFIG",
                                                       "DIALUP_ERROR_CONNECT",
                                                       "DIALUP_ERROR_CONFIGURING_ENTRY",
                                                       "DIALUP_ERROR_QUERYMODEM",
                                                       "DIALUP_ERROR_DIALING",
                                                       "DIALUP_INIT_FAILED",
                                                       "BACKUP_ERROR_INITIALIZE",
                                                       "BACKUP_ERROR_CONNECT",
                                                       "BACKUP_ERROR_OBJECTGET",
                                                       "BACKUP_ERROR_HFP_DUN_ACTIVE",
                                                       "PARSE_OPEN_FILE_ERROR",
                                                       "PARSE_VCARD_ERROR",
                                                       "PARSE_VCAL_ERROR",
                                                       "SYNC_ERROR_START_SYNC",
                                                       "SAVE_PIM_ERROR",
                                                       "FOLDER_ENUM_FAILED",
                                                       "FTP_SEND_FAILED",
                                                       "AUDIO_SOURCE_ERROR_CONNECTING",
                                                       "AUDIO_SOURCE_ERROR_DISCONNECTING",
                                                       "VDP_ERROR_CONNECTING",
                                                       "VDP_ERROR_DISCONNECTING",
                                                       "PHONE_DIAL_ERROR",
                                                       "RESTORE_ERROR_GENERAL",
                                                       "FEATURE_NOT_SUPPORTED",
                                                       "ERROR_CONNECT_SERVER",
                                                       "ERROR_CREATE_TEMPFILE",
                                                       "SMS_ERROR_CONNECT",
                                                       "LAP_ERROR_CONNECT",
                                                       "LAP_ERROR_DISCONNECT",
                                                       "SMS_NOT_SUPPORTED",
                                                       "SYNC_ERROR_SYNC_BUSY"};

// Indexed by the numeric device type, so the order is fixed: 0 is "unknown", 4 "computer", 13
// "laptop". A new type must be added at its own number.
constexpr std::array<const char*, 16> kDeviceTypeNames = {
    "unknown",  "phone",  "modem",   "PDA",    "computer", "mono headset",   "stereo headset",  "universal headset",
    "keyboard", "mouse",  "printer", "hi-fi audio", "camera", "laptop", "portable audio", "proximity fob"};

std::string DeviceTypeText(ZEL_DEVICE_TYPE type) {
  // The bound check keeps a type beyond the table from reading past its end; 16, the first value
  // without a name, prints as "16".
  return type < kDeviceTypeNames.size() ? kDeviceTypeNames[type] : std::to_string(static_cast<unsigned>(type));
}

// A 16-bit service class on the Bluetooth base UUID.
Guid GuidOfServiceClass(std::uint16_t serviceClass) {
  // The short class fills the first field and the rest is the fixed base: 0x1112 becomes
  // 00001112-0000-1000-8000-00805F9B34FB.
  return Guid{serviceClass, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
}

int RunInfo(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "'info' takes one device address (try 'zelcfg help')");
  BDAddress address = 0;
  if (!ParseBDAddress(context.args[0], &address)) return RefuseDeviceAddress(context, context.args[0]);
  zel::package::RegisterResourceLibrary();
  ZELConfig config(address);
  const ZEL_CONFIG_RETCODE result = config.Initialize();

  TextTable identity;
  identity.AddRow({"DEVICE", context.args[0]});
  identity.AddRow({"NAME", zel::text::Utf16ToUtf8(config.getDeviceName())});
  identity.AddRow({"COMPUTER", zel::text::Utf16ToUtf8(config.getComputerName())});
  identity.AddRow({"INITIALIZE", RetcodeText(result)});
  identity.AddRow({"EXTENDED", zel::text::FormatA("0x%08x", config.m_dwExtendedError)});
  identity.AddRow({"TYPE", DeviceTypeText(config.GetDeviceType())});
  identity.AddRow({"TRUSTED", std::string(YesNo(config.IsDeviceTrusted()))});
  // The audio gateway link's connection statistics carry the device's battery level.
  std::uint32_t battery = 0;
  const ZEL_ITEM_STATE gatewayLink = config.GapGetConnectionStats(GuidOfServiceClass(0x1112), 0x1112, u"", &battery);
  identity.AddRow({"AG LINK", StateText(gatewayLink)});
  identity.AddRow(
      {"BATTERY", gatewayLink == ZEL_ITEM_STATE_CONNECTED ? std::to_string(config.GapGetBatteryLevel()) + "%" : "-"});
  identity.Write(context.out);
  context.out << "\n";

  TextTable services;
  services.AddRow({"SERVICE", "INSTALLED", "STATE"});
  auto row = [&](const char* name, std::optional<bool> installed, std::optional<ZEL_ITEM_STATE> state) {
    services.AddRow({name, installed ? std::string(YesNo(*installed)) : "-", state ? StateText(*state) : "-"});
  };
  row("audio gateway", config.isHeadsetAudioGatewayInstalled(), config.getAGServiceState());
  row("headset", config.isHeadsetInstalled(), config.getHeadsetServiceState());
  row("hands-free", config.isHandsFreeInstalled(), std::nullopt);
  row("audio sink", config.isAudioSinkInstalled(), config.getStereoHeadsetServiceState());
  row("audio source", config.isAudioSourceInstalled(), config.getAudioSourceState());
  row("video source", config.isVDPSourceInstalled(), config.getVDPSourceState());
  row("dial-up", config.isDialupInstalled(), config.getDialupConnectionState());
  row("LAN access (PANU)", config.isPANInstalled(), config.getLAPState());
  row("network access (NAP)", config.isNAPInstalled(), std::nullopt);
  row("message access", config.isMapInstalled(), config.getMapServiceState());
  row("file transfer", config.isFTPInstalled(), std::nullopt);
  row("object push", config.isOPPInstalled(), std::nullopt);
  row("imaging", config.isBIPInstalled(), std::nullopt);
  row("PIM sync", config.isPIMSyncInstalled(), std::nullopt);
  row("SyncML", config.isSyncMLInstalled(), std::nullopt);
  row("ActiveSync", std::nullopt, config.getActiveSyncState());
  services.Write(context.out);
  config.Uninitialize();
  return result == CONFIG_SUCCESS ? kExitOk : kExitFailure;
}

constexpr Command kInfoCommands[] = {
    {"info", "initialise the configuration object for ADDR and show its identity, services and states", RunInfo, true},
};

}  // namespace

std::string StateText(std::uint32_t state) {
  switch (static_cast<ZEL_ITEM_STATE>(state)) {
    case ZEL_ITEM_STATE_DISCONNECTED:
      return "disconnected";
    case ZEL_ITEM_STATE_CONNECTED:
      return "connected";
    case ZEL_ITEM_STATE_CONNECTING:
      return "connecting";
    case ZEL_ITEM_STATE_DISCONNECTING:
      return "disconnecting";
  }
  return std::to_string(static_cast<unsigned>(state));
}

std::string RetcodeText(std::uint32_t code) {
  // The code is the index into kRetcodeNames, so the list must keep its order and have exactly 41
  // entries; a missing one would leave a null pointer for std::string. Code 4 gives
  // "CONFIG_ERROR_UNAUTHENTICATED_DEVICE (4)", and 41 gives "unknown (41)".
  const char* name = code < kRetcodeNames.size() ? kRetcodeNames[code] : "unknown";
  return std::string(name) + " (" + std::to_string(code) + ")";
}

bool ParseBDAddress(const std::string& text, std::uint64_t* address) {
  BYTE bda[BD_ADDR_LEN];
  if (!ParseDeviceBytes(text, bda)) return false;
  BLUETOOTH_ADDRESS windowsAddress;
  BDAToBthAddr(&windowsAddress, bda);
  *address = windowsAddress.ullLong;
  return true;
}

std::span<const Command> InfoCommands() { return kInfoCommands; }

}  // namespace zelcfg
