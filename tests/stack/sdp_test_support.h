// SDP test helpers: records written as hex, data in exactly sized heap blocks (so a read past
// the data is an AddressSanitizer error), discovery databases of a given size, and walks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <mutex>

#include "core/udp_log.h"
#include "platform/registry/test_registry.h"
#include "platform/winsock/winsock_inspection.h"
#include "sim/world.h"
#include "stack/sdp_database.h"
#include "stack/sdp_record_parser.h"
#include "stack/sdp_trace.h"
#include "tests/sim/sdp_test_bytes.h"

namespace sdp_test {

using Bytes = std::vector<BYTE>;
using sim_test::HexBytes;

inline constexpr BD_ADDR kDevice = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};

// Exactly the given bytes and nothing after them.
class ExactData {
 public:
  explicit ExactData(const Bytes& bytes) : m_size(bytes.size()), m_data(new BYTE[bytes.size()]) {
    if (m_size > 0) std::memcpy(m_data.get(), bytes.data(), m_size);
  }
  const BYTE* begin() const { return m_data.get(); }
  const BYTE* end() const { return m_data.get() + m_size; }

 private:
  size_t m_size;
  std::unique_ptr<BYTE[]> m_data;
};

// A discovery database in a block of exactly `bytes` bytes.
class TestDatabase {
 public:
  explicit TestDatabase(UINT32 bytes = 16384) : m_bytes(bytes), m_block(new BYTE[bytes]) {
    EXPECT_TRUE(SDP_InitDiscoveryDb(Db(), bytes, 0, nullptr, 0, nullptr));
  }
  tSDP_DISCOVERY_DB* Db() { return reinterpret_cast<tSDP_DISCOVERY_DB*>(m_block.get()); }
  tSDP_DISC_REC* FirstRecord() { return Db()->p_first_rec; }
  int RecordCount() {
    int n = 0;
    for (tSDP_DISC_REC* r = FirstRecord(); r != nullptr; r = r->p_next_rec) ++n;
    return n;
  }
  // save_attr_seq over the record, held in an exact block.
  bool Parse(const Bytes& record) {
    const ExactData data(record);
    tCONN_CB ccb{};
    std::memcpy(ccb.device_address, kDevice, BD_ADDR_LEN);
    ccb.p_db = Db();
    return save_attr_seq(&ccb, data.begin(), data.end()) == data.end();
  }
  bool Parse(const char* hex) { return Parse(HexBytes(hex)); }

 private:
  UINT32 m_bytes;
  std::unique_ptr<BYTE[]> m_block;
};

inline UINT8 Type(const tSDP_DISC_ATTR* a) { return SDP_DISC_ATTR_TYPE(a->attr_len_type); }
inline UINT16 Length(const tSDP_DISC_ATTR* a) { return SDP_DISC_ATTR_LEN(a->attr_len_type); }

inline std::vector<const tSDP_DISC_ATTR*> Chain(const tSDP_DISC_ATTR* first) {
  std::vector<const tSDP_DISC_ATTR*> out;
  for (const tSDP_DISC_ATTR* a = first; a != nullptr; a = a->p_next_attr) out.push_back(a);
  return out;
}
inline std::vector<const tSDP_DISC_ATTR*> TopLevel(const tSDP_DISC_REC* r) { return Chain(r->p_first_attr); }
inline std::vector<const tSDP_DISC_ATTR*> Children(const tSDP_DISC_ATTR* a) {
  return Chain(a->attr_value.p_sub_attr);
}
inline std::string Text(const tSDP_DISC_ATTR* a) {
  return std::string(reinterpret_cast<const char*>(sdp_attr_value_bytes(a)), Length(a));
}
inline Bytes ValueBytes(const tSDP_DISC_ATTR* a) {
  const BYTE* p = sdp_attr_value_bytes(a);
  return Bytes(p, p + Length(a));
}

// The native log's lines while it lives, with the SDP trace level set to `level`.
class ScopedSdpLog {
 public:
  explicit ScopedSdpLog(BYTE level) {
    sdp_set_trace_level(level);
    zel::core::SetLogMsgObserver([this](int, std::string_view text) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.emplace_back(text);
    });
  }
  ~ScopedSdpLog() {
    zel::core::SetLogMsgObserver(nullptr);
    sdp_set_trace_level(0);
  }
  ScopedSdpLog(const ScopedSdpLog&) = delete;
  ScopedSdpLog& operator=(const ScopedSdpLog&) = delete;
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// A private registry (the trace and log settings are read from it), a fresh world and a fresh
// Winsock stand-in.
class SdpTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::winsock::ResetForTest(); }
  void TearDown() override { zel::winsock::ResetForTest(); }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

}  // namespace sdp_test
