// Registered stand-in programs by file name and the log of start requests.
#include <map>
#include <mutex>

#include "platform/process/program_lookup.h"
#include "platform/text/case_fold.h"

namespace zel::process {

namespace {

// Keeps the programs that can be started and the log of start requests in one table behind one
// lock. Names are stored and looked up through ProgramKey, so registering and finding agree on the
// spelling. CreateProcessW fetches a program with FindProgram and logs each attempt with
// RecordStart; StartRequests hands out a copy of that log.
struct Table {
  std::mutex lock;
  std::map<std::u16string, ProgramMain> programs;  // by upper-cased file name
  std::vector<StartRequest> requests;
};

Table& TheTable() {
  static auto* table = new Table;  // outlives static destructors of callers
  return *table;
}

// Drops the folder and the case: C:\app\Tool.exe and tool.exe both become TOOL.EXE.
std::u16string ProgramKey(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return text::Upcase(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

void RegisterProgram(std::u16string_view fileName, ProgramMain main) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.programs[ProgramKey(fileName)] = std::move(main);
}

bool UnregisterProgram(std::u16string_view fileName) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.programs.erase(ProgramKey(fileName)) > 0;
}

std::vector<StartRequest> StartRequests() {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.requests;
}

void ClearStartRequests() {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.requests.clear();
}

void ResetProgramTable() {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.programs.clear();
  t.requests.clear();
}

namespace detail {

std::optional<ProgramMain> FindProgram(std::u16string_view imagePath) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.programs.find(ProgramKey(imagePath));
  if (it == t.programs.end()) return std::nullopt;
  // A copy, so the program runs without the table's lock and goes on even if it is unregistered or
  // replaced meanwhile.
  return it->second;
}

void RecordStart(StartRequest request) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.requests.push_back(std::move(request));
}

}  // namespace detail

}  // namespace zel::process
