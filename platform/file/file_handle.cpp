// File handles over host file descriptors.
#include "platform/file/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device_interface.h"
#include "platform/file/file_info.h"
#include "platform/file/file_object.h"
#include "platform/file/host_error.h"
#include "platform/file/overlapped.h"
#include "platform/file/path_map.h"
#include "platform/file/windows_path.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace zel::file {

namespace {

// Opens host files as Win32 handles and carries out reads, writes, seeks, size and time calls on
// them. CreateFileW maps the path, checks it against the disposition, opens a descriptor,
// registers the share mode and wraps everything in a FileObject placed in the kernel handle table.
// Later calls look that object up again; ReadFile and WriteFile go through the IoObject interface,
// so devices work there too. The descriptor's file position is shared state, so reads, writes,
// seeks and SetEndOfFile hold the object's lock while using it. Host errors become Win32 codes in
// the last error.
constexpr DWORD kCreatableAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                       FILE_ATTRIBUTE_OFFLINE;

// Any one of these bits is enough. This is kept apart from write access to the data, so a handle
// opened with only FILE_WRITE_ATTRIBUTES can set times but cannot write.
bool CanWriteAttributes(DWORD desiredAccess) {
  return (desiredAccess & (GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES)) != 0;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

HANDLE FailHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Finds files only: a device handle is not a FileObject and gives ERROR_INVALID_HANDLE. The
// returned shared_ptr keeps the object and its descriptor alive during the call, even if another
// thread closes the handle meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto file = kernel::LookupHandleAs<FileObject>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// OffsetHigh 1 with Offset 16 gives 4294967312.
off_t OffsetOf(const OVERLAPPED& ov) {
  return static_cast<off_t>((static_cast<ULONGLONG>(ov.OffsetHigh) << 32) | ov.Offset);
}

// Opens the host file for the disposition; *created tells whether it was made now.
int OpenHost(const std::string& host, int accessFlags, DWORD disposition, mode_t mode, bool* created) {
  *created = false;
  // O_EXCL makes the existence test and the creation one step, so a file that appears after the
  // caller's own check still fails with EEXIST.
  if (disposition == CREATE_NEW) {
    const int fd = open(host.c_str(), accessFlags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    *created = fd >= 0;
    return fd;
  }
  // Tries the existing file first, without O_CREAT, so that *created can be told exactly. Only a
  // missing file under CREATE_ALWAYS or OPEN_ALWAYS goes on to be created; truncation is left to
  // the caller.
  const int fd = open(host.c_str(), accessFlags | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT || disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) return fd;
  const int made = open(host.c_str(), accessFlags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (made < 0 && errno == EEXIST) return open(host.c_str(), accessFlags | O_CLOEXEC);  // lost a race
  *created = made >= 0;
  return made;
}

// Moves the file position; a move that needs more than 32 bits fails when fitIn32.
BOOL Seek(HANDLE file, LONGLONG distance, DWORD moveMethod, bool fitIn32, LONGLONG* position) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  // moveMethod is unsigned and FILE_END is the highest of the three methods, so this one
  // comparison rejects every other value.
  if (moveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(f->Lock());
  off_t base = 0;
  if (moveMethod == FILE_CURRENT) base = lseek(f->Fd(), 0, SEEK_CUR);
  // The end is taken from the current size, so other writers' growth counts. With size 100 and
  // distance -10 the target is 90.
  if (moveMethod == FILE_END) {
    struct stat st;
    base = fstat(f->Fd(), &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) return Fail(ErrorFromErrno(errno, ""));
  // Tests for overflow before adding, because signed overflow is undefined. A negative distance
  // cannot overflow here, as base is at least 0 by now.
  if (distance > 0 && base > std::numeric_limits<LONGLONG>::max() - distance) return Fail(ERROR_INVALID_PARAMETER);
  const LONGLONG target = static_cast<LONGLONG>(base) + distance;
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
  // The low half alone must be able to carry the result without looking like the failure value
  // 0xFFFFFFFF, so the highest position allowed is 4294967294.
  if (fitIn32 && target >= static_cast<LONGLONG>(INVALID_SET_FILE_POINTER)) return Fail(ERROR_INVALID_PARAMETER);
  if (lseek(f->Fd(), static_cast<off_t>(target), SEEK_SET) < 0) return Fail(ErrorFromErrno(errno, ""));
  *position = target;
  return TRUE;
}

}  // namespace

// Members are destroyed after this body, so the descriptor is closed before m_share is let go.
FileObject::~FileObject() { close(m_fd); }

// Loops until size bytes have arrived or the file ends, since the host may return less than asked.
// With an OVERLAPPED, pread uses its offset and leaves the file position alone; otherwise read
// advances the position. The lock is held for the whole loop, so two reads on one handle do not
// interleave.
BOOL FileObject::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
  if (!m_access.read) return Fail(ERROR_ACCESS_DENIED);
  if (m_isDirectory) return Fail(ERROR_INVALID_FUNCTION);
  std::lock_guard<std::mutex> g(m_lock);
  DWORD total = 0;
  auto* bytes = static_cast<BYTE*>(buffer);
  while (total < size) {
    const ssize_t n = ov ? pread(m_fd, bytes + total, size - total, OffsetOf(*ov) + total)
                         : read(m_fd, bytes + total, size - total);
    // A signal interrupted the call before any data moved, so the same piece is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const DWORD error = ErrorFromErrno(errno, "");
      if (ov) CompleteOverlapped(ov, error, total);
      return Fail(error);
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  if (ov) {
    // Only an overlapped read that got nothing is an end-of-file error. In a 100-byte file, 40
    // bytes at offset 80 succeed with 20, while offset 100 fails; a request for 0 bytes succeeds
    // anywhere.
    const DWORD error = (total == 0 && size > 0) ? ERROR_HANDLE_EOF : ERROR_SUCCESS;
    CompleteOverlapped(ov, error, total);
    if (error != ERROR_SUCCESS) return Fail(error);
  }
  return TRUE;
}

// Mirrors Read, but a short host write is continued until all bytes are out or an error occurs. On
// failure *done holds the bytes already written, so the caller can tell how far it got.
BOOL FileObject::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
  if (!m_access.write) return Fail(ERROR_ACCESS_DENIED);
  if (m_isDirectory) return Fail(ERROR_INVALID_FUNCTION);
  std::lock_guard<std::mutex> g(m_lock);
  DWORD total = 0;
  const auto* bytes = static_cast<const BYTE*>(buffer);
  while (total < size) {
    const ssize_t n = ov ? pwrite(m_fd, bytes + total, size - total, OffsetOf(*ov) + total)
                         : write(m_fd, bytes + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves nothing is taken as a full disk; retrying it could loop forever.
    if (n <= 0) {
      const DWORD error = n < 0 ? ErrorFromErrno(errno, "") : ERROR_DISK_FULL;
      if (done) *done = total;
      if (ov) CompleteOverlapped(ov, error, total);
      return Fail(error);
    }
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  if (ov) CompleteOverlapped(ov, ERROR_SUCCESS, total);
  return TRUE;
}

}  // namespace zel::file

using namespace zel::file;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
  if (fileName == nullptr) return FailHandle(ERROR_INVALID_PARAMETER);
  const std::u16string name(fileName, zel::text::WideLength(fileName));
  std::u16string device;
  // Device names leave here before the disposition is checked or the path is mapped, so neither
  // step applies to them.
  if (ParseDevicePath(name, &device)) return OpenDevice(device, desiredAccess, flagsAndAttributes);
  if (IsDeviceInterfacePath(name)) return OpenDeviceInterface(name, desiredAccess, flagsAndAttributes);
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
    return FailHandle(ERROR_INVALID_PARAMETER);
  const bool deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  const ShareAccess access = AccessFromMask(desiredAccess, deleteOnClose);
  // Truncating needs write access on the handle itself, unlike CREATE_ALWAYS, which gets a
  // writable descriptor below.
  if (creationDisposition == TRUNCATE_EXISTING && !access.write) return FailHandle(ERROR_INVALID_PARAMETER);
  MappedPath path;
  if (const DWORD error = MapPath(fileName, &path); error != ERROR_SUCCESS) return FailHandle(error);

  // This first look is by path and only decides early refusals and open flags. The file can still
  // change before the open, so OpenHost handles a lost race and the identity is read again from
  // the descriptor.
  HostFileInfo existing;
  const bool existed = QueryHostFile(path.host, &existing) == ERROR_SUCCESS;
  if (existed && existing.isDirectory && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS))
    return FailHandle(ERROR_ACCESS_DENIED);
  // The read-only attribute refuses writing to everyone, the host's superuser included.
  if (existed && !existing.isDirectory && (existing.attributes & FILE_ATTRIBUTE_READONLY) &&
      (access.write || deleteOnClose || creationDisposition == CREATE_ALWAYS))
    return FailHandle(ERROR_ACCESS_DENIED);
  if (existed && creationDisposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);

  // Overwriting needs a writable descriptor even when the handle may only read.
  const bool hostWrite = access.write || creationDisposition == CREATE_ALWAYS;
  // The host refuses to open a folder for writing, so a folder gets a read-only descriptor
  // whatever access was asked for.
  const int accessFlags = existed && existing.isDirectory ? O_RDONLY
                          : hostWrite                     ? (access.read ? O_RDWR : O_WRONLY)
                                                          : O_RDONLY;
  // The mode matters only when the file is made now. Its permissions bind later opens, so the
  // creating handle can still write to a file made with 0444.
  const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  bool created = false;
  const int fd = OpenHost(path.host, accessFlags | ((flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) ? O_DSYNC : 0),
                          creationDisposition, mode, &created);
  if (fd < 0) return FailHandle(ErrorFromErrno(errno, path.host));

  HostFileInfo info;
  // Queries the descriptor, not the path, so the device and inode used as the sharing key belong
  // to the file really opened, even if the name was replaced meanwhile.
  if (const DWORD error = QueryHostFile(fd, &info); error != ERROR_SUCCESS) {
    close(fd);
    return FailHandle(error);
  }
  std::unique_ptr<ShareOpen> share;
  // Must come before truncation: a sharing violation found later would already have emptied a file
  // that another handle holds open. From here on, an early return also destroys share.
  if (const DWORD error = OpenShared({info.device, info.inode}, path.host, access, shareMode, deleteOnClose, &share);
      error != ERROR_SUCCESS) {
    close(fd);
    return FailHandle(error);
  }
  // Done by hand, not with O_TRUNC, so that it can wait for the share check. A file created just
  // now is already empty.
  const bool truncate = !created && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING);
  if (truncate && ftruncate(fd, 0) != 0) {
    const DWORD error = ErrorFromErrno(errno, path.host);
    close(fd);
    return FailHandle(error);
  }
  // OPEN_ALWAYS on an existing file leaves its attributes alone. Read-only is passed along with
  // the others but does not cause the call by itself; a new file has it from the mode. The result
  // is ignored, so a host that cannot keep the bits does not fail the open.
  if ((created || creationDisposition == CREATE_ALWAYS) && (flagsAndAttributes & kCreatableAttributes))
    StoreHostAttributes(path.host, flagsAndAttributes & (kCreatableAttributes | FILE_ATTRIBUTE_READONLY));
  // The FileObject takes over the descriptor and the share record; no path after this closes fd
  // directly.
  const HANDLE h =
      zel::kernel::InsertHandle(std::make_shared<FileObject>(fd, access, CanWriteAttributes(desiredAccess),
                                                             std::move(share), info.isDirectory));
  const bool reportExisting = !created && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  // Set last, because the calls above may change the last error, and callers read it even after
  // success.
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  if (fileName == nullptr) return FailHandle(ERROR_INVALID_PARAMETER);
  const std::u16string wide = zel::text::AnsiToWide(fileName);
  return CreateFileW(wide.c_str(), desiredAccess, shareMode, security, creationDisposition, flagsAndAttributes,
                     templateFile);
}

// The count is zeroed before any check, so a bad handle or buffer reports 0 bytes. A null buffer
// is accepted when nothing is asked for. The virtual Read then picks file or device.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED ov) {
  if (bytesRead) *bytesRead = 0;
  auto object = zel::kernel::LookupHandleAs<IoObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (buffer == nullptr && bytesToRead > 0) return Fail(ERROR_INVALID_PARAMETER);
  return object->Read(buffer, bytesToRead, bytesRead, ov);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED ov) {
  if (bytesWritten) *bytesWritten = 0;
  auto object = zel::kernel::LookupHandleAs<IoObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (buffer == nullptr && bytesToWrite > 0) return Fail(ERROR_INVALID_PARAMETER);
  return object->Write(buffer, bytesToWrite, bytesWritten, ov);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPointer, DWORD moveMethod) {
  LONGLONG position = 0;
  if (!Seek(file, distance.QuadPart, moveMethod, false, &position)) return FALSE;
  if (newPointer) newPointer->QuadPart = position;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  // With a high half the two parts form one signed 64-bit distance: high -1 and low -16 make -16.
  // Casting the low half to DWORD stops its sign from spreading over the high half. Without a high
  // half, distance is sign-extended.
  const LONGLONG move =
      distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance))
                   : distance;
  LARGE_INTEGER position;
  if (!Seek(file, move, moveMethod, distanceHigh == nullptr, &position.QuadPart)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = position.u.HighPart;
  SetLastError(NO_ERROR);
  return position.u.LowPart;
}

// Cuts or extends the file to the current position. The lock keeps another thread from moving the
// position between reading it and using it.
BOOL SetEndOfFile(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->Access().write) return Fail(ERROR_ACCESS_DENIED);
  std::lock_guard<std::mutex> g(f->Lock());
  const off_t position = lseek(f->Fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(f->Fd(), position) != 0) return Fail(ErrorFromErrno(errno, ""));
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (fstat(f->Fd(), &st) != 0) return Fail(ErrorFromErrno(errno, ""));
  // The host's size for a folder describes its own storage, so 0 is reported.
  size->QuadPart = f->IsDirectory() ? 0 : st.st_size;
  return TRUE;
}

// Splits the 64-bit size: 5368709120 bytes give high 1 and low 1073741824. The last error is
// cleared since a valid low half may equal INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.u.HighPart);
  SetLastError(NO_ERROR);
  return size.u.LowPart;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->Access().write) return Fail(ERROR_ACCESS_DENIED);
  if (fsync(f->Fd()) != 0) return Fail(ErrorFromErrno(errno, ""));
  return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  HostFileInfo info;
  if (const DWORD error = QueryHostFile(f->Fd(), &info); error != ERROR_SUCCESS) return Fail(error);
  if (creation) *creation = info.creation;
  if (lastAccess) *lastAccess = info.lastAccess;
  if (lastWrite) *lastWrite = info.lastWrite;
  return TRUE;
}

// Checks the attribute right, not data write access. UTIME_OMIT makes futimens skip a time, so
// both times go in one call and an omitted one needs no reading and writing back.
BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->CanWriteAttributes()) return Fail(ERROR_ACCESS_DENIED);
  // All ones means "stop updating" on the original; here it leaves the time as it is.
  auto omitted = [](const FILETIME* t) {
    return t == nullptr || (t->dwLowDateTime == 0xFFFFFFFFu && t->dwHighDateTime == 0xFFFFFFFFu);
  };
  timespec times[2];
  times[0] = omitted(lastAccess) ? timespec{0, UTIME_OMIT} : TimespecFromFileTime(*lastAccess);
  times[1] = omitted(lastWrite) ? timespec{0, UTIME_OMIT} : TimespecFromFileTime(*lastWrite);
  if (futimens(f->Fd(), times) != 0) return Fail(ErrorFromErrno(errno, ""));
  return TRUE;
}
