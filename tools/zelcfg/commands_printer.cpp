// "printer": a device's USB printer port and its printers' properties, and the default printer
// as the printing feature sees it.
#include <string>

#include "desktop/default_printer.h"
#include "orvapiM/zel_config.h"
#include "platform/service/service.h"
#include "platform/setupapi/interface_opening.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

// Shows either one device's printer port or the state of the default printer. RunPrinter sorts out
// the arguments and passes "default" on to RunDefault, which has CDefaultPrinter update itself and
// then tabulates what it found. The update reports its steps through a plain function pointer that
// carries no context, so the output stream reaches TraceLine through this global, set just for the
// time of the update.
std::ostream* g_traceOut = nullptr;
// Drops the line when no stream is set.
void TraceLine(LPCWSTR line) {
  if (g_traceOut) *g_traceOut << "  " << PrintableText(zel::text::Utf16ToUtf8(line)) << "\n";
}

std::string Text(const std::u16string& s) { return PrintableText(zel::text::Utf16ToUtf8(s)); }

int RunDefault(CommandContext& context) {
  zel::setupapi::InstallInterfaceOpening();
  zel::service::ResetServices();
  g_traceOut = &context.out;
  CDefaultPrinter printer(&TraceLine);
  bool noManager = false;
  context.out << "update:\n";
  // Has to run before the getters below, which give what the update found.
  const bool changed = printer.Update(&noManager);
  // The stream belongs to the caller's context, so the pointer is not kept beyond the update.
  g_traceOut = nullptr;
  if (printer.Name().empty()) return Fail(context, kExitFailure, "no usable default printer");
  const Blob1284& blob = printer.Blob();
  TextTable table;
  table.AddRow({"changed", changed ? "yes" : "no"});
  table.AddRow({"name", Text(printer.Name())});
  table.AddRow({"driver", Text(printer.Driver())});
  table.AddRow({"port", Text(printer.Port())});
  table.AddRow({"port class", std::to_string(PrinterPortClass(printer.Port().c_str()))});
  table.AddRow({"printer", IsBluetoothBlob1284(blob) ? "Bluetooth" : "local"});
  // An IEEE 1284 device ID starts with a two-byte length, which is skipped to leave the text. Two
  // bytes or fewer hold no text.
  table.AddRow({"1284 ID", blob.size() > 2 ? PrintableText(std::string(blob.begin() + 2, blob.end())) : ""});
  char status[8];
  std::snprintf(status, sizeof status, "0x%02x",
                GetPrinterStatusByte(printer.Name().c_str(), PrinterPortClass(printer.Port().c_str()), nullptr));
  table.AddRow({"status", status});
  table.Write(context.out);
  return kExitOk;
}

int RunPrinter(CommandContext& context) {
  auto& a = context.args;
  // Tested before the address is parsed, since "default" is a word and not an address.
  if (a.size() == 1 && a[0] == "default") return RunDefault(context);
  BYTE bda[6];
  if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "properties"))
    return Fail(context, kExitUsage, "usage: printer ADDR [properties] | printer default");
  if (!ParseDeviceBytes(a[0], bda)) return RefuseDeviceAddress(context, a[0]);
  zel::setupapi::InstallInterfaceOpening();
  orvapiM::BDAddress address = 0;
  orvapiM::ZELConfig::BDAToBthAddr(&address, bda);
  orvapiM::ZELConfig config(address);
  // Zero-filled, so the text is empty and shows as "none" if no port is written into it.
  char16_t port[128] = {};
  config.getPrinterPort(port);
  context.out << "USB port: " << (port[0] ? Text(port) : "none") << "\n";
  if (a.size() == 2) config.ShowPrinterProperties();
  return kExitOk;
}

constexpr Command kPrinterCommands[] = {
    {"printer", "printer ADDR [properties] | printer default: a device's USB printer port, its printers' properties, the default printer",
     RunPrinter, true},
};

}  // namespace

std::span<const Command> PrinterCommands() { return kPrinterCommands; }

}  // namespace zelcfg
