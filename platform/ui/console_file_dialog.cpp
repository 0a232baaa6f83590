// The console presenter's open-file dialog: the filters on the error stream and, when the
// input is a terminal, a path read from it; otherwise nothing is chosen.
#include <string>

#include "platform/text/utf.h"
#include "platform/ui/console_presenter.h"

namespace zel::ui {
namespace {

constexpr size_t kMaxPathLine = 4096;

}  // namespace

FileDialogAnswer ConsolePresenter::ShowFileDialog(const FileDialogModel& model) {
  std::lock_guard<std::mutex> g(m_lock);
  std::fprintf(m_out, "[%s]\n", text::Utf16ToUtf8(model.title.empty() ? u"Open" : model.title).c_str());
  for (const FileDialogFilter& filter : model.filters)
    std::fprintf(m_out, "  %s (%s)\n", text::Utf16ToUtf8(filter.name).c_str(),
                 text::Utf16ToUtf8(filter.pattern).c_str());
  if (!Interactive()) {
    std::fprintf(m_out, "-> no file chosen (default answer)\n");
    return {};
  }
  std::fprintf(m_out, "File (Enter to cancel): ");
  std::fflush(m_out);
  char buffer[kMaxPathLine];
  if (std::fgets(buffer, sizeof buffer, m_in) == nullptr) return {};
  std::string line(buffer);
  if (line.empty() || line.back() != '\n') {
    // A line longer than any path: the rest is dropped and nothing is chosen.
    int c;
    while (!std::feof(m_in) && (c = std::fgetc(m_in)) != EOF && c != '\n') {
    }
    if (line.size() + 1 >= sizeof buffer) return {};
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.empty()) return {};
  return {true, text::Utf8ToUtf16(line)};
}

}  // namespace zel::ui
