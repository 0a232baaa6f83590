// The audio driver stand-in: checks each request and answers it from the world.
#include "platform/bluetooth/audio_device.h"

#include <atomic>
#include <string>

#include "platform/base/win_error.h"
#include "platform/kernel/bounded_record_log.h"
#include "sim/audio_driver.h"
#include "sim/fault_number.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

// One accepted request. Start finds the row by control code and checks sizes and faults from it,
// so Answer can index its input and reply without checks of its own.
struct AudioRequestKind {
  DWORD code;
  const char* faultName;
  DWORD minInput;
  DWORD maxInput;
  DWORD replyBytes;
};

// Equal minimum and maximum demand an exact input size, and 0, 0 refuses any input. Audio data
// alone takes a range, from one byte to the largest chunk.
constexpr AudioRequestKind kAudioRequests[] = {
    {ZELAVDT_SCO_OPEN_CHANNEL, "openSco", ZELAVDT_ADDRESS_BYTES, ZELAVDT_ADDRESS_BYTES, 0},
    {ZELAVDT_SCO_REGISTER_CHANNEL, "registerSco", ZELAVDT_ADDRESS_BYTES, ZELAVDT_ADDRESS_BYTES, 0},
    {ZELAVDT_SCO_CLOSE_CHANNEL, "closeSco", ZELAVDT_ADDRESS_BYTES, ZELAVDT_ADDRESS_BYTES, 0},
    {ZELAVDT_SCO_STREAMING_STATUS, "streamingStatus", 0, 0, ZELAVDT_STREAMING_STATUS_BYTES},
    {ZELAVDT_AUDIO_DATA, "data", 1, ZELAVDT_MAX_AUDIO_CHUNK, 0},
    {ZELAVDT_SCO_SET_PARS, "setParameters", ZELAVDT_SCO_PARS_BYTES, ZELAVDT_SCO_PARS_BYTES, 0},
    {ZELAVDT_SCO_SET_CODEC, "setCodec", ZELAVDT_CODEC_BYTES, ZELAVDT_CODEC_BYTES, 0},
    {ZELAVDT_GET_LOCAL_RADIO_CAPS, "radioCaps", 0, 0, ZELAVDT_LMP_FEATURE_BYTES},
};

kernel::BoundedRecordLog<AudioDeviceRequest, 1'000'000>& RequestLog() {
  static kernel::BoundedRecordLog<AudioDeviceRequest, 1'000'000> log;
  return log;
}

std::atomic<size_t> g_openHandles{0};

// The 8-byte Windows address: little-endian, the top two bytes zero.
sim::Address WindowsAddress(const std::vector<BYTE>& in, size_t at) {
  // Walks from the last byte down, so the first byte ends up lowest: 02 01 followed by six zeros
  // gives 0x0102. The input must hold 8 bytes from the given offset.
  sim::Address a = 0;
  for (size_t i = 8; i-- > 0;) a = a << 8 | in[at + i];
  return a;
}

// Little-endian as well: 80 3E 00 00 gives 0x3E80, which is 16000.
std::uint32_t Le32(const std::vector<BYTE>& in, size_t at) {
  std::uint32_t v = 0;
  for (size_t i = 4; i-- > 0;) v = v << 8 | in[at + i];
  return v;
}

class AudioDevice : public file::DeviceHandler {
 public:
  DWORD OpenInstance(DWORD, std::uint64_t) override {
    // The driver's presence is checked only here; requests on a handle that is already open do not
    // look at it again. A refused open leaves the handle count alone.
    if (!sim::TheWorld().Snapshot().drivers.audio.present) return ERROR_FILE_NOT_FOUND;
    ++g_openHandles;
    return ERROR_SUCCESS;
  }
  void CloseInstance(std::uint64_t) override { --g_openHandles; }

  void Start(std::shared_ptr<file::IoRequest> request) override {
    // Recorded before any check, so refused requests appear in the log too.
    RequestLog().Add({request->ControlCode(), request->Input()});
    const AudioRequestKind* kind = nullptr;
    for (const auto& k : kAudioRequests) {
      // Only control requests can match a row; any other kind ends as ERROR_INVALID_FUNCTION.
      if (request->Kind() == file::IoKind::Control && k.code == request->ControlCode()) kind = &k;
    }
    if (kind == nullptr) {
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
    }
    const auto& in = request->Input();
    if (in.size() < kind->minInput || in.size() > kind->maxInput) {
      request->Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    if (request->OutputCapacity() < kind->replyBytes) {
      request->Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    // Faults come after the size checks, so a badly sized request reports its size error even when
    // a fault is set. A fault value of 0 counts as none, and a real one returns before the driver
    // model is touched.
    if (const auto error = sim::NumberFault(std::string("audio.") + kind->faultName + ".error"); error && *error) {
      request->Complete(static_cast<DWORD>(*error));
      return;
    }
    // Zero-filled at the row's size, so Answer writes only the bytes that differ from zero.
    std::vector<BYTE> reply(kind->replyBytes, 0);
    const DWORD error = Answer(kind->code, in, reply);
    if (error != ERROR_SUCCESS) {
      request->Complete(error);
      return;
    }
    request->Complete(ERROR_SUCCESS, reply);
  }

 private:
  static DWORD Answer(DWORD code, const std::vector<BYTE>& in, std::vector<BYTE>& reply) {
    auto& audio = sim::TheAudioDriver();
    switch (code) {
      case ZELAVDT_SCO_OPEN_CHANNEL: {
        const sim::Address a = WindowsAddress(in, 0);
        const auto device = sim::TheWorld().Device(a);
        // Opening needs a device the world knows and has connected; registering a channel below
        // makes no such check.
        if (!device || !device->connected) return ERROR_DEVICE_NOT_CONNECTED;
        audio.OpenChannel(a);
        return ERROR_SUCCESS;
      }
      case ZELAVDT_SCO_REGISTER_CHANNEL: audio.RegisterChannel(WindowsAddress(in, 0)); return ERROR_SUCCESS;
      case ZELAVDT_SCO_CLOSE_CHANNEL:
        return audio.CloseChannel(WindowsAddress(in, 0)) ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
      case ZELAVDT_SCO_STREAMING_STATUS: {
        const auto streams = sim::TheWorld().Snapshot().drivers.audio;
        // The flags sit at offsets 0 and 4, and the bytes between them stay 0. With only capture
        // running, byte 0 is 1 and byte 4 is 0.
        reply[0] = streams.capture ? 1 : 0;
        reply[4] = streams.render ? 1 : 0;
        return ERROR_SUCCESS;
      }
      // The model is given just the chunk's length, not its bytes.
      case ZELAVDT_AUDIO_DATA: return audio.TakeAudio(in.size()) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
      case ZELAVDT_SCO_SET_PARS: audio.SetScoParameters(in); return ERROR_SUCCESS;
      // The address fills bytes 0 to 7 and the two numbers start at 8 and 12, so the row's input
      // size must be at least 16.
      case ZELAVDT_SCO_SET_CODEC: audio.SetCodec(WindowsAddress(in, 0), Le32(in, 8), Le32(in, 12)); return ERROR_SUCCESS;
      case ZELAVDT_GET_LOCAL_RADIO_CAPS: {
        const auto radio = sim::TheWorld().Radio();
        if (!radio || !radio->poweredOn) return ERROR_DEVICE_NOT_CONNECTED;
        const auto features = sim::TheWorld().Snapshot().drivers.features;
        // Copies the whole feature array, so the row's reply size must not be smaller than it.
        std::copy(features.begin(), features.end(), reply.begin());
        return ERROR_SUCCESS;
      }
      // Reached only by a code that has a row in the table but no case here.
      default: return ERROR_INVALID_FUNCTION;
    }
  }
};

}  // namespace

void RegisterAudioDevice() {
  // The model and the log are emptied before the device is registered, so a new registration
  // starts without earlier channels or requests. The open handle count is not reset.
  sim::TheAudioDriver().Reset();
  RequestLog().Clear();
  // Drops the four characters of the "\\.\" prefix, leaving the bare device name for registration.
  file::RegisterDevice(std::u16string_view(ZEL_AUDIO_DEVICE).substr(4), std::make_shared<AudioDevice>());
}

// Returns the records by value, so clearing the log later does not change a list already taken.
std::vector<AudioDeviceRequest> AudioDeviceRequests() { return RequestLog().Records(); }
void ClearAudioDeviceRequests() { RequestLog().Clear(); }
size_t OpenAudioDeviceHandles() { return g_openHandles.load(); }

}  // namespace zel::bluetooth
