// The simulated OBEX file-transfer server of the world's devices: each device's folder tree is
// a host directory; requests answer at once with a code and later, on the server's own
// thread, with a stack-server event to the asking session. Tests inject faults per path and
// operation and read the requests made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/address.h"
#include "sim/stack_server_records.h"

namespace sim {

// Answer results of the file-transfer server (the SDK passes them on as they are).
inline constexpr StackRc kFtpForbidden = 0x81000108;  // refused: exists, not empty, read-only
inline constexpr StackRc kFtpNotFound = 0x81000111;   // no such folder or file here

enum class FtpOp : std::uint8_t {
  Open, ChangeFolder, Parent, Root, FolderListing, Put, Get, CreateFolder, Delete, Abort, Close
};
std::string_view FtpOpName(FtpOp op);

// What a request at a path does instead of its normal answer. The path is the remote folder
// or item the request acts on, "/"-separated from the root ("/", "/Photos/a.jpg"); "*" matches
// every path.
struct FtpFault {
  StackRc requestResult = kStackOk;  // not 0: the request call itself fails with it
  StackRc answerResult = kStackOk;   // not 0: the answer carries it and nothing is changed
  std::uint32_t delayMs = 0;         // real milliseconds before the answer (keep them small)
  bool noAnswer = false;             // the request succeeds and is never answered
  bool stackDown = false;            // the stack server goes down instead of answering
  // A put or get: the link breaks once half the file went (that progress is reported). The
  // half lands where the bytes were going, and the answer carries kStackNoLink (none comes
  // with noAnswer as well).
  bool breakHalfway = false;
};

struct FtpCall {
  StackSessionId session = 0;
  FtpOp op = FtpOp::Open;
  std::uint32_t handle = 0;
  std::string path;  // as for FtpFault
  StackRc result = kStackOk;  // of the request call
};

class RemoteFileServer {
 public:
  RemoteFileServer();
  ~RemoteFileServer();
  RemoteFileServer(const RemoteFileServer&) = delete;
  RemoteFileServer& operator=(const RemoteFileServer&) = delete;

  // The device's folder tree is the directory root (it must exist); replaces an earlier one.
  void AddDevice(Address address, std::filesystem::path root);
  void RemoveDevice(Address address);
  void InjectFault(std::string_view path, FtpOp op, const FtpFault& fault);
  void ClearFaults();

  // Requests. Each returns kStackOk when its answer will come (kind in the comment), or a
  // failure and no answer: kStackNotConnected while the stack is down, kStackDeviceUnknown for
  // a device without a folder tree, kStackInvalidParameter for an unknown handle or a name that
  // is not one plain path component.
  StackRc Open(StackSessionId session, Address address, std::uint32_t* handle);  // FtpOpenResponse
  StackRc ChangeFolder(std::uint32_t handle, std::string_view name);  // FtpChangeFolder (text: name)
  StackRc Parent(std::uint32_t handle);  // FtpChangeFolder; kFtpNotFound at the root
  StackRc Root(std::uint32_t handle);  // FtpChangeFolder
  StackRc FolderListing(std::uint32_t handle);  // FtpFolderListing (text: the document)
  // Copies a host file into the current folder under its own name: FtpProgress at the half
  // and at the end, then FtpPutResponse (text: the name). As a device does, the bytes go into a
  // hidden part file beside the name, which replaces an existing file of the name only once
  // whole: an interrupted put leaves the device's file as it was.
  StackRc Put(std::uint32_t handle, const std::filesystem::path& localFile);
  // Copies a file of the current folder to the host path: FtpProgress (half, end), then
  // FtpGetResponse.
  StackRc Get(std::uint32_t handle, std::string_view name, const std::filesystem::path& localFile);
  // Creates the folder (one already there is kept) and enters it. FtpCreateResponse
  StackRc CreateFolder(std::uint32_t handle, std::string_view name);
  StackRc Delete(std::uint32_t handle, std::string_view name);  // FtpDeleteResponse: file or empty folder
  StackRc Abort(std::uint32_t handle);  // FtpAbortResponse
  // FtpCloseResponse; closing a handle that was closed before is accepted and answered again.
  StackRc Close(std::uint32_t handle);

  // Open connections now.
  size_t OpenConnections() const;
  // The current folder of a connection ("" for an unknown handle).
  std::string CurrentFolder(std::uint32_t handle) const;
  std::vector<FtpCall> Calls() const;
  std::vector<FtpCall> Calls(FtpOp op) const;
  // Until every answer due has been raised and delivered (answers held by noAnswer aside).
  void WaitIdle();
  // No devices, faults, connections or calls.
  void Reset();

  struct Core;

 private:
  std::shared_ptr<Core> m_core;
};

RemoteFileServer& TheRemoteFileServer();

// The folder-listing document of a host directory as the server sends it: XML declaration,
// DOCTYPE, a parent-folder element unless atRoot, then folders and files sorted by name, with
// names escaped, sizes, UTC modified times and user permissions. Names that are no valid
// UTF-8 are sent with U+FFFD in place of the bad bytes.
std::u16string BuildFolderListing(const std::filesystem::path& directory, bool atRoot);
// UTF-8 to UTF-16, U+FFFD for each malformed sequence.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace sim
