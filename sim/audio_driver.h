// The package's audio driver as the world runs it: a SCO channel per remote address (opened
// or registered, then closed), the SCO parameters and codec last set, and an audio sink that
// keeps the size of every chunk of audio data it was given.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "sim/address.h"

namespace sim {

struct AudioChannel {
  bool open = false;        // opened by this side
  bool registered = false;  // registered for the remote side to open
  bool operator==(const AudioChannel&) const = default;
};

class AudioDriverModel {
 public:
  void OpenChannel(Address address);
  void RegisterChannel(Address address);
  // False when the address has no channel.
  bool CloseChannel(Address address);
  std::map<Address, AudioChannel> Channels() const;

  void SetScoParameters(std::vector<std::uint8_t> parameters);
  std::vector<std::uint8_t> ScoParameters() const;
  void SetCodec(Address address, std::uint32_t codecType, std::uint32_t value);
  struct Codec {
    Address address = 0;
    std::uint32_t type = 0;
    std::uint32_t value = 0;
  };
  Codec LastCodec() const;

  // The sink: false (nothing kept) once so many chunks were taken as the world's
  // "audio.data.failAfter" fault allows.
  bool TakeAudio(size_t bytes);
  std::vector<size_t> AudioChunks() const;

  void Reset();

 private:
  mutable std::mutex m_lock;
  std::map<Address, AudioChannel> m_channels;
  std::vector<std::uint8_t> m_parameters;
  Codec m_codec;
  std::vector<size_t> m_chunks;
};

AudioDriverModel& TheAudioDriver();

inline constexpr char kAudioDataFailAfterFault[] = "audio.data.failAfter";

}  // namespace sim
