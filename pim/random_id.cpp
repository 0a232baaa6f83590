// Random identifiers. The generator is seeded once per process: seeding it again on every
// call would give every identifier made within one second the same characters.
#include "pim/random_id.h"

#include <mutex>
#include <random>

void MakeRandomId(char* out) {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  static std::mutex generatorMutex;
  static std::mt19937 generator{std::random_device{}()};
  if (out == nullptr) return;
  std::lock_guard<std::mutex> lock(generatorMutex);
  for (int i = 0; i < 8; ++i) out[i] = kAlphabet[generator() % 36];
  out[8] = '\0';
}
