// The scenario's "vr" list: the voice-recognition statuses each operation brings.
#pragma once

#include <string>
#include <vector>

#include "sim/json_reader.h"
#include "sim/vr_status_step.h"

namespace sim {

inline constexpr size_t kMaxVrSteps = 256;
inline constexpr size_t kMaxVrTextBytes = 1024;

bool ReadVrSection(const Json& array, const std::string& path, ReadProblem& problem, std::vector<VrStatusStep>* out);

}  // namespace sim
