// "hid ADDR connect|disconnect|status|type TEXT|mouse DX DY [BUTTONS [WHEEL]]|pair-as-hid on|off"
// and "hid keyboard on|off": the computer as keyboard and mouse of a HID host ("hid" and
// "hid ADDR" alone ask whether a HID device is installed: commands_hid_lookup.cpp). Typing and mouse
// movements connect first and then show every report the host received, in hex.
#include <atomic>
#include <optional>

#include "platform/text/format.h"
#include "tools/zelcfg/config_session.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/hid_host_access.h"
#include "tools/zelcfg/key_text.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

constexpr size_t kMaxTypedCharacters = 1024;

// Connects the HID role and waits for the host's answer; false after writing why.
bool ConnectHost(CommandContext& context, ZELConfig& config, std::atomic<bool>& connected) {
  config.SetOnHidDeviceConnectDisconnectCallback(
      [&connected](bool up, const UserData&) { connected = up; }, UserData());
  config.HidInitialize();
  if (!config.ConnectHid()) {
    Fail(context, kExitFailure, zel::text::FormatA("HID connection refused, error 0x%08x", config.m_dwExtendedError));
    return false;
  }
  if (!PumpUntil([&] { return connected.load(); })) {
    Fail(context, kExitFailure, "the host did not answer");
    return false;
  }
  context.out << "hid connected\n";
  return true;
}

// What the host received, after the connection this command made is ended again.
int ShowReports(CommandContext& context, ZELConfig& config) {
  config.HidUninitialize();
  const auto reports = ReceivedHidReports();
  for (const auto& report : reports) context.out << HexBytesText(report.bytes.data(), report.bytes.size()) << "\n";
  context.out << reports.size() << (reports.size() == 1 ? " report" : " reports") << " received\n";
  return kExitOk;
}

std::optional<std::uint8_t> SignedByte(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = negative ? -std::stoi(digits) : std::stoi(digits);
  if (value < -128 || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

int TypeText(CommandContext& context, ZELConfig& config, std::atomic<bool>& connected, const std::string& text) {
  if (text.size() > kMaxTypedCharacters)
    return Fail(context, kExitUsage, "at most " + std::to_string(kMaxTypedCharacters) + " characters can be typed");
  for (char c : text)
    if (!KeyForCharacter(c))
      return Fail(context, kExitUsage, zel::text::FormatA("character 0x%02x cannot be typed", static_cast<unsigned char>(c)));
  if (!ConnectHost(context, config, connected)) return kExitFailure;
  ForgetHidReports();
  for (char c : text) {
    const TypedKey key = *KeyForCharacter(c);
    config.SendChar(key.virtualKey, false, key.shift);
  }
  return ShowReports(context, config);
}

int MoveMouse(CommandContext& context, ZELConfig& config, std::atomic<bool>& connected) {
  const auto& args = context.args;
  std::uint8_t values[4] = {0, 0, 0, 0};  // dx, dy, buttons, wheel
  for (size_t i = 2; i < args.size(); ++i) {
    const auto value = SignedByte(args[i]);
    if (!value) return Fail(context, kExitUsage, "'" + args[i] + "' is not a value from -128 to 255");
    values[i - 2] = *value;
  }
  if (!ConnectHost(context, config, connected)) return kExitFailure;
  ForgetHidReports();
  config.SendMouse(values[2], values[0], values[1], values[3]);
  return ShowReports(context, config);
}

int ShowStatus(CommandContext& context, ZELConfig& config) {
  TextTable table;
  table.AddRow({"HID CONNECTED", std::string(YesNo(config.IsHidServiceConnected(false)))});
  table.AddRow({"HID CONNECTED (ANY DEVICE)", std::string(YesNo(config.IsHidServiceConnected(true)))});
  table.AddRow({"PAIRED AS HID", std::string(YesNo(config.IsPairedAsHid() != 0))});
  table.AddRow({"HID DEVICES ALLOWED", std::string(YesNo(config.IsHidDeviceAllowed()))});
  table.AddRow({"KEYBOARD SIMULATION", RadioSimulatesKeyboard() ? "on" : "off"});
  table.Write(context.out);
  return kExitOk;
}

int SwitchKeyboard(CommandContext& context, const std::string& value) {
  bool on = false;
  if (!ParseOnOff(value, &on)) return Fail(context, kExitUsage, "'hid keyboard' takes on or off");
  if (on && !ZELConfig(0).SetAsKeyboard()) return Fail(context, kExitFailure, "the radio refused to simulate a keyboard");
  if (!on) ZELConfig(0).UnsetKeyboard();
  context.out << "keyboard simulation " << (RadioSimulatesKeyboard() ? "on" : "off") << "\n";
  return kExitOk;
}

int RunHid(CommandContext& context) {
  const auto& args = context.args;
  if (args.empty() || (args.size() == 1 && args[0] != "keyboard")) return RunHidLookup(context);
  if (args.size() == 2 && args[0] == "keyboard") return SwitchKeyboard(context, args[1]);
  const std::string verb = args.size() >= 2 ? args[1] : "";
  const bool fits = (args.size() == 2 && (verb == "connect" || verb == "disconnect" || verb == "status")) ||
                    (args.size() == 3 && (verb == "type" || verb == "pair-as-hid")) ||
                    (args.size() >= 4 && args.size() <= 6 && verb == "mouse");
  if (!fits)
    return Fail(context, kExitUsage,
                "'hid' takes ADDR connect|disconnect|status|type TEXT|mouse DX DY [BUTTONS [WHEEL]]|pair-as-hid on|off, "
                "or keyboard on|off (try 'zelcfg help')");
  bool on = false;
  if (verb == "pair-as-hid" && !ParseOnOff(args[2], &on)) return Fail(context, kExitUsage, "'pair-as-hid' takes on or off");
  // Outlives the object, whose HID callback sets it until the object is gone.
  std::atomic<bool> connected{false};
  int code = kExitOk;
  auto config = OpenConfig(context, args[0], &code);
  if (!config) return code;
  if (verb == "status") return ShowStatus(context, *config);
  if (verb == "type") return TypeText(context, *config, connected, args[2]);
  if (verb == "mouse") return MoveMouse(context, *config, connected);
  if (verb == "pair-as-hid") {
    if (!(on ? config->SetPairAsHid() : config->UnsetPairAsHid()))
      return Fail(context, kExitFailure, zel::text::FormatA("not saved, error 0x%08x", config->m_dwExtendedError));
    context.out << "paired as HID " << (on ? "on" : "off") << "\n";
    return kExitOk;
  }
  if (verb == "connect") return ConnectHost(context, *config, connected) ? kExitOk : kExitFailure;
  // disconnect: a link of this device is ended by the object that made it
  if (config->IsHidServiceConnected(false))
    return Fail(context, kExitFailure, "the HID connection belongs to another program");
  context.out << "hid not connected\n";
  return kExitOk;
}

constexpr Command kHidCommands[] = {
    {"hid",
     "[ADDR]: whether a HID device (that one) is installed; ADDR connect|disconnect|status|type TEXT|"
     "mouse DX DY [BUTTONS [WHEEL]]|pair-as-hid on|off: the computer as keyboard and mouse of ADDR; "
     "keyboard on|off switches the radio's keyboard simulation",
     RunHid, true},
};

}  // namespace

std::span<const Command> HidCommands() { return kHidCommands; }

}  // namespace zelcfg
