// Keeps the text of the telling boxes a job shows, passing every dialog on.
#include "tools/zelcfg/job_box_recorder.h"

#include "platform/text/utf.h"

namespace zelcfg {

zel::ui::DialogAnswer JobBoxRecorder::Show(const zel::ui::DialogModel& model) {
  if (model.kind == zel::ui::DialogKind::MessageBox && model.buttons.size() == 1 && !model.text.empty()) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_reason = model.text;
  }
  return m_next->Show(model);
}

std::string JobBoxRecorder::TakeReason() {
  std::u16string reason;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    reason.swap(m_reason);
  }
  // An item's box names the item on its first line; the lines become one.
  std::string text;
  std::string line;
  for (const char c : zel::text::Utf16ToUtf8(reason) + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) text += (text.empty() ? "" : ": ") + line;
    line.clear();
  }
  return text;
}

}  // namespace zelcfg
