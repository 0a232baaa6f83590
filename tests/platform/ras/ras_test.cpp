// The RAS stand-in: listing connections with the size rules, notification of a connection's
// end, and the error texts of the RAS range.
#include "platform/ras/ras.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"

namespace {

class RasTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::ras::ResetConnections(); }
  void TearDown() override { zel::ras::ResetConnections(); }
};

TEST_F(RasTest, ListingAsksForABufferThatHoldsEveryConnection) {
  zel::ras::AddConnection(u"First", u"Modem A");
  const HRASCONN second = zel::ras::AddConnection(u"Second");
  RASCONNW one{};
  one.dwSize = sizeof one;
  DWORD cb = sizeof one;
  DWORD count = 0;
  // The buffer holds one record but two exist, so cb is raised to twice the record size; the next
  // enumeration passes it on unchanged.
  EXPECT_EQ(RasEnumConnectionsW(&one, &cb, &count), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(cb, 2 * sizeof(RASCONNW));
  EXPECT_EQ(count, 2u);
  std::vector<RASCONNW> all(2);
  // Only the first record needs its dwSize; the second is left at zero and is still filled.
  all[0].dwSize = sizeof(RASCONNW);
  EXPECT_EQ(RasEnumConnectionsW(all.data(), &cb, &count), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(all[0].szEntryName), u"First");
  EXPECT_EQ(std::u16string(all[0].szDeviceName), u"Modem A");
  EXPECT_EQ(all[1].hrasconn, second);
  all[0].dwSize = 12;
  EXPECT_EQ(RasEnumConnectionsW(all.data(), &cb, &count), ERROR_INVALID_SIZE);
}

TEST_F(RasTest, NoConnectionsFitAnyBuffer) {
  RASCONNW one{};
  one.dwSize = sizeof one;
  DWORD cb = sizeof one;
  // Starts at 9 so that the 0 expected below must have been written by the call.
  DWORD count = 9;
  EXPECT_EQ(RasEnumConnectionsW(&one, &cb, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(cb, 0u);
}

TEST_F(RasTest, AnEndingConnectionSignalsTheEventsRegisteredForIt) {
  const HRASCONN connection = zel::ras::AddConnection(u"Phone");
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(RasConnectionNotificationW(connection, event, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RasConnectionNotificationW(connection, nullptr, RASCN_Disconnection), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RasConnectionNotificationW(connection, event, RASCN_Connection | RASCN_Disconnection), ERROR_SUCCESS);
  // Registering does not signal the event by itself, even though RASCN_Connection is among the
  // flags and the connection already exists.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(zel::ras::EndConnection(connection));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(zel::ras::EndConnection(connection));
  EXPECT_EQ(RasConnectionNotificationW(connection, event, RASCN_Disconnection), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

TEST_F(RasTest, EveryNumberOfTheRangeHasATextAndOthersNone) {
  WCHAR text[256] = {};
  EXPECT_EQ(RasGetErrorStringW(600, text, 256), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"An operation is pending.");
  // The last number of the range, 600 to 868, gets a general text that carries the number; 599 and
  // 869 on either side are refused.
  EXPECT_EQ(RasGetErrorStringW(868, text, 256), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"Remote access error 868.");
  EXPECT_EQ(RasGetErrorStringW(599, text, 256), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RasGetErrorStringW(869, text, 256), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RasGetErrorStringW(600, nullptr, 256), ERROR_INVALID_PARAMETER);
  WCHAR small[4] = {};
  EXPECT_EQ(RasGetErrorStringW(600, small, 4), ERROR_SUCCESS);
  // Four units hold three characters and the NUL: a short buffer cuts the text, and the call still
  // succeeds.
  EXPECT_EQ(std::u16string(small), u"An ");
}

}  // namespace
