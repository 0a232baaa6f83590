// The audio device's SCO control blocks and requests.
#include "stack/ms_sco.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/udp_log.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/audio_device_codes.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "stack/btm_if_state.h"
#include "stack/ms_conversions.h"

namespace {

std::mutex g_blocksLock;  // not held while a callback runs
tMS_SCO_CB g_blocks[MS_SCO_MAX_BLOCKS] = {};
std::atomic<tBTM_SCO_CB> g_defaultConnect{nullptr};
std::atomic<tBTM_SCO_CB> g_defaultDisconnect{nullptr};
std::mutex g_voiceDemandLock;  // exists from load, so the first users may race
std::atomic<tBTM_VOLUME_LEVEL_CB> g_volumeLevel{nullptr};
std::atomic<HANDLE> g_dataHandle{INVALID_HANDLE_VALUE};

constexpr BD_ADDR kNoAddress = {};

HANDLE OpenAudioDevice() {
  return CreateFileW(ZEL_AUDIO_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The log form of an address: bytes 2 to 5 as a little-endian 32-bit value, then bytes 0 and 1
// as a little-endian 16-bit value.
DWORD High(const BYTE* a) { return a[2] | a[3] << 8 | a[4] << 16 | static_cast<DWORD>(a[5]) << 24; }
DWORD Low(const BYTE* a) { return a[0] | a[1] << 8; }

bool IsZero(const BYTE* a) { return std::memcmp(a, kNoAddress, BD_ADDR_LEN) == 0; }

tMS_SCO_CB* FindLocked(const BD_ADDR bd_addr) {
  if (bd_addr == nullptr || IsZero(bd_addr)) return nullptr;
  for (tMS_SCO_CB& b : g_blocks) {
    if (std::memcmp(b.bd_addr, bd_addr, BD_ADDR_LEN) == 0) return &b;
  }
  return nullptr;
}

HRESULT AddressRequest(DWORD code, const BYTE* bd_addr) {
  BLUETOOTH_ADDRESS address;
  BDAToBthAddr(&address, bd_addr);
  return ms_sco_ioctl(code, &address, ZELAVDT_ADDRESS_BYTES, nullptr, 0, nullptr);
}

UINT16 IndexOf(const tMS_SCO_CB& b) { return static_cast<UINT16>(b.slot + BTM_FIRST_MS_SCO_INDEX); }

HRESULT VoiceDemand(const char* name, const BD_ADDR bd_addr, UINT8 connect, UINT8 value) {
  std::lock_guard<std::mutex> hold(g_voiceDemandLock);
  const tBTM_VOICE_DEMAND_CB cb = btm_if::TheCallbacks().voiceDemand.load();
  LogMsg(1, "[%s]: found callback: %s", name, cb ? "TRUE" : "FALSE");
  HRESULT result = E_INVALIDARG;
  if (cb != nullptr) {
    BD_ADDR address;
    std::memcpy(address, bd_addr, BD_ADDR_LEN);
    cb(address, 1, connect, value);
    result = S_OK;
  }
  LogMsg(1, "[%s] Exit ... ", name);
  return result;
}

}  // namespace

HANDLE ms_av_open_data_handle() {
  const HANDLE h = OpenAudioDevice();
  const HANDLE old = g_dataHandle.exchange(h);
  if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
  return h;
}

void ms_av_close_data_handle() {
  const HANDLE old = g_dataHandle.exchange(INVALID_HANDLE_VALUE);
  if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
}

void ms_av_send_data(const BYTE* data, DWORD length) {
  const HANDLE h = g_dataHandle.load();
  if (h == INVALID_HANDLE_VALUE) {
    LogMsg(1, "ms_av_send_data. invalid handle. len=%d", length);
    return;
  }
  if (data == nullptr) return;
  for (DWORD sent = 0; sent < length;) {
    const DWORD chunk = std::min(length - sent, ZELAVDT_MAX_AUDIO_CHUNK);
    DWORD returned = 0;
    if (!DeviceIoControl(h, ZELAVDT_AUDIO_DATA, const_cast<BYTE*>(data + sent), chunk, nullptr, 0, &returned,
                         nullptr)) {
      const DWORD error = GetLastError();
      LogMsg(1, "***** ms_av_send_data: DeviceIoControl failed, GetLastError = %d (0x%x)", error, error);
      return;
    }
    sent += chunk;
  }
}

HRESULT ms_sco_ioctl(DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size, DWORD* returned) {
  const HANDLE h = OpenAudioDevice();
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    LogMsg(1, "***** ms_sco_ioctl: CreateFile  failed, GetLastError = %d (0x%x)", error, error);
    return HRESULT_FROM_WIN32(error);
  }
  DWORD got = 0;
  HRESULT result = S_OK;
  if (!DeviceIoControl(h, code, const_cast<void*>(in), in_size, out, out_size, &got, nullptr)) {
    const DWORD error = GetLastError();
    LogMsg(1, "***** ms_sco_ioctl: DeviceIoControl failed, GetLastError = %d (0x%x)", error, error);
    result = HRESULT_FROM_WIN32(error);
  }
  if (returned != nullptr) *returned = got;
  CloseHandle(h);
  return result;
}

HRESULT ms_register_sco_channel(const BD_ADDR bd_addr) {
  LogMsg(1, "ms_register_sco_channel: about to register SCO channel");
  const HRESULT hr = AddressRequest(ZELAVDT_SCO_REGISTER_CHANNEL, bd_addr);
  if (FAILED(hr)) LogMsg(1, "ms_register_sco_channel: Register failed! 0x%x\n", hr);
  return hr;
}

bool ms_sco_streaming_status(BOOL* is_capture, BOOL* is_render) {
  BYTE reply[ZELAVDT_STREAMING_STATUS_BYTES] = {};
  DWORD got = 0;
  const HRESULT hr = ms_sco_ioctl(ZELAVDT_SCO_STREAMING_STATUS, nullptr, 0, reply, sizeof reply, &got);
  bool running = false;
  if (SUCCEEDED(hr) && got == sizeof reply) {
    const DWORD capture = reply[0] | reply[1] << 8 | reply[2] << 16 | static_cast<DWORD>(reply[3]) << 24;
    const DWORD render = reply[4] | reply[5] << 8 | reply[6] << 16 | static_cast<DWORD>(reply[7]) << 24;
    LogMsg(1, "ms_sco_streaming_status: DeviceIoControl  returned isCapture=%d isRender=%d", capture, render);
    if (is_capture != nullptr) *is_capture = capture != 0;
    if (is_render != nullptr) *is_render = render != 0;
    running = capture != 0 || render != 0;
  } else {
    const DWORD error = SUCCEEDED(hr) ? ERROR_INVALID_DATA : static_cast<DWORD>(hr) & 0xFFFF;
    LogMsg(1, "***** ms_sco_streaming_status: DeviceIoControl  failed, GetLastError = %d (0x%x)", error, error);
  }
  LogMsg(1, "ms_sco_streaming_status: exits");
  return running;
}

tMS_SCO_CB* ms_sco_find(const BD_ADDR bd_addr) {
  std::lock_guard<std::mutex> hold(g_blocksLock);
  return FindLocked(bd_addr);
}

bool ms_sco_is_empty_address(const tMS_SCO_CB* block) { return block == nullptr || IsZero(block->bd_addr); }

tMS_SCO_CB* ms_sco_get_empty(const BD_ADDR bd_addr) {
  if (bd_addr == nullptr || IsZero(bd_addr)) return nullptr;
  std::lock_guard<std::mutex> hold(g_blocksLock);
  if (FindLocked(bd_addr) != nullptr) {
    LogMsg(1, "***** ms_sco_get_empty: SCO control blocs exists already for BD_ADDR %08x%04x", High(bd_addr),
           Low(bd_addr));
    return nullptr;
  }
  for (UINT16 slot = 0; slot < MS_SCO_MAX_BLOCKS; ++slot) {
    tMS_SCO_CB& b = g_blocks[slot];
    if (!IsZero(b.bd_addr)) continue;
    b = tMS_SCO_CB{};
    b.slot = slot;
    std::memcpy(b.bd_addr, bd_addr, BD_ADDR_LEN);
    return &b;
  }
  return nullptr;
}

int ms_allocate_sco_control_block(const BD_ADDR bd_addr) {
  if (bd_addr == nullptr) return 0;
  LogMsg(1, "ms_allocate_sco_control_block: BD_ADDR %08x%04x", High(bd_addr), Low(bd_addr));
  if (ms_sco_find(bd_addr) != nullptr) {
    LogMsg(1, "ms_allocate_sco_control_block: SCO control blocs exists already");
    return 0;
  }
  ms_sco_get_empty(bd_addr);
  return 0;
}

tMS_SCO_CB* ms_sco_connect(const BD_ADDR bd_addr, BOOL is_orig, tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb) {
  if (bd_addr == nullptr) return nullptr;
  LogMsg(1, "ms_sco_connect is_orig=%d BD_ADDR %08x%04x", is_orig ? 1 : 0, High(bd_addr), Low(bd_addr));
  tMS_SCO_CB* block = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    block = FindLocked(bd_addr);
    if (block != nullptr) {
      block->p_conn_cb = p_conn_cb;
      block->p_disc_cb = p_disc_cb;
      block->is_orig = is_orig ? 1 : 0;
    }
  }
  if (block == nullptr) {
    LogMsg(1, "ms_sco_connect: SCO control block doesn't exist");
    return nullptr;
  }
  if (is_orig) {
    LogMsg(1, "ms_sco_connect: about to open SCO channel");
    const HRESULT hr = AddressRequest(ZELAVDT_SCO_OPEN_CHANNEL, bd_addr);
    if (FAILED(hr)) {
      const DWORD error = static_cast<DWORD>(hr) & 0xFFFF;
      LogMsg(1, "***** ms_sco_connect: DeviceIoControl  failed, GetLastError = %d (0x%x)", error, error);
      ms_sco_delete(block, TRUE);
      return nullptr;
    }
  }
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    block->connected = 1;
  }
  LogMsg(1, "ms_sco_connect: exits");
  return block;
}

void ms_sco_close_channel(tMS_SCO_CB* block, BOOL no_callback) {
  if (block == nullptr) return;
  BD_ADDR address;
  tBTM_SCO_CB disconnect = nullptr;
  UINT16 index = 0;
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    std::memcpy(address, block->bd_addr, BD_ADDR_LEN);
    LogMsg(1, "ms_sco_close_channel for BD_ADDR %08x%04x", High(address), Low(address));
    if (IsZero(address)) {
      LogMsg(1, "ms_sco_close_channel: SCO is closed already index %d", IndexOf(*block));
      return;
    }
    if (!block->connected) {
      LogMsg(1, "ms_sco_close_channel : not connected.");
      return;
    }
    block->connected = 0;
    disconnect = block->p_disc_cb;
    index = IndexOf(*block);
  }
  const HRESULT hr = AddressRequest(ZELAVDT_SCO_CLOSE_CHANNEL, address);
  if (FAILED(hr)) {
    LogMsg(1, "***** ms_sco_close_channel: DeviceIoControl(ZELAVDT_SCO_CLOSE_CHANNEL)  failed: 0x%x... Bailing", hr);
    return;
  }
  LogMsg(1, "ms_sco_close_channel : about to call callback");
  if (!no_callback && disconnect != nullptr) disconnect(index);
  LogMsg(1, "ms_sco_close_channel : exits");
}

void ms_sco_delete(tMS_SCO_CB* block, BOOL no_callback) {
  if (block == nullptr) return;
  LogMsg(1, "ms_sco_delete for BD_ADDR %08x%04x", High(block->bd_addr), Low(block->bd_addr));
  ms_sco_close_channel(block, no_callback);
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    *block = tMS_SCO_CB{};
  }
  LogMsg(1, "ms_sco_delete: exits");
}

void ms_sco_delete_all() {
  for (tMS_SCO_CB& b : g_blocks) ms_sco_delete(&b, FALSE);
}

tMS_SCO_CB* ms_sco_block_of_index(UINT16 sco_inx) {
  if (sco_inx < BTM_FIRST_MS_SCO_INDEX || sco_inx >= BTM_FIRST_MS_SCO_INDEX + MS_SCO_MAX_BLOCKS) return nullptr;
  return &g_blocks[sco_inx - BTM_FIRST_MS_SCO_INDEX];
}

HRESULT ms_sco_connect_event(const BD_ADDR bd_addr) {
  tBTM_SCO_CB cb = nullptr;
  UINT16 index = 0;
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    tMS_SCO_CB* block = FindLocked(bd_addr);
    LogMsg(1, "[%s]: found sco cb: %s", "ms_sco_connect_event", block ? "TRUE" : "FALSE");
    if (block == nullptr) return E_INVALIDARG;
    block->connected = 1;
    cb = block->p_conn_cb ? block->p_conn_cb : g_defaultConnect.load();
    index = IndexOf(*block);
  }
  if (cb != nullptr) cb(index);
  return S_OK;
}

HRESULT ms_sco_disconnect_event(const BD_ADDR bd_addr) {
  tBTM_SCO_CB cb = nullptr;
  UINT16 index = 0;
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    tMS_SCO_CB* block = FindLocked(bd_addr);
    LogMsg(1, "[%s]: found sco cb: %s", "ms_sco_disconnect_event", block ? "TRUE" : "FALSE");
    if (block == nullptr) return E_INVALIDARG;
    // The link is down: a later close must not report it down again.
    block->connected = 0;
    cb = block->p_disc_cb ? block->p_disc_cb : g_defaultDisconnect.load();
    index = IndexOf(*block);
  }
  if (cb != nullptr) cb(index);
  return S_OK;
}

HRESULT ms_sco_connect_request(const BD_ADDR bd_addr, UINT8 value) {
  if (bd_addr == nullptr) return E_INVALIDARG;
  return VoiceDemand("ms_sco_connect_request", bd_addr, 1, value);
}

HRESULT ms_sco_disconnect_request(const BD_ADDR bd_addr, UINT8 value) {
  if (bd_addr == nullptr) return E_INVALIDARG;
  return VoiceDemand("ms_sco_disconnect_request", bd_addr, 0, value);
}

void ms_sco_set_default_callbacks(tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb) {
  g_defaultConnect = p_conn_cb;
  g_defaultDisconnect = p_disc_cb;
}

void ms_sco_set_voice_demand_callback(tBTM_VOICE_DEMAND_CB p_callback) {
  std::lock_guard<std::mutex> hold(g_voiceDemandLock);
  btm_if::TheCallbacks().voiceDemand = p_callback;
}

bool ms_sco_has_voice_demand_callback() {
  std::lock_guard<std::mutex> hold(g_voiceDemandLock);
  return btm_if::TheCallbacks().voiceDemand.load() != nullptr;
}

void ms_sco_set_volume_level_callback(tBTM_VOLUME_LEVEL_CB p_callback) { g_volumeLevel = p_callback; }

int ms_forward_volume_level(UINT32 v1, UINT32 v2, UINT32 v3, UINT32 v4) {
  if (auto cb = g_volumeLevel.load()) cb(v1, v2, v3, v4);
  return 0;
}

UINT8 ms_forward_pin_request(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name) {
  const tBTM_PIN_CB cb = btm_if::TheCallbacks().pin.load();
  return cb ? cb(bd_addr, dev_class, bd_name) : BTM_IF_WRONG_MODE;
}
