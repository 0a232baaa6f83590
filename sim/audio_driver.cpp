// The audio driver's channels, settings and sink.
#include "sim/audio_driver.h"

#include "sim/fault_number.h"

namespace sim {
namespace {
// The sink keeps sizes only; a runaway sender cannot grow it without end.
constexpr size_t kMaxKeptChunks = 65536;
}  // namespace

void AudioDriverModel::OpenChannel(Address address) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_channels[address].open = true;
}

void AudioDriverModel::RegisterChannel(Address address) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_channels[address].registered = true;
}

bool AudioDriverModel::CloseChannel(Address address) {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_channels.erase(address) > 0;
}

std::map<Address, AudioChannel> AudioDriverModel::Channels() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_channels;
}

void AudioDriverModel::SetScoParameters(std::vector<std::uint8_t> parameters) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_parameters = std::move(parameters);
}

std::vector<std::uint8_t> AudioDriverModel::ScoParameters() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_parameters;
}

void AudioDriverModel::SetCodec(Address address, std::uint32_t codecType, std::uint32_t value) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_codec = {address, codecType, value};
}

AudioDriverModel::Codec AudioDriverModel::LastCodec() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_codec;
}

bool AudioDriverModel::TakeAudio(size_t bytes) {
  const std::optional<std::int64_t> failAfter = NumberFault(kAudioDataFailAfterFault);
  std::lock_guard<std::mutex> hold(m_lock);
  if (failAfter && static_cast<std::int64_t>(m_chunks.size()) >= *failAfter) return false;
  if (m_chunks.size() < kMaxKeptChunks) m_chunks.push_back(bytes);
  return true;
}

std::vector<size_t> AudioDriverModel::AudioChunks() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_chunks;
}

void AudioDriverModel::Reset() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_channels.clear();
  m_parameters.clear();
  m_codec = {};
  m_chunks.clear();
}

AudioDriverModel& TheAudioDriver() {
  static AudioDriverModel model;
  return model;
}

}  // namespace sim
