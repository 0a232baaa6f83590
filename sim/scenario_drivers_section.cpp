// Reading the "drivers" section: {"stack": {...}, "audio": {...}, "features": "8 hex bytes"}.
#include "sim/scenario_drivers_section.h"

#include <algorithm>
#include <vector>

namespace sim {
namespace {

constexpr size_t kMaxFeatureText = 64;

bool ReadStack(const Json& value, const std::string& path, ReadProblem& problem, StackDriverDescription* out) {
  ObjectReader r(value, path, problem);
  StackDriverDescription stack;
  r.Bool("present", &stack.present);
  r.Unsigned("version", Presence::Optional, &stack.version);
  if (!r.RejectUnknownMembers()) return false;
  *out = stack;
  return true;
}

bool ReadAudio(const Json& value, const std::string& path, ReadProblem& problem, AudioDriverDescription* out) {
  ObjectReader r(value, path, problem);
  AudioDriverDescription audio;
  r.Bool("present", &audio.present);
  r.Bool("capture", &audio.capture);
  r.Bool("render", &audio.render);
  if (!r.RejectUnknownMembers()) return false;
  *out = audio;
  return true;
}

bool ReadFeatures(const std::string& text, const std::string& path, ReadProblem& problem,
                  std::array<std::uint8_t, 8>* out) {
  std::vector<std::uint8_t> bytes;
  if (!ReadHexBytes(Json(text), path, out->size(), &bytes, problem)) return false;
  if (bytes.size() != out->size()) return problem.Fail(path, "not 8 hex bytes");
  std::copy(bytes.begin(), bytes.end(), out->begin());
  return true;
}

}  // namespace

bool ReadDriversSection(const Json& value, const std::string& path, ReadProblem& problem, DriversDescription* out) {
  ObjectReader r(value, path, problem);
  DriversDescription drivers;
  const Json* stack = r.Object("stack");
  const Json* audio = r.Object("audio");
  std::string features;
  const bool hasFeatures = value.is_object() && value.contains("features");
  if (!r.String("features", Presence::Optional, kMaxFeatureText, &features) || !r.RejectUnknownMembers()) return false;
  if ((stack && !ReadStack(*stack, MemberPath(path, "stack"), problem, &drivers.stack)) ||
      (audio && !ReadAudio(*audio, MemberPath(path, "audio"), problem, &drivers.audio)) ||
      (hasFeatures && !ReadFeatures(features, MemberPath(path, "features"), problem, &drivers.features)))
    return false;
  *out = drivers;
  return true;
}

}  // namespace sim
