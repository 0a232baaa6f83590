// A scenario device's PIM stores: the host files whose objects its phone book, calendar,
// notes and messages hold ("" for none).
#pragma once

#include <string>

namespace sim {

struct PimStoreFiles {
  std::string contacts;
  std::string calendar;
  std::string notes;
  std::string messages;

  bool Empty() const { return contacts.empty() && calendar.empty() && notes.empty() && messages.empty(); }
  bool operator==(const PimStoreFiles&) const = default;
};

}  // namespace sim
