// Key container files in the user's private folder or the machine's owner-only folder, checked
// with lstat/fstat so that a link or another user's file planted in their place is refused.
#include "platform/crypto/key_container.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <variant>

#include "platform/base/win_error.h"
#include "platform/crypto/crypto.h"
#include "platform/file/known_folders.h"
#include "platform/file/path_map.h"
#include "platform/file/private_folder.h"
#include "sim/world.h"

namespace zel::crypto {
namespace {

// Stores each key container as one file in a per-user or machine folder and reports failures as
// NTE codes. An empty file is a container without a key: CreateContainer makes it, StoreFirstKey
// fills it once, ReadContainer returns its bytes and DeleteContainer unlinks it. The name is
// checked first, then the folder is checked or made, and then the file is reached by its encoded
// name. Readers take a shared flock and the writer an exclusive one, and both go through
// ReadLocked, which checks the file before its bytes are used.
constexpr char16_t kUserFolder[] = u"\\Veltrix\\Crypto\\Keys";
constexpr char16_t kMachineFolder[] = u"\\Veltrix\\Crypto\\MachineKeys";

// No value, or false, means no fault. An integer is returned as the error code itself; true and
// the remaining types give NTE_KEYSET_ENTRY_BAD.
std::optional<DWORD> FaultCode() {
  const std::optional<sim::FaultValue> value = sim::TheWorld().Fault(kKeysetFault);
  if (!value) return std::nullopt;
  if (const bool* on = std::get_if<bool>(&*value)) return *on ? std::optional<DWORD>(NTE_KEYSET_ENTRY_BAD) : std::nullopt;
  if (const auto* code = std::get_if<std::int64_t>(&*value)) return static_cast<DWORD>(*code);
  return NTE_KEYSET_ENTRY_BAD;
}

// The container folder's Windows path, from the known folder.
DWORD FolderPath(bool machine, std::u16string* out) {
  WCHAR base[MAX_PATH] = {};
  const int csidl = (machine ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA) | CSIDL_FLAG_CREATE;
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, base) != S_OK) return NTE_PERM;
  *out = std::u16string(base) + (machine ? kMachineFolder : kUserFolder);
  return 0;
}

DWORD HostFolder(bool machine, std::string* host) {
  std::u16string windows;
  if (const DWORD e = FolderPath(machine, &windows); e != 0) return e;
  return file::ToHostPath(windows, host) == ERROR_SUCCESS ? 0 : NTE_PERM;
}

// A folder that is there must be a real folder of ours that others cannot write (the user's:
// cannot enter at all). NTE_BAD_KEYSET when it is missing.
DWORD CheckFolder(bool machine, const std::string& host) {
  struct stat st;
  // lstat does not follow links, so a link to a good folder fails the S_ISDIR test below.
  if (lstat(host.c_str(), &st) != 0) return errno == ENOENT ? NTE_BAD_KEYSET : NTE_PERM;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return NTE_PERM;
  // For the machine folder 0755 passes and 0775 does not; for the user's, 0700 passes and 0750
  // does not.
  if ((st.st_mode & (machine ? 022 : 077)) != 0) return NTE_PERM;
  return 0;
}

DWORD MakeFolder(bool machine, std::string* host) {
  std::u16string windows;
  if (const DWORD e = FolderPath(machine, &windows); e != 0) return e;
  if (file::ToHostPath(windows, host) != ERROR_SUCCESS) return NTE_PERM;
  const std::string parent = host->substr(0, host->rfind('/'));
  if (file::MakeHostDirectories(parent) != ERROR_SUCCESS) return NTE_PERM;
  if (!machine) return file::CreatePrivateFolder(windows.c_str()) == ERROR_SUCCESS ? 0 : NTE_PERM;
  // An existing folder is accepted here because CheckFolder then tests its owner and mode.
  if (mkdir(host->c_str(), 0755) != 0 && errno != EEXIST) return NTE_PERM;
  return CheckFolder(machine, *host);
}

// Two hex digits for each byte: "a/b" becomes 612f62.key, so a slash cannot lead out of the folder
// and different names give different files.
std::string FileName(const std::string& name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string file;
  for (unsigned char c : name) {
    file.push_back(kHex[c >> 4]);
    file.push_back(kHex[c & 15]);
  }
  return file + ".key";
}

bool ValidName(const ContainerName& c) { return !c.name.empty() && c.name.size() <= kMaxContainerNameBytes; }

bool WriteAll(int fd, const std::vector<BYTE>& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    // A signal can interrupt the call before anything is written; a short write only advances
    // done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The whole file from its start: a regular file of ours that others cannot read, of bounded size.
DWORD ReadLocked(int fd, std::vector<BYTE>* contents) {
  struct stat st;
  // fstat looks at the open descriptor, so the file checked is the file read even if the path is
  // swapped after the open.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
    return NTE_PERM;
  // The size is bounded before a buffer is allocated from it.
  if (st.st_size < 0 || static_cast<size_t>(st.st_size) > kMaxContainerFileBytes) return NTE_KEYSET_ENTRY_BAD;
  std::vector<BYTE> data(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < data.size()) {
    // pread leaves the descriptor's offset at 0, where StoreFirstKey then starts writing.
    const ssize_t n = pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Reaching the end early means the file is now shorter than fstat said.
    if (n <= 0) return NTE_KEYSET_ENTRY_BAD;
    done += static_cast<size_t>(n);
  }
  *contents = std::move(data);
  return 0;
}

}  // namespace

DWORD CreateContainer(const ContainerName& c) {
  if (!ValidName(c)) return NTE_BAD_KEYSET;
  if (const std::optional<DWORD> fault = FaultCode()) return *fault;
  std::string folder;
  if (const DWORD e = MakeFolder(c.machine, &folder); e != 0) return e;
  const std::string path = folder + "/" + FileName(c.name);
  // O_EXCL makes the existence test and the creation one step: of two callers one succeeds and the
  // other gets NTE_EXISTS.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? NTE_EXISTS : NTE_PERM;
  close(fd);
  return 0;
}

DWORD DeleteContainer(const ContainerName& c) {
  if (!ValidName(c)) return NTE_BAD_KEYSET;
  std::string folder;
  if (const DWORD e = HostFolder(c.machine, &folder); e != 0) return e;
  if (const DWORD e = CheckFolder(c.machine, folder); e != 0) return e;
  const std::string path = folder + "/" + FileName(c.name);
  if (unlink(path.c_str()) != 0) return errno == ENOENT ? NTE_BAD_KEYSET : NTE_PERM;
  return 0;
}

DWORD ReadContainer(const ContainerName& c, std::vector<BYTE>* contents) {
  if (!ValidName(c)) return NTE_BAD_KEYSET;
  if (const std::optional<DWORD> fault = FaultCode()) return *fault;
  std::string folder;
  if (const DWORD e = HostFolder(c.machine, &folder); e != 0) return e;
  if (const DWORD e = CheckFolder(c.machine, folder); e != 0) return e;
  const int fd = open((folder + "/" + FileName(c.name)).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? NTE_BAD_KEYSET : NTE_PERM;
  const DWORD result = flock(fd, LOCK_SH) == 0 ? ReadLocked(fd, contents) : NTE_KEYSET_ENTRY_BAD;
  close(fd);  // and the lock with it
  return result;
}

DWORD StoreFirstKey(const ContainerName& c, const std::vector<BYTE>& contents, std::vector<BYTE>* existing) {
  // Empty contents are refused because an empty file means that there is no key yet.
  if (!ValidName(c) || contents.empty() || contents.size() > kMaxContainerFileBytes) return NTE_BAD_KEYSET;
  std::string folder;
  if (const DWORD e = HostFolder(c.machine, &folder); e != 0) return e;
  if (const DWORD e = CheckFolder(c.machine, folder); e != 0) return e;
  const int fd = open((folder + "/" + FileName(c.name)).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? NTE_BAD_KEYSET : NTE_PERM;
  DWORD result = NTE_FAIL;
  if (flock(fd, LOCK_EX) == 0) {
    std::vector<BYTE> current;
    // Read under the exclusive lock: of two callers storing a key, the second finds the first
    // one's and gets it back in existing with NTE_EXISTS.
    result = ReadLocked(fd, &current);
    if (result == 0 && !current.empty()) {
      *existing = std::move(current);
      result = NTE_EXISTS;
    } else if (result == 0) {
      // Filled in place, not renamed over: the lock is on this file, and a reader holds it
      // while it reads, so no one sees it half written.
      result = WriteAll(fd, contents) && fsync(fd) == 0 ? 0 : NTE_FAIL;
      // After a failed write the file is cut back to empty, so the container again counts as
      // having no key and a later call can store one. If that fails too, part of a key may remain,
      // hence the different code.
      if (result != 0 && ftruncate(fd, 0) != 0) result = NTE_KEYSET_ENTRY_BAD;
    }
  }
  close(fd);
  return result;
}

}  // namespace zel::crypto
