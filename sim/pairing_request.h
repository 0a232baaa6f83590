// A pairing request as a remote device (or the local stack starting a pairing) raises it, and
// the answer the machine gave, as the world records them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "sim/address.h"

namespace sim {

// The numbers are those the operating system's authentication calls carry.
enum class PairingMethod : std::uint8_t {
  Legacy = 1,  // a PIN of up to 16 bytes
  OutOfBand = 2,
  NumericComparison = 3,
  PasskeyNotification = 4,  // the machine shows a passkey; nothing is answered
  Passkey = 5,  // the user types the passkey the device shows
};

struct PairingRequest {
  Address address = 0;
  PairingMethod method = PairingMethod::Legacy;
  std::uint32_t numericValue = 0;  // the value to compare, or the passkey to show

  bool operator==(const PairingRequest&) const = default;
};

struct PairingAnswer {
  bool accepted = false;
  std::string pin;  // the PIN bytes as sent (legacy method)
  std::uint32_t passkey = 0;  // passkey method
  bool extendedResponse = false;  // sent with the extended response call
  bool deviceRecordAuthenticated = false;  // the legacy call's device record flag, as given

  bool operator==(const PairingAnswer&) const = default;
};

using PairingTicket = std::uint64_t;

struct PairingOutcome {
  PairingTicket ticket = 0;
  PairingRequest request;
  std::optional<PairingAnswer> answer;  // empty: nobody answered, which the device takes as no
  std::thread::id agentThread;  // where the machine heard the request
  bool Accepted() const { return answer && answer->accepted; }
};

}  // namespace sim
