// The "printers" section of a scenario: the spooler's default printer and printers, the
// printer devices behind USB and parallel ports, the printer class drivers and the spooler.
#pragma once

#include "sim/json_reader.h"
#include "sim/printer_world.h"

namespace sim {

bool ReadPrintersSection(const Json& object, const std::string& path, ReadProblem& problem, PrinterWorld* out);

}  // namespace sim
