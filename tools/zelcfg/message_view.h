// How zelcfg shows a message record: a table row (parse messages) or a block of lines (vmsg),
// with the folder, status, addresses, subject, date and a line per content part.
#pragma once

#include <string>
#include <vector>

#include "pim/osif_types.h"

namespace zelcfg {

// The header of the rows, and one row.
std::vector<std::string> MessageRowHeader();
std::vector<std::string> MessageRow(size_t number, tOSIF_STOREID store, tagvObject* object, const std::string& status);
// "Message N (status)" and a line per field and part, then an empty line.
std::string MessageBlock(size_t number, tOSIF_STOREID store, tagvObject* object, const std::string& status);

}  // namespace zelcfg
