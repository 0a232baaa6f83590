// Publishing the machine's own SDP records with WSASetServiceW, and withdrawing them.
#include <cstring>

#include "tests/platform/winsock/winsock_fixture.h"

namespace {
using winsock_test::WinsockTest;
using Bytes = std::vector<BYTE>;

// A set-service blob: the 44-byte header, then the record.
class SetServiceBlob {
 public:
  // Lays out header and record in one buffer, with header pointers that lead back to this object's
  // own m_version and m_handle. For kRecord the blob is 44 + 10 = 54 bytes.
  explicit SetServiceBlob(const Bytes& record, ULONG codServiceBits = 0) {
    m_bytes.resize(BTH_SET_SERVICE_HEADER_BYTES + record.size());
    BTH_SET_SERVICE header{};
    header.pSdpVersion = &m_version;
    header.pRecordHandle = &m_handle;
    header.fCodService = codServiceBits;
    header.ulRecordLength = static_cast<ULONG>(record.size());
    // Copies the header's byte count and not sizeof(header), because the structure ends in a
    // placeholder for the record, which must start right at byte 44.
    std::memcpy(m_bytes.data(), &header, BTH_SET_SERVICE_HEADER_BYTES);
    std::memcpy(m_bytes.data() + BTH_SET_SERVICE_HEADER_BYTES, record.data(), record.size());
    m_blob = {static_cast<ULONG>(m_bytes.size()), m_bytes.data()};
    m_querySet.dwSize = sizeof(WSAQUERYSETW);
    m_querySet.dwNameSpace = NS_BTH;
    m_querySet.lpBlob = &m_blob;
  }
  // A copy would still hold pointers into the source object's buffer, version and handle, so
  // copying is ruled out.
  SetServiceBlob(const SetServiceBlob&) = delete;
  SetServiceBlob& operator=(const SetServiceBlob&) = delete;

  WSAQUERYSETW* QuerySet() { return &m_querySet; }
  // Registration stores the new record's handle here through pRecordHandle, and a delete with the
  // same query set passes it back.
  HANDLE& Handle() { return m_handle; }
  ULONG& Version() { return m_version; }
  BLOB& Blob() { return m_blob; }

 private:
  Bytes m_bytes;
  ULONG m_version = BTH_SDP_VERSION;
  HANDLE m_handle = nullptr;
  BLOB m_blob{};
  WSAQUERYSETW m_querySet{};
};

const Bytes kRecord = {0x35, 0x08, 0x09, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x00};

using SetServiceTest = WinsockTest;

TEST_F(SetServiceTest, RegisterPublishesAndDeleteWithdraws) {
  SetServiceBlob first(kRecord, 0x40);
  // The same bytes are registered twice on purpose: records are told apart by handle, not by
  // content.
  SetServiceBlob second(kRecord);
  ASSERT_EQ(WSASetServiceW(first.QuerySet(), RNRSERVICE_REGISTER, 0), 0);
  ASSERT_EQ(WSASetServiceW(second.QuerySet(), RNRSERVICE_REGISTER, 0), 0);
  ASSERT_NE(first.Handle(), nullptr);
  EXPECT_NE(first.Handle(), second.Handle());
  std::vector<zel::winsock::PublishedRecord> published = zel::winsock::PublishedRecords();
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].handle, first.Handle());
  EXPECT_EQ(published[0].codServiceBits, 0x40u);
  EXPECT_EQ(published[0].record, kRecord);

  ASSERT_EQ(WSASetServiceW(first.QuerySet(), RNRSERVICE_DELETE, 0), 0);
  // The vector is a snapshot, so it has to be read again after the delete.
  published = zel::winsock::PublishedRecords();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].handle, second.Handle());
  EXPECT_EQ(WSASetServiceW(first.QuerySet(), RNRSERVICE_DELETE, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(SetServiceTest, MalformedRequestsAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(SetServiceBlob&);
    WSAESETSERVICEOP operation;
    int error;
  };
  // Each row spoils one thing in an otherwise valid request. Cutting one byte from cbSize leaves
  // 53, while the header still announces 10 record bytes after its 44.
  const Case cases[] = {
      {"wrong SDP version", [](SetServiceBlob& b) { b.Version() = 2; }, RNRSERVICE_REGISTER, WSAEINVAL},
      {"blob shorter than the header", [](SetServiceBlob& b) { b.Blob().cbSize = 43; }, RNRSERVICE_REGISTER, WSAEINVAL},
      {"record longer than the blob", [](SetServiceBlob& b) { b.Blob().cbSize -= 1; }, RNRSERVICE_REGISTER, WSAEINVAL},
      {"no blob", [](SetServiceBlob& b) { b.QuerySet()->lpBlob = nullptr; }, RNRSERVICE_REGISTER, WSAEINVAL},
      {"other name space", [](SetServiceBlob& b) { b.QuerySet()->dwNameSpace = NS_ALL; }, RNRSERVICE_REGISTER, WSAEINVAL},
      {"deregister", [](SetServiceBlob&) {}, RNRSERVICE_DEREGISTER, WSAEINVAL},
  };
  for (const Case& c : cases) {
    // A new blob for each row keeps one row's damage out of the next.
    SetServiceBlob blob(kRecord);
    c.spoil(blob);
    EXPECT_EQ(WSASetServiceW(blob.QuerySet(), c.operation, 0), SOCKET_ERROR) << c.what;
    EXPECT_EQ(WSAGetLastError(), c.error) << c.what;
  }
  // The blob sizes are right here, so the refusal is about the record itself: the first is no
  // sequence, and the second announces 9 bytes where 2 follow.
  for (const Bytes& record : {Bytes{0x09, 0x00, 0x00}, Bytes{0x35, 0x09, 0x09, 0x00}}) {
    SetServiceBlob blob(record);
    EXPECT_EQ(WSASetServiceW(blob.QuerySet(), RNRSERVICE_REGISTER, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  }
  EXPECT_EQ(WSASetServiceW(nullptr, RNRSERVICE_REGISTER, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // None of the refused requests may have left a record behind.
  EXPECT_TRUE(zel::winsock::PublishedRecords().empty());
}

TEST_F(SetServiceTest, TheLastCleanupWithdrawsThePublishedRecords) {
  SetServiceBlob blob(kRecord);
  ASSERT_EQ(WSASetServiceW(blob.QuerySet(), RNRSERVICE_REGISTER, 0), 0);
  // The fixture started Winsock once, so this single clean-up is the last one.
  ASSERT_EQ(WSACleanup(), 0);
  EXPECT_TRUE(zel::winsock::PublishedRecords().empty());
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
}

}  // namespace
