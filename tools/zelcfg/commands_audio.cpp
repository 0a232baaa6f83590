// "audio ADDR": the device's audio states and settings; "audio ADDR connect|disconnect ROLE":
// the request's result, then each state change as it arrives; "audio ADDR set NAME VALUE":
// one setting stored.
#include <array>
#include <optional>

#include "platform/text/format.h"
#include "tools/zelcfg/config_session.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

// Shows and changes a device's audio side through one ZELConfig object. RunAudio sorts the
// arguments into three shapes, opens the configuration and hands it to ShowAudio, ChangeLink or
// ChangeSetting, whose return value becomes the exit code. Link changes go through a table that
// ties a role's name to its connect, disconnect and state methods, so ChangeLink needs no branch
// per role. After a request it keeps pumping and prints each state it sees until the link settles
// or the wait runs out.
struct Role {
  const char* name;
  ZEL_CONFIG_RETCODE (ZELConfig::*connect)();
  ZEL_CONFIG_RETCODE (ZELConfig::*disconnect)();
  ZEL_ITEM_STATE (ZELConfig::*state)() const;
};

// A new role also has to be added to the error text in ChangeLink and to the command's summary,
// which spell the names out by hand.
constexpr Role kRoles[] = {
    {"headset", &ZELConfig::ConnectMonoHeadset, &ZELConfig::DisconnectMonoHeadset, &ZELConfig::getHeadsetServiceState},
    {"stereo", &ZELConfig::ConnectStereoHeadset, &ZELConfig::DisconnectStereoHeadset,
     &ZELConfig::getStereoHeadsetServiceState},
    {"source", &ZELConfig::ConnectAudioSource, &ZELConfig::DisconnectAudioSource, &ZELConfig::getAudioSourceState},
    {"video", &ZELConfig::ConnectVDPSource, &ZELConfig::DisconnectVDPSource, &ZELConfig::getVDPSourceState},
    {"speakerphone", &ZELConfig::StartComputerSpeakerPhone, &ZELConfig::StopComputerSpeakerPhone,
     &ZELConfig::getAGServiceState},
};

// The position is the ZEL_HEADSET_CONTACT_ACCESS value: ShowAudio indexes with it and
// ChangeSetting casts the index back, so "authorize" is 2 both ways. Reordering the names would
// change what gets stored.
constexpr std::array<const char*, 3> kContactAccessNames = {"none", "access", "authorize"};

// Only exactly 1 counts as on; 0 and any other number print as off.
std::string OnOff(std::uint32_t value) { return value == 1 ? "on" : "off"; }

// Returns kExitOk even when the INITIALIZE row shows an error: the result code is part of the
// report here.
int ShowAudio(CommandContext& context, ZELConfig& config) {
  TextTable table;
  table.AddRow({"INITIALIZE", RetcodeText(config.m_dwLastError)});
  table.AddRow({"AG", StateText(config.getAGServiceState())});
  table.AddRow({"HEADSET", StateText(config.getHeadsetServiceState())});
  table.AddRow({"STEREO HEADSET", StateText(config.getStereoHeadsetServiceState())});
  table.AddRow({"AUDIO SOURCE", StateText(config.getAudioSourceState())});
  table.AddRow({"VIDEO SOURCE", StateText(config.getVDPSourceState())});
  table.AddRow({"AV+HF CONNECTED (ANY DEVICE)", std::string(YesNo(config.IsAVorHFConnected()))});
  table.AddRow({"STEREO CONNECTED (ANY DEVICE)", std::string(YesNo(config.IsStereoConnected()))});
  const ZEL_HEADSET_CONTACT_ACCESS access = config.GetContactAccess();
  // A value beyond the three known names prints "?" instead of reading past the array.
  table.AddRow({"CONTACT ACCESS", access < kContactAccessNames.size() ? kContactAccessNames[access] : "?"});
  table.AddRow({"DEFAULT APPLICATION", std::to_string(config.GetDefaultSkypeApplication())});
  table.AddRow({"AUDIO NOTIFICATION", OnOff(config.GetAudioNotification())});
  table.AddRow({"VISUAL NOTIFICATION", OnOff(config.GetVisualNotification())});
  // The record's own values; a device without one has none to show.
  const bool record = config.m_dwLastError != HEADSET_CONFIG_ERRORREADINGCONFIG;
  table.AddRow({"ALLOW HF CALLS", record ? std::string(YesNo(config.GetAllowHFCalls())) : "-"});
  table.AddRow({"NEED SCO", record ? std::to_string(config.GetNeedSCO()) : "-"});
  table.AddRow({"VOICE RECOGNITION", record ? (config.IsVRSkypeIntegrationEnabled() ? "on" : "off") : "-"});
  table.Write(context.out);
  return kExitOk;
}

// Sends the request, then follows the role's state. The exit code reflects the request's own
// result, not the state reached, so running out of time alone does not make the command fail.
int ChangeLink(CommandContext& context, ZELConfig& config, bool connect, const std::string& roleName) {
  const Role* role = nullptr;
  for (const Role& r : kRoles)
    if (roleName == r.name) role = &r;
  if (role == nullptr)
    return Fail(context, kExitUsage, "'" + roleName + "' is not a role (headset, stereo, source, video, speakerphone)");
  const ZEL_CONFIG_RETCODE result = (config.*(connect ? role->connect : role->disconnect))();
  context.out << RetcodeText(result) << zel::text::FormatA(", extended 0x%08x", config.m_dwExtendedError) << "\n";
  // This first reading is the baseline: later readings print only when they differ from it. Each
  // line is flushed so that a reader on a pipe sees the change when it happens.
  ZEL_ITEM_STATE shown = (config.*role->state)();
  context.out << role->name << " " << StateText(shown) << "\n" << std::flush;
  // A change is printed before the test for the end, so the final state is shown too. Going from
  // connecting to connected prints "connected" and stops; ending in disconnected settles the wait
  // just as well.
  const bool settled = PumpUntil([&] {
    const ZEL_ITEM_STATE now = (config.*role->state)();
    if (now != shown) {
      shown = now;
      context.out << role->name << " " << StateText(now) << "\n" << std::flush;
    }
    return now == ZEL_ITEM_STATE_CONNECTED || now == ZEL_ITEM_STATE_DISCONNECTED;
  });
  if (!settled) context.out << "no further change within " << kAnswerWaitMs / 1000 << " s\n";
  // Either of the two success codes may mark an accepted request, so both map to kExitOk.
  return result == CONFIG_SUCCESS || result == HEADSET_CONFIG_SUCCESS ? kExitOk : kExitFailure;
}

// Nine digits is the limit because 999999999 always fits 32 bits, while ten digits might not;
// longer input is refused even if its value would fit. The empty check is needed separately, since
// the digit search finds nothing wrong in an empty string and std::stoul would throw on it. Signs
// and spaces are refused.
std::optional<std::uint32_t> SmallNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

// Two settings have setters that report success themselves and return at once through saved. The
// others set their value and fall through to the shared SaveMonoHeadsetConfig at the end; a bad
// value or unknown name returns before that save.
int ChangeSetting(CommandContext& context, ZELConfig& config, const std::string& name, const std::string& value) {
  bool on = false;
  // Parsed up front for every setting; a failure matters only in the branches that want on or off,
  // so "authorize" or "5" passes through unharmed.
  const bool onOff = ParseOnOff(value, &on);
  auto refused = [&](const std::string& expected) {
    return Fail(context, kExitUsage, "'" + name + "' takes " + expected + ", not '" + value + "'");
  };
  // The setter has already run when its result arrives here, so m_dwExtendedError is read after
  // the call.
  auto saved = [&](bool done) {
    if (!done) return Fail(context, kExitFailure, zel::text::FormatA("not saved, error 0x%08x", config.m_dwExtendedError));
    context.out << "saved\n";
    return kExitOk;
  };
  if (name == "allow-hf-calls") return onOff ? saved(config.SetAllowHFCalls(on)) : refused("on or off");
  if (name == "need-sco") return onOff ? saved(config.NeedSCO(on ? 1 : 0)) : refused("on or off");
  if (name == "contact-access") {
    size_t index = 0;
    while (index < kContactAccessNames.size() && value != kContactAccessNames[index]) ++index;
    // An index equal to the array's size means that no name matched.
    if (index == kContactAccessNames.size()) return refused("none, access or authorize");
    config.SetContactAccess(static_cast<ZEL_HEADSET_CONTACT_ACCESS>(index));
  } else if (name == "notify-audio") {
    if (!onOff) return refused("on or off");
    config.SetAudioNotification(on ? 1 : 0);
  } else if (name == "notify-video") {
    if (!onOff) return refused("on or off");
    config.SetVisualNotification(on ? 1 : 0);
  } else if (name == "default-app") {
    const auto number = SmallNumber(value);
    if (!number) return refused("a number");
    config.SetDefaultSkypeApplication(*number);
  } else {
    return Fail(context, kExitUsage, "'" + name + "' is not an audio setting (try 'zelcfg help')");
  }
  const ZEL_CONFIG_RETCODE result = config.SaveMonoHeadsetConfig();
  context.out << RetcodeText(result) << "\n";
  // Unlike ChangeLink, only HEADSET_CONFIG_SUCCESS counts as success here.
  return result == HEADSET_CONFIG_SUCCESS ? kExitOk : kExitFailure;
}

// The argument count and keyword are checked before the configuration is opened, so "audio ADDR
// connect" without a role is a usage error straight away. Role and setting names are checked only
// after opening.
int RunAudio(CommandContext& context) {
  const auto& args = context.args;
  const bool show = args.size() == 1;
  const bool link = args.size() == 3 && (args[1] == "connect" || args[1] == "disconnect");
  const bool set = args.size() == 4 && args[1] == "set";
  if (!show && !link && !set)
    return Fail(context, kExitUsage, "'audio' takes ADDR [connect|disconnect ROLE | set NAME VALUE] (try 'zelcfg help')");
  int code = kExitOk;
  // When no configuration comes back, code holds the exit code to return.
  auto config = OpenConfig(context, args[0], &code);
  if (!config) return code;
  if (show) return ShowAudio(context, *config);
  if (link) return ChangeLink(context, *config, args[1] == "connect", args[2]);
  return ChangeSetting(context, *config, args[2], args[3]);
}

constexpr Command kAudioCommands[] = {
    {"audio",
     "audio states and settings of ADDR; ADDR connect|disconnect headset|stereo|source|video|speakerphone; "
     "ADDR set contact-access|notify-audio|notify-video|default-app|allow-hf-calls|need-sco VALUE",
     RunAudio, true},
};

}  // namespace

std::span<const Command> AudioCommands() { return kAudioCommands; }

}  // namespace zelcfg
