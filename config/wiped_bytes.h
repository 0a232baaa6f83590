// A byte buffer that is wiped before its memory goes back, for decrypted plain text.
#pragma once

#include <string.h>

#include <utility>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::config {

class WipedBytes {
 public:
  WipedBytes() = default;
  explicit WipedBytes(size_t size) : m_bytes(size) {}
  ~WipedBytes() { Wipe(); }
  WipedBytes(const WipedBytes&) = delete;
  WipedBytes& operator=(const WipedBytes&) = delete;
  WipedBytes(WipedBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
  WipedBytes& operator=(WipedBytes&& other) noexcept {
    if (this != &other) {
      Wipe();
      m_bytes = std::move(other.m_bytes);
      other.m_bytes.clear();
    }
    return *this;
  }

  BYTE* data() { return m_bytes.data(); }
  const BYTE* data() const { return m_bytes.data(); }
  size_t size() const { return m_bytes.size(); }
  // Shrinking keeps the capacity, so the tail is wiped with the rest at the end.
  void shrink(size_t size) {
    if (size < m_bytes.size()) {
      explicit_bzero(m_bytes.data() + size, m_bytes.size() - size);
      m_bytes.resize(size);
    }
  }

 private:
  void Wipe() {
    if (!m_bytes.empty()) explicit_bzero(m_bytes.data(), m_bytes.size());
  }
  std::vector<BYTE> m_bytes;
};

}  // namespace zel::config
