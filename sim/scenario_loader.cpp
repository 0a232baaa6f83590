// Reading a scenario: bounded file read, JSON parse with a nesting limit, then the sections.
#include "sim/scenario_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "sim/json_duplicate_names.h"
#include "sim/json_reader.h"
#include "sim/scenario_l2cap_section.h"
#include "sim/scenario_limits.h"
#include "sim/scenario_pim_phone.h"
#include "sim/scenario_remote_folder.h"
#include "sim/scenario_printer_section.h"
#include "sim/scenario_sections.h"
#include "sim/scenario_active_sync_section.h"
#include "sim/scenario_drivers_section.h"
#include "sim/scenario_vr_section.h"

namespace sim {
namespace {
LoadResult Failure(std::string error) { return {false, std::move(error)}; }

// The parser's message without its "[json.exception.parse_error.101] " tag, made printable
// and short: it can quote raw bytes from the file, and a whole overflowing number.
std::string SyntaxErrorText(const char* what) {
  constexpr size_t kMaxLength = 160;
  std::string text = what;
  if (const size_t end = text.find("] "); text.starts_with("[json.exception.") &&
                                          end != std::string::npos) {
    text.erase(0, end + 2);
  }
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  if (text.size() > kMaxLength) text.replace(kMaxLength - 3, std::string::npos, "...");
  return text;
}

// Checked before parsing, so a deep document costs neither parser stack nor memory.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;  // a close without an open is the parser's to report
    }
  }
  return true;
}

LoadResult ParseJson(std::string_view text, Json* out) {
  if (!NestingWithin(text, kMaxJsonDepth)) {
    return Failure("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  try {
    ReadProblem problem;
    DuplicateNameCheck duplicates(problem);
    Json document = Json::parse(text.begin(), text.end(), duplicates.Callback());
    if (problem.Failed()) return Failure(problem.Message());
    *out = std::move(document);
    return {true, {}};
  } catch (const Json::exception& e) {  // parse_error, and out_of_range for huge numbers
    return Failure(SyntaxErrorText(e.what()));
  }
}

LoadResult ReadDocument(const Json& document, Scenario* out) {
  ReadProblem problem;
  ObjectReader top(document, "", problem);
  Scenario scenario;
  const Json* radio = top.Object("radio");
  const Json* devices = top.Array("devices", kMaxDevices);
  const Json* faults = top.Object("faults", kMaxFaults);
  const Json* platform = top.Object("platform");
  const Json* vr = top.Array("vr", kMaxVrSteps);
  const Json* printers = top.Object("printers");
  const Json* drivers = top.Object("drivers");
  const Json* activeSync = top.Object("activeSync");
  if (ReadL2capSections(top, problem, &scenario.l2cap) && top.RejectUnknownMembers() &&
      (!radio || ReadRadioSection(*radio, "radio", problem, &scenario.radio)) &&
      (!devices || ReadDevicesSection(*devices, "devices", problem, &scenario.devices)) &&
      (!faults || ReadFaultsSection(*faults, "faults", problem, &scenario.faults)) &&
      (!platform || ReadPlatformSection(*platform, "platform", problem, &scenario.platform)) &&
      (!vr || ReadVrSection(*vr, "vr", problem, &scenario.vr)) &&
      (!printers || ReadPrintersSection(*printers, "printers", problem, &scenario.printers)) &&
      (!drivers || ReadDriversSection(*drivers, "drivers", problem, &scenario.drivers)) &&
      (!activeSync || ReadActiveSyncSection(*activeSync, "activeSync", problem, &scenario.activeSync))) {
    *out = std::move(scenario);
    return {true, {}};
  }
  return Failure(problem.Message());
}
}  // namespace

LoadResult ParseScenario(std::string_view text, Scenario* out) {
  if (text.size() > kMaxScenarioBytes) {
    return Failure("larger than " + std::to_string(kMaxScenarioBytes) + " bytes");
  }
  try {
    Json document;
    if (LoadResult parsed = ParseJson(text, &document); !parsed.ok) return parsed;
    return ReadDocument(document, out);
  } catch (const std::bad_alloc&) {
    return Failure("out of memory while reading");
  }
}

LoadResult LoadScenarioFile(const std::string& path, Scenario* out) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return Failure(std::string("cannot open: ") + std::strerror(errno));
  // One byte past the limit tells an oversized file (or an endless device) from a full one.
  std::string text;
  char chunk[64 * 1024];
  while (text.size() <= kMaxScenarioBytes) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    text.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return Failure(std::string("cannot read: ") + std::strerror(errno));
  Scenario scenario;
  if (LoadResult parsed = ParseScenario(text, &scenario); !parsed.ok) return parsed;
  // Folder trees named in the file are found beside it.
  std::string error;
  if (!ResolveRemoteFolders(std::filesystem::path(path).parent_path(), &scenario.devices, &error) ||
      !ResolvePimStoreFiles(std::filesystem::path(path).parent_path(), &scenario.devices, &error)) {
    return Failure(std::move(error));
  }
  *out = std::move(scenario);
  return {true, {}};
}

}  // namespace sim
