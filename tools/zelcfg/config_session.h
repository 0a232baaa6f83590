// What the audio, hid and vr commands share: the device argument turned into an initialised
// configuration object, and waiting on this thread's message loop for callbacks to arrive.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "orvapiM/zel_config.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {

// How long a command waits for the stack's answers, on the clock.
inline constexpr unsigned kAnswerWaitMs = 3000;

// The object for the address text, initialised and armed; null after writing the one-line
// failure (*exitCode kExitUsage for a bad address, kExitFailure when Initialize failed).
std::unique_ptr<orvapiM::ZELConfig> OpenConfig(CommandContext& context, const std::string& address, int* exitCode);

// Pumps this thread's messages until done() or timeoutMs have passed; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs = kAnswerWaitMs);

// "on" / "off" into *on; false for anything else.
bool ParseOnOff(const std::string& text, bool* on);

}  // namespace zelcfg
