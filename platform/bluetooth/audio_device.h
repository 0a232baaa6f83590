// The package's audio driver, "\\.\ZELAVDT", over the world's audio driver model
// (sim/audio_driver.h): SCO channels per remote address, the streaming status, audio data
// into the sink, SCO parameters, codec and the local radio's LMP features. Inputs and replies
// are checked for their exact sizes (ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER);
// an absent driver (the scenario's drivers.audio.present) cannot be opened
// (ERROR_FILE_NOT_FOUND).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/bluetooth/audio_device_codes.h"

namespace zel::bluetooth {

// World faults: "audio.openSco.error" (a Win32 error the open-SCO-channel request fails
// with), "audio.data.failAfter" (n: audio data fails with ERROR_GEN_FAILURE once the sink has
// taken n chunks) and "audio.<request>.error" for the others (registerSco, closeSco,
// streamingStatus, setParameters, setCodec, radioCaps). Opening a channel to a device that is
// not connected fails with ERROR_DEVICE_NOT_CONNECTED.
inline constexpr char kAudioOpenScoErrorFault[] = "audio.openSco.error";

void RegisterAudioDevice();

struct AudioDeviceRequest {
  DWORD code = 0;
  std::vector<BYTE> input;
};
std::vector<AudioDeviceRequest> AudioDeviceRequests();
void ClearAudioDeviceRequests();
// How many handles of the device are open now.
size_t OpenAudioDeviceHandles();

}  // namespace zel::bluetooth
