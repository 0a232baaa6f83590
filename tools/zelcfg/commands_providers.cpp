// "providers encrypt|decrypt IN OUT" (the provider database's file cipher) and "providers find
// ID [FILE]" (the accounts the database gives a network id: APN, login and whether a password
// is set, never the password itself).
#include <cstdlib>
#include <string>

#include "dialup/provider_cipher.h"
#include "dialup/provider_settings.h"
#include "platform/base/win_error.h"
#include "platform/crypto/crypto.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/host_file_path.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

// Enciphers or deciphers a provider database file, or looks up a network's accounts in one.
// RunProviders picks the action by the first argument, and the chosen function checks the argument
// count with that word included. Host paths go through HostFilePath before the file functions get
// them. Cipher failures from both actions are worded by CipherErrorText, and a lookup deciphers
// the file once up front to have such an error to report.
constexpr char kUsage[] = "usage: zelcfg providers encrypt|decrypt IN OUT | providers find ID [FILE]";

// The codes tell which of the two files is at fault: just the two for creating and writing name
// the output. RunFind writes no file and therefore passes no output name.
std::string CipherErrorText(DWORD error, const std::string& in, const std::string& out) {
  switch (error) {
    case ERROR_OPEN_FAILED: return "cannot open '" + in + "'";
    case ERROR_SEEK: return "'" + in + "' is empty or cannot be read";
    case ERROR_READ_FAULT: return "cannot read '" + in + "'";
    case ERROR_NOT_ENOUGH_MEMORY: return "'" + in + "' is larger than 16 MB";
    case NTE_BAD_DATA: return "'" + in + "' is not enciphered with this installation's provider key";
    case ERROR_CANNOT_MAKE: return "cannot create '" + out + "'";
    case ERROR_WRITE_FAULT: return "cannot write '" + out + "'";
    default: return "the cipher failed with error " + std::to_string(error);
  }
}

int RunCipher(CommandContext& context, bool encrypt) {
  if (context.args.size() != 3) return Fail(context, kExitUsage, kUsage);
  const std::string& in = context.args[1];
  const std::string& out = context.args[2];
  HostFilePath inPath(u"C:\\zelcfg-in");
  HostFilePath outPath(u"C:\\zelcfg-out");
  WString inFile;
  WString outFile;
  std::string error;
  // Stops at the first path that fails, so error describes that one and the output is not resolved
  // after a bad input.
  if (!inPath.Resolve(in, &inFile, &error) || !outPath.Resolve(out, &outFile, &error))
    return Fail(context, kExitFailure, error);
  const DWORD result = encrypt ? EncryptFileW(inFile.c_str(), outFile.c_str(), nullptr)
                               : DecryptFileW(inFile.c_str(), outFile.c_str(), nullptr);
  if (result != ERROR_SUCCESS) return Fail(context, kExitFailure, CipherErrorText(result, in, out));
  context.out << (encrypt ? "enciphered '" : "deciphered '") << in << "' into '" << out << "'\n";
  return kExitOk;
}

bool ParseNetworkId(const std::string& text, int* id) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // "20404" builds up as 2, 20, 204, 2040, 20404. Signs and spaces were refused above.
    value = value * 10 + (c - '0');
  }
  *id = value;
  // Zero is refused, also when written as "000"; *id has been set by then, so callers must go by
  // the return value.
  return value > 0;
}

int RunFind(CommandContext& context) {
  if (context.args.size() != 2 && context.args.size() != 3) return Fail(context, kExitUsage, kUsage);
  int id = 0;
  if (!ParseNetworkId(context.args[1], &id))
    return Fail(context, kExitUsage, "'" + context.args[1] + "' is not a network id (MCC and MNC, like 20404)");
  // Declared outside the branch so that it lives until the lookup is done, not just while the path
  // is resolved.
  HostFilePath filePath(u"C:\\zelcfg-in");
  std::string file;
  cProviderSettingsXML settings;
  bool exists = false;
  if (context.args.size() == 3) {
    WString windowsFile;
    std::string error;
    if (!filePath.Resolve(context.args[2], &windowsFile, &error)) return Fail(context, kExitFailure, error);
    file = context.args[2];
    exists = settings.Initialize(zel::text::WideToAnsi(windowsFile).c_str());
  } else {
    exists = settings.Initialize();
    // The path is asked for after Initialize, and names the file in the messages below.
    file = settings.Path();
  }
  if (!exists) return Fail(context, kExitFailure, "no provider database '" + file + "'");
  char* plain = nullptr;
  const std::u16string wide = zel::text::AnsiToWide(settings.Path());
  // A trial run for the sake of its error code: FindAPN answers just yes or no, which would make a
  // wrong key look like an unknown network.
  if (const DWORD error = ReadAndDecryptFile(wide.c_str(), &plain, nullptr); error != ERROR_SUCCESS)
    return Fail(context, kExitFailure, CipherErrorText(error, file, ""));
  // The deciphered text is not used here, and the buffer is the caller's to free.
  std::free(plain);
  sProvider provider;
  if (!settings.FindAPN(id, &provider))
    return Fail(context, kExitFailure, "no provider of network " + std::to_string(id) + " in '" + file + "'");
  context.out << "network " << id << ": " << (provider.IsCDMA() ? "CDMA" : "GSM") << ", " << provider.GetSize()
              << (provider.GetSize() == 1 ? " account" : " accounts") << "\n";
  TextTable table;
  table.AddRow({"#", "APN", "LOGIN", "PASSWORD"});
  for (size_t i = 0; i < provider.accounts.size(); ++i) {
    const sProvider::sAccount& a = provider.accounts[i];
    // The account texts are in the ANSI code page and pass through UTF-16 to become UTF-8. The
    // password is tested for being empty and its text is not put in the table.
    table.AddRow({std::to_string(i + 1), zel::text::Utf16ToUtf8(zel::text::AnsiToWide(a.APN)),
                  a.login.empty() ? "-" : zel::text::Utf16ToUtf8(zel::text::AnsiToWide(a.login)),
                  a.password.empty() ? "not set" : "set"});
  }
  table.Write(context.out);
  return kExitOk;
}

int RunProviders(CommandContext& context) {
  // Without arguments the verb stays empty, matches no action and leads to the usage line.
  const std::string verb = context.args.empty() ? "" : context.args[0];
  if (verb == "encrypt" || verb == "decrypt") return RunCipher(context, verb == "encrypt");
  if (verb == "find") return RunFind(context);
  return Fail(context, kExitUsage, kUsage);
}

constexpr Command kProvidersCommands[] = {
    {"providers", "the provider database: providers encrypt|decrypt IN OUT, providers find ID [FILE]", RunProviders,
     false},
};

}  // namespace

std::span<const Command> ProvidersCommands() { return kProvidersCommands; }

}  // namespace zelcfg
