// Finds a repeated member name while the parser reads the document, keeping the path of every
// open object and array.
#include "sim/json_duplicate_names.h"

namespace sim {

Json::parser_callback_t DuplicateNameCheck::Callback() {
  return [this](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    OnEvent(event, parsed);
    return true;
  };
}

void DuplicateNameCheck::OnEvent(Json::parse_event_t event, const Json& parsed) {
  if (m_problem.Failed()) return;  // only the first problem is told
  using Event = Json::parse_event_t;
  switch (event) {
    case Event::object_start:
    case Event::array_start:
      m_open.push_back({event == Event::object_start, ChildPath(), {}, {}, 0});
      break;
    case Event::key: {
      Container& object = m_open.back();
      object.name = parsed.get<std::string>();
      if (!object.names.insert(object.name).second) m_problem.Fail(MemberPath(object.path, object.name), "given twice");
      break;
    }
    case Event::object_end:
    case Event::array_end:
      m_open.pop_back();
      EntryEnded();
      break;
    case Event::value:
      EntryEnded();
      break;
  }
}

std::string DuplicateNameCheck::ChildPath() const {
  if (m_open.empty()) return "";
  const Container& parent = m_open.back();
  return parent.object ? MemberPath(parent.path, parent.name) : IndexPath(parent.path, parent.index);
}

void DuplicateNameCheck::EntryEnded() {
  if (!m_open.empty() && !m_open.back().object) ++m_open.back().index;
}

}  // namespace sim
