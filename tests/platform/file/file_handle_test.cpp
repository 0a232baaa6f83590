// CreateFile dispositions, share modes, reading and writing, the file pointer, sizes,
// FILETIMEs and delete-on-close.
#include "platform/file/file_handle.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Checks CreateFileW and the calls on the handles it returns against files in a sandbox folder
// that stands behind drive C. Tests put files there through host helpers, act on them through
// Windows-style paths, and then look at the host side again to see what was really stored. The
// fixture's helpers read and write at the handle's current file pointer, so the order of calls
// within a test matters. Many opens share nothing, so a handle has to be closed before the same
// file is opened again for data access.
class FileHandleTest : public SandboxTest {
 protected:
  HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
  }
  // Makes one read of at most 256 bytes from the current pointer and moves the pointer past what
  // it got. Longer content would be cut. EXPECT is used because the fatal ASSERT macros need a
  // function returning void.
  std::string ReadAll(HANDLE h) {
    std::string out(256, '\0');
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &n, nullptr));
    out.resize(n);
    return out;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void Write(HANDLE h, const std::string& text) {
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
    ASSERT_EQ(n, text.size());
  }
};

TEST_F(FileHandleTest, DispositionsOnExistingAndMissingFiles) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    std::string contentAfter;  // "-" when no file should be there
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},         {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"}, {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
    // Each case starts from a known state. Removing a file that is not there is no error, so the
    // first round needs no special handling.
    std::filesystem::remove(Host("f.txt"));
    if (c.exists) WriteHostFile("f.txt", "old");
    const HANDLE h = Open(u"C:\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    // Read before any other call can overwrite it. It matters on success too: CREATE_ALWAYS and
    // OPEN_ALWAYS report ERROR_ALREADY_EXISTS along with a valid handle when the file was there.
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h != INVALID_HANDLE_VALUE) {
      // The open shares nothing, so a handle left over would disturb the next case.
      EXPECT_TRUE(CloseHandle(h));
    }
    if (c.contentAfter == "-") {
      EXPECT_FALSE(HostExists("f.txt"));
    } else {
      // Separates dispositions that open alike: over "old", CREATE_ALWAYS leaves an empty file
      // while OPEN_ALWAYS keeps the text.
      EXPECT_EQ(ReadHostFile("f.txt"), c.contentAfter);
    }
  }
}

TEST_F(FileHandleTest, MissingFolderIsPathNotFound) {
  EXPECT_EQ(Open(u"C:\\nowhere\\f.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // CREATE_NEW makes the file but not the folders above it, so a missing folder fails as it does
  // for a plain open.
  EXPECT_EQ(Open(u"C:\\nowhere\\f.txt", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileHandleTest, BadArgumentsAreRefused) {
  EXPECT_EQ(Open(nullptr, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Dispositions run from CREATE_NEW, 1, to TRUNCATE_EXISTING, 5. The values 0 and 6 test both
  // edges.
  EXPECT_EQ(Open(u"C:\\f.txt", GENERIC_READ, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Open(u"C:\\f.txt", GENERIC_READ, 0, 6), INVALID_HANDLE_VALUE);
  // A path that climbs above the drive root is refused as a bad name, even with a disposition that
  // would otherwise create the file.
  EXPECT_EQ(Open(u"C:\\..\\f.txt", GENERIC_READ, 0, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(FileHandleTest, ShareModesAreHonouredBetweenOpenHandles) {
  // Sharing is checked in both directions: the second access must be allowed by the first share
  // mode, and the first access by the second share mode. In the fourth row a writer lets readers
  // in, but the reader shares only reading, so the existing writer conflicts with it. Adding
  // FILE_SHARE_WRITE to the reader in the fifth row lets it open.
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // second must share write
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ, 0, FILE_READ_ATTRIBUTES, 0, true},  // attribute-only opens conflict with nothing
      {FILE_READ_ATTRIBUTES, 0, GENERIC_READ | GENERIC_WRITE, 0, true},
      {DELETE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
      {DELETE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, true},
  };
  WriteHostFile("shared.txt", "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then "
                                      << c.secondAccess << "/" << c.secondShare);
    const HANDLE first = Open(u"C:\\shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The different spelling shows that the conflict is tracked per file and not per path text.
    const HANDLE second = Open(u"C:\\SHARED.TXT", c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
  }
  // Asks for both accesses and shares nothing, so a single data handle leaked from the loop would
  // block it.
  const HANDLE again = Open(u"C:\\shared.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);  // every earlier open is gone
  CloseHandle(again);
}

TEST_F(FileHandleTest, ReadWriteAndPointerMoves) {
  const HANDLE h = Open(u"C:\\rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Write(h, "hello world");
  // The write left the pointer at 11, so without this move the read would start at the end.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(ReadAll(h), "hello world");
  EXPECT_EQ(ReadAll(h), "");  // a synchronous read at the end succeeds with nothing
  // The file is 11 bytes long, so five back from the end is 6, where "world" begins.
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(ReadAll(h), "world");
  // Reading "world" brought the pointer back to 11, so moving by -11 lands exactly on 0.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_CURRENT), 0u);
  // A position before the start is refused with its own error.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER move, now;
  move.QuadPart = 5;
  ASSERT_TRUE(SetFilePointerEx(h, move, &now, FILE_BEGIN));
  EXPECT_EQ(now.QuadPart, 5);
  // Cuts the file at the current pointer, 5, which leaves "hello".
  ASSERT_TRUE(SetEndOfFile(h));
  // Starts at 7 so that the zero below shows the high half was really written.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 5u);
  EXPECT_EQ(high, 0u);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 5);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  EXPECT_EQ(ReadHostFile("rw.bin"), "hello");
}

TEST_F(FileHandleTest, PointerBeyond32BitsNeedsTheHighPart) {
  const HANDLE h = Open(u"C:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  LONG high = 1;
  // A high part of 1 and a low part of 16 stand for 4294967296 + 16 = 4294967312. The call returns
  // the low half and writes the high half back through the pointer.
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  // The low half of a valid position can equal the failure value, so callers tell success from
  // failure by the last error, which has to be clear here.
  EXPECT_EQ(GetLastError(), NO_ERROR);
  // Even a move by zero fails, because the current position does not fit in 32 bits and there is
  // nowhere to put its high half.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(h);
}

TEST_F(FileHandleTest, AccessIsCheckedPerHandle) {
  WriteHostFile("a.txt", "abc");
  const HANDLE readOnly = Open(u"C:\\a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(readOnly, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Changing the length counts as writing, so a read-only handle is refused here as well.
  EXPECT_FALSE(SetEndOfFile(readOnly));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Has to come before the next open: this handle shares only reading and the next one asks to
  // write.
  CloseHandle(readOnly);
  const HANDLE writeOnly = Open(u"C:\\a.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
  char c;
  EXPECT_FALSE(ReadFile(writeOnly, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(writeOnly);
  // The value no longer names a handle, so the error changes from denied access to an invalid
  // handle.
  EXPECT_FALSE(ReadFile(writeOnly, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileHandleTest, ReadOnlyFileCannotBeOpenedForWriting) {
  WriteHostFile("ro.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  // Two of these dispositions would empty the file. The content check at the end proves that the
  // refusal comes before anything is truncated.
  for (DWORD disposition : {OPEN_EXISTING, TRUNCATE_EXISTING, CREATE_ALWAYS}) {
    EXPECT_EQ(Open(u"C:\\ro.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  const HANDLE reader = Open(u"C:\\ro.txt", GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_EQ(ReadHostFile("ro.txt"), "keep");
}

TEST_F(FileHandleTest, NewFileGetsItsAttributes) {
  // The same argument carries attributes and open flags; here it holds only an attribute.
  const HANDLE h = Open(u"C:\\hidden.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Write(h, "x");  // the creating handle may write, whatever the attributes
  CloseHandle(h);
  // Compared for equality, so no archive bit may be added to the attributes that were asked for.
  EXPECT_EQ(GetFileAttributesW(u"C:\\hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileHandleTest, FolderOpensOnlyWithBackupSemantics) {
  std::filesystem::create_directories(Host("dir"));
  EXPECT_EQ(Open(u"C:\\dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  const HANDLE h = Open(u"C:\\dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char c;
  DWORD n;
  // The handle does have read access. The error is about the operation, since a folder has no byte
  // content to read this way.
  EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  CloseHandle(h);
}

TEST_F(FileHandleTest, FileTimesRoundTrip) {
  const HANDLE h = Open(u"C:\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  // 2021-03-04 14:06:07.1234567 UTC in 100 ns units since 1601.
  const ULONGLONG when = 132593403671234567ull;
  // A FILETIME holds the 64-bit count in two halves: the cast keeps the low 32 bits and the shift
  // brings down the high 32.
  const FILETIME write{static_cast<DWORD>(when), static_cast<DWORD>(when >> 32)};
  // Ten million units of 100 ns are one second. It is added before the split so that a carry out
  // of the low half reaches the high half.
  const FILETIME access{static_cast<DWORD>(when + 10'000'000), static_cast<DWORD>((when + 10'000'000) >> 32)};
  // A null pointer leaves that time alone; here the creation time is not set.
  ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
  FILETIME gotCreation{}, gotAccess{}, gotWrite{};
  ASSERT_TRUE(GetFileTime(h, &gotCreation, &gotAccess, &gotWrite));
  EXPECT_EQ(gotWrite.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(gotWrite.dwHighDateTime, write.dwHighDateTime);
  EXPECT_EQ(gotAccess.dwLowDateTime, access.dwLowDateTime);
  // The test never set the creation time, so it only checks that a plausible value is reported.
  EXPECT_NE(gotCreation.dwHighDateTime, 0u);
  // All ones in both halves means "leave this time unchanged", so the write time read back below
  // must still be the earlier one.
  const FILETIME keep{0xFFFFFFFFu, 0xFFFFFFFFu};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &keep));
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &gotWrite));
  EXPECT_EQ(gotWrite.dwLowDateTime, write.dwLowDateTime);
  CloseHandle(h);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Asked by path after the handle is closed, which shows that the time is stored with the file
  // and not just in the handle.
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\t.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, write.dwHighDateTime);
  const HANDLE reader = Open(u"C:\\t.txt", GENERIC_READ, 0, OPEN_EXISTING);
  // Read access alone does not allow changing times.
  EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &write));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
}

TEST_F(FileHandleTest, DeleteOnCloseRemovesTheFileWithTheLastHandle) {
  const HANDLE h = Open(u"C:\\doomed.tmp", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Write(h, "temp");
  // Another open must share delete, since the first one deletes.
  EXPECT_EQ(Open(u"C:\\doomed.tmp", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Shares read, write and delete because the first handle holds all three kinds of access;
  // leaving one out would be a conflict.
  const HANDLE other =
      Open(u"C:\\doomed.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The request to delete came with the first handle, yet the file stays while another handle is
  // open. Only the second close removes it.
  EXPECT_TRUE(HostExists("doomed.tmp"));
  CloseHandle(other);
  EXPECT_FALSE(HostExists("doomed.tmp"));
}

TEST_F(FileHandleTest, OverlappedReadsAndWritesUseTheOffset) {
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE h = Open(u"C:\\ov.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_OVERLAPPED);
  OVERLAPPED ov{};
  ov.hEvent = event;
  // The file is still empty, so this write lands at bytes 4 to 7 and leaves a gap that the next
  // write fills.
  ov.Offset = 4;
  DWORD n = 0;
  // File requests finish within the call: it returns TRUE, and the event is already signalled when
  // it is tested.
  ASSERT_TRUE(WriteFile(h, "tail", 4, &n, &ov));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(HasOverlappedIoCompleted(&ov));
  ov.Offset = 0;
  ASSERT_TRUE(WriteFile(h, "head", 4, &n, &ov));
  // The content is now "headtail", so four bytes from offset 2 are a, d, t, a.
  ov.Offset = 2;
  char buffer[8] = {};
  ASSERT_TRUE(ReadFile(h, buffer, 4, &n, &ov));
  EXPECT_EQ(std::string(buffer, n), "adta");
  ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
  EXPECT_EQ(n, 4u);
  ov.Offset = 8;
  // Offset 8 is exactly the file size. An overlapped read at the end fails with ERROR_HANDLE_EOF,
  // whereas a synchronous one succeeds with zero bytes.
  EXPECT_FALSE(ReadFile(h, buffer, 4, &n, &ov));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
  // The failure is also recorded in the OVERLAPPED, so asking later gives the same error, and
  // waiting returns at once.
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
  CloseHandle(h);
  CloseHandle(event);
  EXPECT_EQ(ReadHostFile("ov.bin"), "headtail");
}

TEST_F(FileHandleTest, NarrowNamesOpenTheSameFile) {
  WriteHostFile("narrow.txt", "n");
  // The name also differs in case from the host file, so the narrow call must use the same
  // case-blind lookup as the wide one.
  const HANDLE h = CreateFileA("C:\\NARROW.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(h), "n");
  CloseHandle(h);
}

}  // namespace
}  // namespace zel::file
