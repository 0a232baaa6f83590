// Member names given twice in one JSON object. The parser keeps only the last of them, so a
// repeated section would silently replace the first; the repeat is refused with its path.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "sim/json_reader.h"

namespace sim {

class DuplicateNameCheck {
 public:
  // The first repeated name, in document order, fails problem with "<path>: given twice".
  explicit DuplicateNameCheck(ReadProblem& problem) : m_problem(problem) {}

  // For Json::parse; it keeps every value.
  Json::parser_callback_t Callback();

 private:
  struct Container {
    bool object;
    std::string path;
    std::set<std::string, std::less<>> names;  // objects: the names met so far
    std::string name;                          // objects: the member being read
    size_t index = 0;                          // arrays: the entry being read
  };

  void OnEvent(Json::parse_event_t event, const Json& parsed);
  std::string ChildPath() const;
  void EntryEnded();

  ReadProblem& m_problem;
  std::vector<Container> m_open;
};

}  // namespace sim
