// libFuzzer target for the dialer's reply parser: the input is what a modem sends, byte by
// byte as the reader thread hands it over; a 0xFF byte stands for the next command's reset.
// Whatever comes, nothing is stored past the parser's limits.
#include <cstdint>
#include <cstdlib>

#include "dialup/dialer.h"
#include "platform/kernel/clock.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zel::clock::UseManualClock();  // answers are only polled
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CDialer* dialer = new CDialer;  // one object, as across the commands of a call
  dialer->ResetParser();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) {
      dialer->ResetParser();
      continue;
    }
    dialer->FireChar(static_cast<char>(data[i]));
  }
  const int answer = dialer->WaitAnswer(0);
  if (answer < -1 || answer > 1) std::abort();
  if (dialer->InfoLine().size() >= CDialer::kLineBytes || dialer->AllLines().size() >= CDialer::kLineBytes ||
      dialer->ReceivedText().size() >= CDialer::kTextBytes)
    std::abort();
  return 0;
}
