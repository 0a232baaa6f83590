// Text rendering of dialogs and progress for the console, and reading answers.
#include "platform/ui/console_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/format.h"
#include "platform/text/utf.h"

namespace zel::ui {

namespace {

// Draws a dialog model as a bordered text box on m_out and turns lines typed on m_in into an
// answer. Show first fills the answer with the model's defaults, then, if Interactive, lets the
// read helpers replace them, so a failed or empty read keeps the default. UpdateProgress draws a
// bar and remembers the last percentage and status width between calls. Both take m_lock, which
// guards that state and keeps the output of different threads apart; the helpers they call do not
// lock.
constexpr size_t kWidth = 68;  // text columns inside the box
constexpr int kAttempts = 3;
constexpr size_t kMaxLine = 256;
constexpr size_t kStatusWidth = 40;  // characters of the progress status after the bar

// Splits into lines of at most kWidth characters, breaking at spaces where it can.
std::vector<std::u16string> Wrap(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The <= matters: an empty text, or one ending in a newline, still gives a final empty line, and
  // start passes text.size() after the last paragraph.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
    while (paragraph.size() > kWidth) {
      // The search starts at index kWidth, one past the last column, so a 68-character line
      // followed by a space is kept whole. A space at index 0 does not count, since cutting there
      // would give an empty line; the text is then cut hard at 68.
      size_t cut = paragraph.rfind(u' ', kWidth);
      const bool atSpace = cut != std::u16string::npos && cut > 0;
      if (!atSpace) cut = kWidth;
      lines.push_back(paragraph.substr(0, cut));
      paragraph.erase(0, atSpace ? cut + 1 : cut);
    }
    lines.push_back(paragraph);
    start = end + 1;
  }
  return lines;
}

void Rule(std::FILE* out) { std::fprintf(out, "+%s+\n", std::string(kWidth + 2, '-').c_str()); }

void Line(std::FILE* out, const std::u16string& text) {
  const std::string utf8 = text::Utf16ToUtf8(text);
  // min keeps the unsigned subtraction from wrapping round when text is longer than kWidth, as an
  // unwrapped caption can be; such a line gets no padding.
  std::fprintf(out, "| %s%s |\n", utf8.c_str(), std::string(kWidth - std::min(kWidth, text.size()), ' ').c_str());
}

void Block(std::FILE* out, const std::u16string& text) {
  if (text.empty()) return;
  for (const auto& l : Wrap(text)) Line(out, l);
  Line(out, u"");
}

// Gives a 1-based position, matching the numbers Draw prints, so 0 is free to mean that no item
// has the id.
int IndexOf(const std::vector<DialogButton>& items, int id) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].id == id) return static_cast<int>(i) + 1;
  return 0;
}

void Draw(std::FILE* out, const DialogModel& m) {
  Rule(out);
  Line(out, m.caption);
  Rule(out);
  Block(out, m.instruction);
  Block(out, m.text);
  for (const auto& c : m.controls) {
    std::u16string row = text::FormatW(u"#%d: %s", c.id, c.text.c_str());
    if (c.check == BST_CHECKED) row += u" [x]";
    if (!c.enabled) row += u" (disabled)";
    for (const auto& l : Wrap(row)) Line(out, l);
  }
  for (size_t i = 0; i < m.radios.size(); ++i) {
    const bool selected = m.radios[i].id == m.defaultRadio;
    Line(out, text::FormatW(u"%s %d. %s", selected ? u"(*)" : u"( )", static_cast<int>(i + 1),
                            WithoutAccelerators(m.radios[i].text).c_str()));
  }
  if (!m.verificationText.empty())
    Line(out, std::u16string(m.verificationChecked ? u"[x] " : u"[ ] ") + m.verificationText);
  if (!m.expandedText.empty() || !m.footer.empty()) Line(out, u"");
  Block(out, m.expandedText);
  Block(out, m.footer);
  std::u16string row;
  for (size_t i = 0; i < m.buttons.size(); ++i) {
    row += text::FormatW(u"[%d] %s", static_cast<int>(i + 1), WithoutAccelerators(m.buttons[i].text).c_str());
    if (m.buttons[i].id == m.defaultButton) row += u"*";
    row += u"  ";
  }
  for (const auto& l : Wrap(row)) Line(out, l);
  Rule(out);
}

}  // namespace

ConsolePresenter::ConsolePresenter(std::FILE* in, std::FILE* out, Input input) : m_in(in), m_out(out), m_input(input) {}

bool ConsolePresenter::Interactive() const {
  // The null test comes before fileno, which needs a real stream. Forced interactive input skips
  // isatty, so answers can come from a pipe.
  if (m_input == Input::Auto) return m_in != nullptr && isatty(fileno(m_in));
  return m_input == Input::Interactive && m_in != nullptr;
}

int ConsolePresenter::ReadChoice(const char* prompt, int count, int defaultChoice) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::fprintf(m_out, "%s (1-%d, Enter for %d): ", prompt, count, defaultChoice);
    std::fflush(m_out);
    char buffer[kMaxLine];
    if (std::fgets(buffer, sizeof buffer, m_in) == nullptr) return 0;
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return 0;
    char* end = nullptr;
    const long value = std::strtol(line.c_str(), &end, 10);
    // The whole line must be a number: "2" passes, "2x" stops at the x and is asked again. The
    // range is tested on the long, before the cast to int could cut it.
    if (end != nullptr && *end == 0 && value >= 1 && value <= count) return static_cast<int>(value);
  }
  return 0;
}

bool ConsolePresenter::ReadYesNo(const char* prompt, bool defaultValue) {
  std::fprintf(m_out, "%s [%s]: ", prompt, defaultValue ? "Y/n" : "y/N");
  std::fflush(m_out);
  char buffer[kMaxLine];
  if (std::fgets(buffer, sizeof buffer, m_in) == nullptr) return defaultValue;
  if (buffer[0] == 'y' || buffer[0] == 'Y') return true;
  if (buffer[0] == 'n' || buffer[0] == 'N') return false;
  return defaultValue;
}

DialogAnswer ConsolePresenter::Show(const DialogModel& model) {
  // Held until the answer is read, so a progress update from another thread waits instead of
  // writing into the box or the prompt.
  std::lock_guard<std::mutex> g(m_lock);
  Draw(m_out, model);
  DialogAnswer answer;
  // The default button wins; without one, the first button is taken, or cancelButton when there
  // are no buttons.
  answer.button = model.defaultButton != 0 ? model.defaultButton
                  : model.buttons.empty() ? model.cancelButton
                                          : model.buttons.front().id;
  if (!model.radios.empty()) answer.radio = model.defaultRadio;
  if (!model.verificationText.empty()) answer.verification = model.verificationChecked;
  if (!Interactive()) {
    const int index = IndexOf(model.buttons, answer.button);
    std::fprintf(m_out, "-> %s (default answer)\n",
                 index ? text::Utf16ToUtf8(WithoutAccelerators(model.buttons[index - 1].text)).c_str() : "closed");
    return answer;
  }
  if (!model.radios.empty()) {
    const int chosen = ReadChoice("Option", static_cast<int>(model.radios.size()),
                                  std::max(1, IndexOf(model.radios, model.defaultRadio)));
    if (chosen) answer.radio = model.radios[chosen - 1].id;
  }
  if (!model.verificationText.empty())
    answer.verification = ReadYesNo(text::Utf16ToUtf8(model.verificationText).c_str(), model.verificationChecked);
  if (!model.buttons.empty()) {
    const int chosen = ReadChoice("Choose", static_cast<int>(model.buttons.size()),
                                  std::max(1, IndexOf(model.buttons, answer.button)));
    if (chosen) answer.button = model.buttons[chosen - 1].id;
  }
  return answer;
}

bool ConsolePresenter::UpdateProgress(const ProgressState& state) {
  std::lock_guard<std::mutex> g(m_lock);
  const bool terminal = isatty(fileno(m_out));
  // Opened goes on to the drawing below, and -1 makes sure this first bar is not held back by the
  // tenths test.
  if (state.phase == ProgressState::Phase::Opened) {
    std::fprintf(m_out, "%s\n", text::Utf16ToUtf8(state.title).c_str());
    m_lastPercent = -1;
    m_lastStatusWidth = 0;
  }
  if (state.phase == ProgressState::Phase::Closed) {
    // On a terminal the bar has no newline of its own, so one is written here if a bar was drawn;
    // in a file each bar line has already ended.
    std::fprintf(m_out, "%s", terminal && m_lastPercent >= 0 ? "\n" : "");
    m_lastPercent = -1;
    return false;
  }
  const int percent =
      state.total == 0 ? 0 : static_cast<int>(std::min<ULONGLONG>(100, state.completed * 100 / state.total));
  // On a terminal the bar is redrawn in place; into a file only every tenth changes a line.
  if (!terminal && m_lastPercent >= 0 && percent / 10 == m_lastPercent / 10) return false;
  m_lastPercent = percent;
  const size_t filled = state.marquee ? 0 : static_cast<size_t>(percent) * 30 / 100;
  // The status is cut so that the bar stays on one line; on a terminal it is padded to the
  // width of the last one, which the redraw in place would otherwise leave behind.
  std::u16string status = state.lines[0].substr(0, kStatusWidth);
  // Taken before the padding, so the next call pads against the real text: after 20 characters, a
  // 12-character status gets 8 spaces and 12 is stored.
  const size_t width = status.size();
  if (terminal && width < m_lastStatusWidth) status.append(m_lastStatusWidth - width, u' ');
  m_lastStatusWidth = width;
  std::fprintf(m_out, "%s[%s%s] %3d%% %s%s", terminal ? "\r" : "", std::string(filled, '#').c_str(),
               std::string(30 - filled, state.marquee ? '~' : '-').c_str(), state.marquee ? 0 : percent,
               text::Utf16ToUtf8(status).c_str(), terminal ? "" : "\n");
  std::fflush(m_out);
  return false;
}

}  // namespace zel::ui
