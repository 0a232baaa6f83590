// zelreg: imports a .reg file into the registry database, or exports a key and its subtree to
// one. The database is $VELTRIX_REGISTRY, by default $XDG_STATE_HOME/veltrix/registry.db.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry_error_text.h"
#include "platform/registry/registry_setup.h"
#include "platform/text/utf.h"

namespace {

// Picks import or export by the first argument and the exact argument count, then turns the
// registry library's result code into an exit status and a line on stderr. Success prints nothing
// and returns 0. A command line that matches no form ends in the usage text.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(FILE* out) {
  std::fputs(
      "usage: zelreg import FILE        apply a .reg file (all of it, or nothing)\n"
      "       zelreg export KEY FILE    write KEY (HKEY_CURRENT_USER\\... or HKCU\\...) and its subkeys\n"
      "The registry database is $VELTRIX_REGISTRY, by default $XDG_STATE_HOME/veltrix/registry.db.\n",
      out);
  // Requested help succeeds with 0; the same text on stderr answers a bad command line and returns
  // 2.
  return out == stdout ? 0 : kUsage;
}

// The tool's own cases first; the registry's causes (busy, read-only, damaged, ...) otherwise.
std::string Describe(DWORD rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_BAD_PATHNAME: return "the key must start with a root key such as HKEY_CURRENT_USER or HKCU";
    case ERROR_CANTWRITE: return "cannot write the file";
    case ERROR_INVALID_DATA: return "a name holds a line break, which .reg text cannot carry";
    default: return zel::registry::RegistryErrorText(rc);
  }
}

int Import(const char* file) {
  zel::registry::RegFileError error;
  const DWORD rc = zel::registry::ImportRegFile(file, &error);
  if (rc == ERROR_SUCCESS) return 0;
  // The importer's own message wins; the code's general description fills in when it is empty.
  const std::string message = error.message.empty() ? Describe(rc) : error.message;
  if (error.line != 0)
    std::fprintf(stderr, "zelreg: line %zu: %s\n", error.line, message.c_str());
  else
    std::fprintf(stderr, "zelreg: %s: %s\n", file, message.c_str());
  return kFailed;
}

int Export(const char* key, const char* file) {
  const DWORD rc = zel::registry::ExportRegFile(zel::text::Utf8ToUtf16(key), file);
  if (rc == ERROR_SUCCESS) return 0;
  std::fprintf(stderr, "zelreg: %s: %s\n", rc == ERROR_CANTWRITE ? file : key, Describe(rc).c_str());
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is checked before argv is read, so import with two files matches nothing and returns
  // 2.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0)) return Usage(stdout);
  if (argc == 3 && std::strcmp(argv[1], "import") == 0) return Import(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "export") == 0) return Export(argv[2], argv[3]);
  return Usage(stderr);
}
