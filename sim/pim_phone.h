// The simulated phones behind IrMC synchronisation and object push: each holds a phone book,
// a calendar and notes as vCard / vCalendar / vNote text, one object per entry. A backup
// writes one file per object under the host folder it is given (pb\NNNN.vcf, cal\NNNN.vcs),
// one at a time with progress and object events; a push stores the object it carries.
// Requests answer at once with a code and later, on the server's own thread, with
// stack-server events to the asking session. World faults make a phone stall, fail or take
// the stack down mid-session.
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

inline constexpr StackRc kSyncBusy = 0x81000161;        // a synchronisation of the session runs already
inline constexpr StackRc kSyncNotRunning = 0x81000163;  // an abort found nothing running
inline constexpr StackRc kSyncAborted = 0x81000173;     // the abort event's error
inline constexpr StackRc kSyncBackupComplete = 0x81000175;

// Data types of the events: 0 phone book, 1 calendar, 2 notes.
inline constexpr std::uint32_t kPimDataContacts = 0;
inline constexpr std::uint32_t kPimDataCalendar = 1;
inline constexpr std::uint32_t kPimDataNotes = 2;
// Object-type bits of the requests.
inline constexpr std::uint32_t kPimBitContacts = 0x01;
inline constexpr std::uint32_t kPimBitCalendar = 0x04;
inline constexpr std::uint32_t kPimBitNotes = 0x10;
// Object event actions.
inline constexpr std::uint32_t kPimActionAdded = 1;

// Faults read when a request starts (numbers as JSON numbers or hex strings):
//   "sync.start"               a non-zero number: the answer of every SyncSynchronize and SyncBackup
//   "sync.backup.result"       the error of a backup's final synchronize event (default 0)
//   "sync.backup.stallAfter"   the phone goes silent after this many objects (until aborted)
//   "sync.backup.stackDownAfter" the stack server goes down after this many objects
//   "opp.open.error"           the error the open answer carries
//   "opp.push.error"           the error every push answer carries (nothing is stored)
//   "opp.push.stackDown"       true: the stack goes down instead of answering a push
struct PimPhoneContents {
  std::vector<std::string> contacts;  // each one BEGIN:VCARD ... END:VCARD
  std::vector<std::string> calendar;  // each one BEGIN:VCALENDAR with one entry
  std::vector<std::string> notes;     // each one BEGIN:VNOTE ... END:VNOTE
  std::vector<std::string> messages;  // each one BEGIN:VMSG ... END:VMSG (held, not synchronised)

  bool operator==(const PimPhoneContents&) const = default;
};

// The objects of a file's text: top-level vCards, vNotes, and every event and to-do of each
// vCalendar wrapped in a vCalendar of its own (with the calendar's VERSION). Bounded: at most
// kMaxPimObjects objects of at most kMaxPimObjectBytes each; larger ones are dropped.
inline constexpr size_t kMaxPimObjects = 100000;
inline constexpr size_t kMaxPimObjectBytes = 4 * 1024 * 1024;
std::vector<std::string> SplitPimObjects(std::string_view text, std::string_view kind);

enum class PimOp : std::uint8_t { Synchronize, Backup, Abort, OppOpen, OppPush, OppClose };

struct PimCall {
  StackSessionId session = 0;
  PimOp op = PimOp::Synchronize;
  Address address = 0;
  std::uint32_t types = 0;
  std::string path;  // the backup folder or the pushed file
  StackRc result = kStackOk;
};

class PimPhoneServer {
 public:
  PimPhoneServer();
  ~PimPhoneServer();
  PimPhoneServer(const PimPhoneServer&) = delete;
  PimPhoneServer& operator=(const PimPhoneServer&) = delete;

  // Replaces the device's objects (an address without a phone here answers kStackDeviceUnknown).
  void AddPhone(Address address, PimPhoneContents contents);
  void RemovePhone(Address address);
  PimPhoneContents Contents(Address address) const;

  // Progress per data type (current/total), then a synchronize event with 0. kSyncBusy while
  // the session has a synchronisation or backup running.
  StackRc Synchronize(StackSessionId session, Address address, std::uint32_t types);
  // Writes the objects of the types into <folder>/pb and <folder>/cal (host paths, made when
  // missing): per object a progress and an object event ("pb\0001.vcf"), then a synchronize
  // event with the "sync.backup.result" fault's value (0 without it).
  StackRc Backup(StackSessionId session, Address address, std::uint32_t types, const std::filesystem::path& folder);
  // Ends the session's running synchronisation or backup with an abort event (kSyncAborted);
  // kSyncNotRunning when none runs.
  StackRc Abort(StackSessionId session);
  // An open answer (transaction = the handle) with the "opp.open.error" fault's value.
  StackRc OppOpen(StackSessionId session, Address address, std::uint32_t* handle);
  // Stores the object of the host file (at most kMaxPimObjectBytes; its BEGIN line names the
  // store) and answers with its name; a file that holds no object answers kStackInvalidParameter.
  StackRc OppPush(StackSessionId session, std::uint32_t handle, const std::filesystem::path& file);
  StackRc OppClose(std::uint32_t handle);

  std::vector<PimCall> Calls() const;
  std::vector<PimCall> Calls(PimOp op) const;
  // Until every answer due has been raised and delivered (stalled backups aside).
  void WaitIdle();
  // No phones, runs, connections or calls.
  void Reset();

  struct Core;

 private:
  std::shared_ptr<Core> m_core;
};

PimPhoneServer& ThePimPhoneServer();

}  // namespace sim
