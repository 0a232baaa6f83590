// The handle table of device contexts and bitmaps.
#include "platform/gdi/gdi_objects.h"

#include <map>
#include <mutex>

namespace zel::gdi::detail {
namespace {

struct Table {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<Bitmap>> bitmaps;
  std::map<uintptr_t, std::shared_ptr<DeviceContext>> dcs;
  uintptr_t next = 0x05000000;  // apart from kernel, icon and module handles
};

Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

}  // namespace

DWORD Bitmap::Get(int x, int y) const {
  const size_t row = bottomUp ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
  const BYTE* p = bits.data() + row * stride + static_cast<size_t>(x) * (bitCount / 8);
  return DWORD{p[2]} << 16 | DWORD{p[1]} << 8 | p[0];
}

void Bitmap::Set(int x, int y, DWORD rgb) {
  const size_t row = bottomUp ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
  BYTE* p = bits.data() + row * stride + static_cast<size_t>(x) * (bitCount / 8);
  p[0] = static_cast<BYTE>(rgb & 0xFF);
  p[1] = static_cast<BYTE>((rgb >> 8) & 0xFF);
  p[2] = static_cast<BYTE>((rgb >> 16) & 0xFF);
  if (bitCount == 32) p[3] = 0;
}

std::shared_ptr<Bitmap> NewBitmap(int width, int height, WORD bitCount, bool bottomUp) {
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bitCount = bitCount;
  b->bottomUp = bottomUp;
  b->stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  b->bits.assign(b->stride * static_cast<size_t>(height), 0);
  return b;
}

HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const uintptr_t handle = t.next;
  t.next += 4;
  t.bitmaps.emplace(handle, std::move(bitmap));
  return reinterpret_cast<HBITMAP>(handle);
}

std::shared_ptr<Bitmap> FindBitmap(HGDIOBJ handle) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.bitmaps.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.bitmaps.end() ? nullptr : it->second;
}

HGDIOBJ HandleOf(const std::shared_ptr<Bitmap>& bitmap) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  for (const auto& [handle, b] : t.bitmaps)
    if (b == bitmap) return reinterpret_cast<HGDIOBJ>(handle);
  return nullptr;
}

HDC AddDc(std::shared_ptr<DeviceContext> dc) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const uintptr_t handle = t.next;
  t.next += 4;
  t.dcs.emplace(handle, std::move(dc));
  return reinterpret_cast<HDC>(handle);
}

std::shared_ptr<DeviceContext> FindDc(HDC handle) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.dcs.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.dcs.end() ? nullptr : it->second;
}

bool RemoveDc(HDC handle) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.dcs.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.dcs.end()) return false;
  if (it->second->bitmap) it->second->bitmap->selected = false;
  t.dcs.erase(it);
  return true;
}

bool RemoveBitmap(HGDIOBJ handle) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.bitmaps.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.bitmaps.end() || it->second->selected) return false;
  t.bitmaps.erase(it);
  return true;
}

}  // namespace zel::gdi::detail
