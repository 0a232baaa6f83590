// Aligned text tables for the command's output: columns padded to their widest cell and
// separated by two spaces, no trailing blanks.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zelcfg {

class TextTable {
 public:
  // Cells are made printable here; rows may be shorter than others.
  void AddRow(const std::vector<std::string>& cells);
  void Write(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> m_rows;
};

}  // namespace zelcfg
