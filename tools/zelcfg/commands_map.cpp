// "map" and "sms": a phone's messages through message access (each request, then each callback
// with its fields), and the SMS editor's button and launch.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "config/device_settings.h"
#include "config/general_settings.h"
#include "package/sms_editor/sms_editor_program.h"
#include "orvapiM/zel_config.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/utf.h"
#include "sim/stack_server.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

std::string Text(const std::u16string& s) { return PrintableText(zel::text::Utf16ToUtf8(s)); }

bool ParseInt(const std::string& text, int* out) {
  try {
    size_t used = 0;
    const long v = std::stol(text, &used);
    if (used != text.size() || v < 0 || v > 0x7FFFFFFF) return false;
    *out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

struct Printer {
  explicit Printer(std::ostream& o) : out(o) {}
  std::mutex lock;
  std::ostream& out;
  void Line(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    out << line << "\n" << std::flush;
  }
};

int RunMap(CommandContext& context) {
  auto& a = context.args;
  BYTE bda[6];
  if (a.size() < 2) return Fail(context, kExitUsage, "usage: map ADDR connect|folder NAME|download|read INDEX|delete INDEX|send TO TEXT|notify on|off [--for SECONDS]");
  if (!ParseDeviceBytes(a[0], bda)) return RefuseDeviceAddress(context, a[0]);
  int seconds = 0;
  std::vector<std::string> words(a.begin() + 1, a.end());
  if (words.size() >= 2 && words[words.size() - 2] == "--for") {
    if (!ParseInt(words.back(), &seconds) || seconds < 1 || seconds > 3600)
      return Fail(context, kExitUsage, "--for takes 1 to 3600 seconds");
    words.resize(words.size() - 2);
  }
  const std::string& action = words[0];
  const size_t wanted = action == "connect" || action == "download" ? 1 : action == "send" ? 3 : 2;
  if (words.size() != wanted) return Fail(context, kExitUsage, "map " + action + ": wrong number of arguments");
  int index = 0;
  if ((action == "read" || action == "delete") && !ParseInt(words[1], &index))
    return Fail(context, kExitUsage, "'" + words[1] + "' is not a message index");
  if (action == "notify" && words[1] != "on" && words[1] != "off")
    return Fail(context, kExitUsage, "notify takes on or off");
  orvapiM::BDAddress address = 0;
  orvapiM::ZELConfig::BDAToBthAddr(&address, bda);
  orvapiM::ZELConfig config(address);
  if (const orvapiM::ZEL_CONFIG_RETCODE init = config.Initialize(); init != orvapiM::CONFIG_SUCCESS)
    return Fail(context, kExitFailure, a[0] + " cannot be used (initialize answered " + std::to_string(init) +
                                           "; is it a paired device of this world?)");
  Printer printer(context.out);
  std::atomic<std::int32_t> handle{0};
  config.SetOnMAPStatusChangedCallback(
      [&](orvapiM::BDAddress, std::uint32_t cod, const std::u16string& name, std::int32_t h, std::int32_t status,
          const orvapiM::UserData&) {
        handle = h;
        printer.Line("status: handle " + std::to_string(h) + ", status " + std::to_string(status) + ", class 0x" +
                     [cod] { char b[16]; std::snprintf(b, sizeof b, "%06x", cod); return std::string(b); }() +
                     ", name " + Text(name));
      },
      orvapiM::UserData());
  config.SetOnMAPMsgNotifyCallback(
      [&](std::int32_t h, std::int32_t status, std::int32_t v1, std::int32_t v2, const std::u16string& sender,
          const orvapiM::UserData&) {
        printer.Line("notify: handle " + std::to_string(h) + ", status " + std::to_string(status) + ", index " +
                     std::to_string(v1) + ", message " + std::to_string(v2) + ", sender " + Text(sender));
      },
      orvapiM::UserData());
  config.SetOnMAPReadMsgCompleteCallback(
      [&](std::int32_t h, std::int32_t i, const std::u16string& sender, const std::u16string& text,
          const std::u16string& time, const std::u16string& name, std::int32_t status, const orvapiM::UserData&) {
        printer.Line("read: handle " + std::to_string(h) + ", index " + std::to_string(i) + ", from " + Text(sender) +
                     " (" + Text(name) + ") at " + Text(time) + ", status " + std::to_string(status) + ": " + Text(text));
      },
      orvapiM::UserData());
  const bool connected = config.MAPConnectMessageServer() == orvapiM::CONFIG_SUCCESS;
  printer.Line(std::string("connect: ") + (connected ? "ok" : "refused (36)"));
  if (!connected) {
    config.Uninitialize();
    return Fail(context, kExitFailure, "the phone refused the message-access connection");
  }
  sim::TheStackServer().WaitIdle();
  const std::int32_t h = handle.load();
  bool ok = true;
  if (action == "folder") ok = config.MAPSetFolder(h, zel::text::Utf8ToUtf16(words[1]));
  if (action == "download") ok = config.MAPDownloadMessage(h, FALSE);
  if (action == "read") ok = config.MAPReadMessage(h, index);
  if (action == "delete") ok = config.MAPDeleteMessage(h, index, 0, 0);
  if (action == "send") ok = config.MAPSendMessage(h, zel::text::Utf8ToUtf16(words[1]), zel::text::Utf8ToUtf16(words[2]));
  if (action == "notify") ok = config.MAPSetNotification(h, words[1] == "on");
  if (action != "connect") printer.Line(action + ": " + (ok ? "ok" : "failed"));
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
  sim::TheStackServer().WaitIdle();
  config.MAPDisconnectMessageServer(h);
  config.Uninitialize();
  return ok ? kExitOk : Fail(context, kExitFailure, "the phone refused the request");
}

int RunSms(CommandContext& context) {
  auto& a = context.args;
  BYTE bda[6];
  if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "launch"))
    return Fail(context, kExitUsage, "usage: sms ADDR [launch]");
  if (!ParseDeviceBytes(a[0], bda)) return RefuseDeviceAddress(context, a[0]);
  orvapiM::BDAddress address = 0;
  orvapiM::ZELConfig::BDAToBthAddr(&address, bda);
  orvapiM::ZELConfig config(address);
  config.Initialize();
  CBTGeneralCfg general;
  general.SetBaseKey(HKEY_LOCAL_MACHINE);
  general.Read();
  const DWORD support = CBTDevCfg::ReadDwordValue(bda, u"SmsSupported");
  TextTable table;
  table.AddRow({"SMS button", config.ShowSmsUI() ? "shown" : "not shown"});
  table.AddRow({"SMS enabled (EnableSMS)", general.m_dwEnableSMS ? "yes" : "no"});
  table.AddRow({"SmsSupported", support == 0 ? "0 unknown" : support == 1 ? "1 supported" : std::to_string(support) + " not supported"});
  table.Write(context.out);
  int rc = kExitOk;
  if (a.size() == 2) {
    zel::package::RegisterSmsEditorProgram();
    const orvapiM::ZEL_CONFIG_RETCODE result = config.LaunchSmsUI();
    const char* name = result == orvapiM::CONFIG_SUCCESS       ? "CONFIG_SUCCESS"
                       : result == orvapiM::SMS_ERROR_CONNECT  ? "SMS_ERROR_CONNECT"
                       : result == orvapiM::SMS_NOT_SUPPORTED  ? "SMS_NOT_SUPPORTED"
                                                               : "other";
    context.out << "launch: " << name << " (" << static_cast<int>(result) << ")\n";
    for (const auto& call : zel::shell::ShellExecuteCalls())
      context.out << "opened: " << Text(call.file) << (call.parameters.empty() ? "" : " " + Text(call.parameters)) << "\n";
    config.TermidateSmsUI();
    if (result != orvapiM::CONFIG_SUCCESS) rc = Fail(context, kExitFailure, std::string("the SMS editor was not opened: ") + name);
  }
  config.Uninitialize();
  return rc;
}

constexpr Command kMapCommands[] = {
    {"map", "map ADDR connect|folder NAME|download|read INDEX|delete INDEX|send TO TEXT|notify on|off [--for SECONDS]: a phone's messages",
     RunMap, true},
    {"sms", "sms ADDR [launch]: whether the SMS button shows; launch: open the SMS editor", RunSms, true},
};

}  // namespace

std::span<const Command> MapCommands() { return kMapCommands; }

}  // namespace zelcfg
