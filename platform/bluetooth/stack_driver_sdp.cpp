// The stack driver's SDP requests: each request's length is checked exactly, records are kept
// by handle, and each search holds the answer the world gave when it started, handed out by
// cookies that name their search, so a cookie of a released search reads nothing.
#include "platform/bluetooth/stack_driver_sdp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/win_error.h"
#include "platform/bluetooth/world_records.h"
#include "sim/driver_sdp_search.h"
#include "sim/fault_number.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

constexpr DWORD kFirstRecordHandle = 0x00010000;
constexpr DWORD kLastRecordHandle = 0x0001FFFF;  // local records start at 0x20000
constexpr size_t kMaxRecords = 64;
constexpr std::uint64_t kAttributeCookieBit = 0x80000000u;

using Reply = std::array<BYTE, SDP_DRIVER_REPLY_BYTES>;

template <class T>
T ReadLe(const std::vector<BYTE>& in, size_t at) {
  T value = 0;
  for (size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | in[at + i]);
  return value;
}

template <class T>
void WriteLe(Reply& out, size_t at, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out[at + i] = static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i));
}

Reply StatusReply(WORD status) {
  Reply r{};
  WriteLe<WORD>(r, SDP_REPLY_STATUS, status);
  return r;
}

struct Search {
  std::uint32_t generation = 0;  // 0: the index is free
  BYTE address[6] = {};
  BYTE mode = 0;
  DWORD databaseLength = 0;
  WORD uuidFilters = 0;
  WORD attributeFilters = 0;
  bool finished = false;
  WORD finalStatus = 0;
  sim::DriverSdpSearchResult result;
  std::vector<std::shared_ptr<file::IoRequest>> waits;
};

struct DriverRecord {
  DWORD handle = 0;
  std::map<WORD, DWORD> attributes;
};

struct State {
  std::mutex lock;
  DWORD nextHandle = kFirstRecordHandle;
  std::vector<DriverRecord> records;
  std::array<Search, SDP_DRIVER_SEARCHES> searches;
  std::uint32_t lastGeneration = 0;
};
State& TheState() {
  static State* state = new State;  // outlives the static destructors of callers
  return *state;
}

struct RequestName {
  DWORD code;
  const char* name;
};
constexpr RequestName kRequestNames[] = {
    {IOCTL_SDP_ADD_ADDITION_PROTO_LISTS, "addAdditionProtoLists"},
    {IOCTL_SDP_START_SEARCH, "startSearch"},
    {IOCTL_SDP_CREATE_RECORD, "createRecord"},
    {IOCTL_SDP_DELETE_RECORD, "deleteRecord"},
    {IOCTL_SDP_ADD_ATTRIBUTE, "addAttribute"},
    {IOCTL_SDP_ADD_SEQUENCE, "addSequence"},
    {IOCTL_SDP_ADD_UUID_SEQUENCE, "addUuidSequence"},
    {IOCTL_SDP_ADD_PROTOCOL_LIST, "addProtocolList"},
    {IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST, "addProfileDescriptorList"},
    {IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST, "addLanguageBaseAttrIdList"},
    {IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST, "addServiceClassIdList"},
    {IOCTL_SDP_DELETE_ATTRIBUTE, "deleteAttribute"},
    {IOCTL_SDP_SET_TRACE_LEVEL, "setSdpTraceLevel"},
    {IOCTL_SDP_READ_NEXT_RECORD, "readNextRecord"},
    {IOCTL_SDP_READ_ATTRIBUTE, "readAttribute"},
    {IOCTL_SDP_RELEASE_SEARCH, "releaseSearch"},
    {IOCTL_SDP_WAIT_FOR_SEARCH, "waitSearch"},
};

const char* RequestNameOf(DWORD code) {
  for (const RequestName& r : kRequestNames) {
    if (r.code == code) return r.name;
  }
  return nullptr;
}

// The exact input length of a request, or 0 for those whose length follows their contents.
DWORD FixedInputBytes(DWORD code) {
  switch (code) {
    case IOCTL_SDP_ADD_ADDITION_PROTO_LISTS: return SDP_ADD_ADDITION_PROTO_LISTS_BYTES;
    case IOCTL_SDP_CREATE_RECORD: return SDP_CREATE_RECORD_BYTES;
    case IOCTL_SDP_DELETE_RECORD: return SDP_HANDLE_BYTES;
    case IOCTL_SDP_ADD_SEQUENCE: return SDP_ADD_SEQUENCE_BYTES;
    case IOCTL_SDP_ADD_UUID_SEQUENCE: return SDP_ADD_UUID_SEQUENCE_BYTES;
    case IOCTL_SDP_ADD_PROTOCOL_LIST: return SDP_ADD_PROTOCOL_LIST_BYTES;
    case IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST: return SDP_ADD_PROFILE_DESCRIPTOR_LIST_BYTES;
    case IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST: return SDP_ADD_LANGUAGE_BASE_BYTES;
    case IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST: return SDP_ADD_SERVICE_CLASS_ID_LIST_BYTES;
    case IOCTL_SDP_DELETE_ATTRIBUTE: return SDP_DELETE_ATTRIBUTE_BYTES;
    case IOCTL_SDP_SET_TRACE_LEVEL: return SDP_SET_TRACE_LEVEL_BYTES;
    case IOCTL_SDP_READ_NEXT_RECORD: return SDP_READ_NEXT_RECORD_BYTES;
    case IOCTL_SDP_READ_ATTRIBUTE: return SDP_READ_ATTRIBUTE_BYTES;
    case IOCTL_SDP_RELEASE_SEARCH:
    case IOCTL_SDP_WAIT_FOR_SEARCH: return SDP_SEARCH_INDEX_BYTES;
    default: return 0;
  }
}

std::optional<std::int64_t> RequestFault(const char* name, const char* what) {
  return sim::NumberFault(std::string("kernel.") + name + "." + what);
}

DriverRecord* FindRecord(State& s, DWORD handle) {
  for (DriverRecord& r : s.records) {
    if (r.handle == handle) return &r;
  }
  return nullptr;
}

// The count field of a builder request must be within the arrays the request carries.
bool CountFits(const std::vector<BYTE>& in, size_t at) { return ReadLe<WORD>(in, at) <= SDP_DRIVER_MAX_LIST_ITEMS; }

// The attribute a builder request sets, and whether its contents are within bounds.
struct AttributeEdit {
  WORD id = 0;
  bool valid = false;
};

AttributeEdit BuilderEdit(DWORD code, const std::vector<BYTE>& in) {
  switch (code) {
    case IOCTL_SDP_ADD_ATTRIBUTE: {
      const DWORD length = ReadLe<DWORD>(in, 7);
      return {ReadLe<WORD>(in, 4), length <= SDP_DRIVER_MAX_ATTR_LEN && in.size() == SDP_ADD_ATTRIBUTE_HEADER_BYTES + length};
    }
    case IOCTL_SDP_ADD_SEQUENCE: {
      const WORD count = ReadLe<WORD>(in, 6);
      return {ReadLe<WORD>(in, 4), count <= SDP_DRIVER_MAX_LIST_ITEMS};
    }
    case IOCTL_SDP_ADD_UUID_SEQUENCE: return {ReadLe<WORD>(in, 4), CountFits(in, 6)};
    case IOCTL_SDP_ADD_PROTOCOL_LIST: return {0x0004, CountFits(in, 4)};
    case IOCTL_SDP_ADD_ADDITION_PROTO_LISTS: {
      bool valid = CountFits(in, 4);
      for (size_t list = 0; valid && list < SDP_DRIVER_MAX_LIST_ITEMS; ++list) valid = ReadLe<WORD>(in, 6 + 20 * list) <= 3;
      return {0x000D, valid};
    }
    case IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST: return {0x0009, true};
    case IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST: return {0x0006, true};
    case IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST: return {0x0001, CountFits(in, 4)};
    default: return {};
  }
}

Reply CreateRecord(State& s, const std::vector<BYTE>& in) {
  const BYTE withUuid = in[0];
  const WORD uuidLength = ReadLe<WORD>(in, 1);
  if (withUuid > 1 || (withUuid == 1 && uuidLength != 2 && uuidLength != 4 && uuidLength != 16)) {
    return StatusReply(SDP_DRIVER_BAD_VALUE);
  }
  if (s.records.size() >= kMaxRecords || s.nextHandle > kLastRecordHandle) return StatusReply(SDP_DRIVER_FULL);
  DriverRecord record;
  record.handle = s.nextHandle++;
  record.attributes[0x0000] = IOCTL_SDP_CREATE_RECORD;
  if (withUuid == 1) record.attributes[0x0001] = IOCTL_SDP_CREATE_RECORD;
  s.records.push_back(record);
  Reply r = StatusReply(SDP_DRIVER_OK);
  WriteLe<DWORD>(r, SDP_REPLY_RECORD_HANDLE, record.handle);
  return r;
}

Reply DeleteRecord(State& s, const std::vector<BYTE>& in) {
  const DWORD handle = ReadLe<DWORD>(in, 0);
  if (handle == 0) {
    s.records.clear();
    return StatusReply(SDP_DRIVER_OK);
  }
  const auto before = s.records.size();
  std::erase_if(s.records, [handle](const DriverRecord& r) { return r.handle == handle; });
  return StatusReply(s.records.size() == before ? SDP_DRIVER_NOT_FOUND : SDP_DRIVER_OK);
}

Reply EditRecord(State& s, DWORD code, const std::vector<BYTE>& in) {
  DriverRecord* record = FindRecord(s, ReadLe<DWORD>(in, 0));
  if (record == nullptr) return StatusReply(SDP_DRIVER_NOT_FOUND);
  if (code == IOCTL_SDP_DELETE_ATTRIBUTE) {
    return StatusReply(record->attributes.erase(ReadLe<WORD>(in, 4)) > 0 ? SDP_DRIVER_OK : SDP_DRIVER_NOT_FOUND);
  }
  const AttributeEdit edit = BuilderEdit(code, in);
  if (!edit.valid) return StatusReply(SDP_DRIVER_BAD_VALUE);
  record->attributes[edit.id] = code;
  return StatusReply(SDP_DRIVER_OK);
}

// The filters of a start search request in either form.
struct SearchRequest {
  DWORD databaseLength = 0;
  std::vector<sim::SdpUuid128> uuids;
  std::vector<std::uint16_t> attributeIds;
  BYTE address[6] = {};
  BYTE mode = 0;
};

// A filter as the database keeps it: the length, then a 16- or 32-bit value in host order, or
// 16 bytes most significant first.
std::optional<sim::SdpUuid128> FilterUuid(const std::vector<BYTE>& in, size_t at) {
  const WORD length = ReadLe<WORD>(in, at);
  if (length == 2) return sim::SdpUuidFromShort(ReadLe<WORD>(in, at + 2));
  if (length == 4) return sim::SdpUuidFromShort(ReadLe<DWORD>(in, at + 2));
  if (length != 16) return std::nullopt;
  sim::SdpUuid128 uuid;
  std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at + 2), 16, uuid.begin());
  return uuid;
}

// ERROR_SUCCESS and the filters, or the error the request fails with.
DWORD ParseSearch(DWORD version, const std::vector<BYTE>& in, SearchRequest& out) {
  const bool fixedForm = version < SDP_DRIVER_VARIABLE_SEARCH_VERSION;
  size_t uuidAt = 0, attrAt = 0, addressAt = 0, modeAt = 0;
  WORD uuids = 0, attributes = 0;
  if (fixedForm) {
    if (in.size() != SDP_START_SEARCH_FIXED_BYTES) return ERROR_INSUFFICIENT_BUFFER;  // what these drivers answer
    uuids = ReadLe<WORD>(in, 4);
    attributes = ReadLe<WORD>(in, 294);
    if (uuids > SDP_START_SEARCH_FIXED_FILTERS || attributes > SDP_START_SEARCH_FIXED_FILTERS) {
      return ERROR_INVALID_PARAMETER;
    }
    uuidAt = 6, attrAt = 296, addressAt = 328, modeAt = 334;
  } else {
    if (in.size() < SDP_START_SEARCH_HEADER_BYTES) return ERROR_INVALID_PARAMETER;
    uuids = ReadLe<WORD>(in, 4);
    attributes = ReadLe<WORD>(in, 6);
    if (uuids > 32 || attributes > 32 ||
        in.size() != SDP_START_SEARCH_HEADER_BYTES + SDP_START_SEARCH_UUID_BYTES * uuids + 2u * attributes) {
      return ERROR_INVALID_PARAMETER;
    }
    addressAt = 8, modeAt = 14, uuidAt = SDP_START_SEARCH_HEADER_BYTES;
    attrAt = uuidAt + SDP_START_SEARCH_UUID_BYTES * uuids;
  }
  out.databaseLength = ReadLe<DWORD>(in, 0);
  for (WORD i = 0; i < uuids; ++i) {
    const std::optional<sim::SdpUuid128> uuid = FilterUuid(in, uuidAt + SDP_START_SEARCH_UUID_BYTES * i);
    if (!uuid) return ERROR_INVALID_PARAMETER;
    out.uuids.push_back(*uuid);
  }
  for (WORD i = 0; i < attributes; ++i) out.attributeIds.push_back(ReadLe<WORD>(in, attrAt + 2u * i));
  std::memcpy(out.address, in.data() + addressAt, 6);
  out.mode = in[modeAt];
  return ERROR_SUCCESS;
}

// The search's end as the world answers it: its records, or the device not answering.
void RunSearch(Search& search, const SearchRequest& request) {
  sim::Address address = 0;
  for (BYTE b : request.address) address = address << 8 | b;
  const std::optional<sim::RemoteDevice> device = sim::TheWorld().Device(address);
  if (!device || device->lowEnergy) {
    search.finalStatus = SDP_DRIVER_DEVICE_UNREACHABLE;
    return;
  }
  search.result = sim::DriverSdpSearch(*device, request.uuids, request.attributeIds);
  search.finalStatus = search.result.records.empty() ? 0xFFF0 : 0x0000;
}

Search* SearchOfIndex(State& s, WORD index) {
  if (index >= SDP_DRIVER_SEARCHES || s.searches[index].generation == 0) return nullptr;
  return &s.searches[index];
}

Search* SearchOfCookie(State& s, std::uint64_t cookie) {
  const auto generation = static_cast<std::uint32_t>(cookie >> 32);
  if (generation == 0) return nullptr;
  for (Search& search : s.searches) {
    if (search.generation == generation) return &search;
  }
  return nullptr;
}

std::uint64_t RecordCookie(const Search& search, size_t record) {
  return static_cast<std::uint64_t>(search.generation) << 32 | (record + 1);
}
std::uint64_t AttributeCookie(const Search& search, int attribute) {
  if (attribute == sim::kNoDriverSdpNode) return 0;
  return static_cast<std::uint64_t>(search.generation) << 32 | kAttributeCookieBit |
         (static_cast<std::uint64_t>(attribute) + 1);
}

Reply WaitReply(const Search& search, WORD index) {
  Reply r = StatusReply(search.finalStatus);
  WriteLe<WORD>(r, SDP_REPLY_SEARCH_INDEX, index);
  return r;
}

struct Completion {
  std::shared_ptr<file::IoRequest> request;
  DWORD error = ERROR_SUCCESS;
  std::optional<Reply> reply;  // none: no output bytes
};
using Completions = std::vector<Completion>;

void CompleteAll(const Completions& completions) {
  for (const Completion& c : completions) {
    if (c.reply) {
      c.request->Complete(c.error, *c.reply);
    } else {
      c.request->Complete(c.error);
    }
  }
}

void FinishSearch(Search& search, WORD index, Completions& done) {
  search.finished = true;
  for (auto& wait : search.waits) done.push_back({wait, ERROR_SUCCESS, WaitReply(search, index)});
  search.waits.clear();
}

// A released search's pending waits end with no bytes: the search is gone.
void FreeSearch(Search& search, Completions& done) {
  for (auto& wait : search.waits) done.push_back({wait, ERROR_SUCCESS, std::nullopt});
  search = Search{};
}

Reply StartSearch(State& s, const SearchRequest& request, bool hold, std::optional<std::int64_t> finalStatus) {
  if (!detail::ActiveRadio()) return StatusReply(SDP_DRIVER_RADIO_OFF);
  auto slot = std::find_if(s.searches.begin(), s.searches.end(), [](const Search& x) { return x.generation == 0; });
  if (slot == s.searches.end()) return StatusReply(SDP_DRIVER_FULL);
  Search& search = *slot;
  search.generation = ++s.lastGeneration;
  if (search.generation == 0) search.generation = ++s.lastGeneration;  // 0 marks a free index
  std::memcpy(search.address, request.address, 6);
  search.mode = request.mode;
  search.databaseLength = request.databaseLength;
  search.uuidFilters = static_cast<WORD>(request.uuids.size());
  search.attributeFilters = static_cast<WORD>(request.attributeIds.size());
  RunSearch(search, request);
  if (finalStatus) search.finalStatus = static_cast<WORD>(*finalStatus);
  search.finished = !hold;
  const auto index = static_cast<WORD>(slot - s.searches.begin());
  Reply r = StatusReply(SDP_DRIVER_OK);
  WriteLe<WORD>(r, SDP_REPLY_SEARCH_INDEX, index);
  return r;
}

Reply ReadNextRecord(State& s, const std::vector<BYTE>& in) {
  Search* search = SearchOfIndex(s, ReadLe<WORD>(in, 0));
  if (search == nullptr) return StatusReply(SDP_DRIVER_NOT_FOUND);
  if (!search->finished) return StatusReply(SDP_DRIVER_SEARCH_RUNNING);
  const auto previous = ReadLe<std::uint64_t>(in, 2);
  size_t next = 0;
  if (previous != 0) {
    const std::uint64_t low = previous & 0xFFFFFFFFu;
    if (SearchOfCookie(s, previous) != search || (low & kAttributeCookieBit) != 0 || low == 0 ||
        low > search->result.records.size()) {
      return StatusReply(SDP_DRIVER_NOT_FOUND);
    }
    next = static_cast<size_t>(low);
  }
  Reply r = StatusReply(SDP_DRIVER_OK);
  if (next < search->result.records.size()) {
    WriteLe<std::uint64_t>(r, SDP_REPLY_RECORD_COOKIE, RecordCookie(*search, next));
    WriteLe<std::uint64_t>(r, SDP_REPLY_FIRST_ATTR_COOKIE,
                           AttributeCookie(*search, search->result.records[next].firstAttribute));
  }
  return r;
}

Reply ReadAttribute(State& s, const std::vector<BYTE>& in) {
  const auto cookie = ReadLe<std::uint64_t>(in, 0);
  Search* search = SearchOfCookie(s, cookie);
  const std::uint64_t low = cookie & 0xFFFFFFFFu;
  if (search == nullptr || (low & kAttributeCookieBit) == 0) return StatusReply(SDP_DRIVER_NOT_FOUND);
  const std::uint64_t index = (low & ~kAttributeCookieBit) - 1;
  if (index >= search->result.attributes.size()) return StatusReply(SDP_DRIVER_NOT_FOUND);
  const sim::DriverSdpAttribute& a = search->result.attributes[static_cast<size_t>(index)];
  if (a.value.size() > SDP_DRIVER_REPLY_BYTES - SDP_REPLY_ATTR_VALUE) return StatusReply(SDP_DRIVER_VALUE_TOO_LONG);
  Reply r = StatusReply(SDP_DRIVER_OK);
  WriteLe<std::uint64_t>(r, SDP_REPLY_NEXT_ATTR_COOKIE, AttributeCookie(*search, a.next));
  WriteLe<WORD>(r, SDP_REPLY_ATTR_ID, a.id);
  WriteLe<WORD>(r, SDP_REPLY_ATTR_LEN_TYPE, a.lengthAndType);
  if (a.HasChildren()) {
    WriteLe<std::uint64_t>(r, SDP_REPLY_ATTR_VALUE, AttributeCookie(*search, a.firstChild));
  } else {
    std::copy(a.value.begin(), a.value.end(), r.begin() + SDP_REPLY_ATTR_VALUE);
  }
  return r;
}

// One request whose input length has been checked; what to complete, once the lock is left.
Completions Handle(const std::shared_ptr<file::IoRequest>& request) {
  const DWORD code = request->ControlCode();
  const std::vector<BYTE>& in = request->Input();
  const bool hold = sim::NumberFault(kSdpSearchHoldFault).value_or(0) != 0;
  const std::optional<std::int64_t> finalStatus = sim::NumberFault(kSdpWaitStatusFault);
  const std::optional<std::int64_t> notFinished = sim::NumberFault(kSdpWaitNotFinishedFault);
  const DWORD version = code == IOCTL_SDP_START_SEARCH ? sim::TheWorld().Snapshot().drivers.stack.version : 0;
  State& s = TheState();
  Completions done;
  std::lock_guard<std::mutex> hold_lock(s.lock);
  auto answer = [&](const Reply& r) { done.push_back({request, ERROR_SUCCESS, r}); };
  switch (code) {
    case IOCTL_SDP_CREATE_RECORD: answer(CreateRecord(s, in)); break;
    case IOCTL_SDP_DELETE_RECORD: answer(DeleteRecord(s, in)); break;
    case IOCTL_SDP_SET_TRACE_LEVEL: answer(StatusReply(SDP_DRIVER_OK)); break;
    case IOCTL_SDP_START_SEARCH: {
      SearchRequest search;
      if (const DWORD error = ParseSearch(version, in, search); error != ERROR_SUCCESS) {
        done.push_back({request, error, std::nullopt});
      } else {
        answer(StartSearch(s, search, hold, finalStatus));
      }
      break;
    }
    case IOCTL_SDP_READ_NEXT_RECORD: answer(ReadNextRecord(s, in)); break;
    case IOCTL_SDP_READ_ATTRIBUTE: answer(ReadAttribute(s, in)); break;
    case IOCTL_SDP_RELEASE_SEARCH: {
      Search* search = SearchOfIndex(s, ReadLe<WORD>(in, 0));
      if (search != nullptr) FreeSearch(*search, done);
      answer(StatusReply(search != nullptr ? SDP_DRIVER_OK : SDP_DRIVER_NOT_FOUND));
      break;
    }
    case IOCTL_SDP_WAIT_FOR_SEARCH: {
      const WORD index = ReadLe<WORD>(in, 0);
      Search* search = SearchOfIndex(s, index);
      if (search == nullptr) {
        answer(StatusReply(SDP_DRIVER_NOT_FOUND));
      } else if (notFinished && *notFinished > 0) {
        sim::TheWorld().SetFault(kSdpWaitNotFinishedFault, *notFinished - 1);
        Reply r = StatusReply(SDP_DRIVER_NOT_FINISHED);
        WriteLe<WORD>(r, SDP_REPLY_SEARCH_INDEX, index);
        answer(r);
      } else if (search->finished) {
        answer(WaitReply(*search, index));
      } else {
        search->waits.push_back(request);  // kept until the search ends or is released
      }
      break;
    }
    default: answer(EditRecord(s, code, in)); break;
  }
  return done;
}

}  // namespace

bool StartStackDriverSdpRequest(const std::shared_ptr<zel::file::IoRequest>& request) {
  if (request == nullptr || request->Kind() != file::IoKind::Control) return false;
  const DWORD code = request->ControlCode();
  const char* name = RequestNameOf(code);
  if (name == nullptr) return false;
  const std::vector<BYTE>& in = request->Input();
  const DWORD fixed = FixedInputBytes(code);
  const bool lengthOk = fixed != 0 ? in.size() == fixed
                        : code == IOCTL_SDP_ADD_ATTRIBUTE ? in.size() >= SDP_ADD_ATTRIBUTE_HEADER_BYTES
                                                          : true;  // the search form is checked with the version
  if (!lengthOk) {
    request->Complete(ERROR_INVALID_PARAMETER);
    return true;
  }
  if (request->OutputCapacity() < SDP_DRIVER_REPLY_BYTES) {
    request->Complete(ERROR_INSUFFICIENT_BUFFER);
    return true;
  }
  if (const auto error = RequestFault(name, "error"); error && *error != 0) {
    request->Complete(static_cast<DWORD>(*error));
    return true;
  }
  if (const auto status = RequestFault(name, "status"); status && *status != 0) {
    request->Complete(ERROR_SUCCESS, StatusReply(static_cast<WORD>(*status)));
    return true;
  }
  CompleteAll(Handle(request));
  return true;
}

void StackDriverSdpOpenClosed(std::uint64_t openId) {
  State& s = TheState();
  Completions done;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    for (Search& search : s.searches) {
      std::erase_if(search.waits, [&](const std::shared_ptr<file::IoRequest>& w) {
        if (w->OpenId() != openId) return false;
        done.push_back({w, ERROR_OPERATION_ABORTED, std::nullopt});
        return true;
      });
    }
  }
  CompleteAll(done);  // already cancelled with the handle; only the first completion counts
}

void StackDriverSdpCancelled(const zel::file::IoRequest& request) {
  State& s = TheState();
  std::lock_guard<std::mutex> hold(s.lock);
  for (Search& search : s.searches) {
    std::erase_if(search.waits, [&](const std::shared_ptr<file::IoRequest>& w) { return w.get() == &request; });
  }
}

std::vector<StackDriverSdpRecord> StackDriverSdpRecords() {
  State& s = TheState();
  std::lock_guard<std::mutex> hold(s.lock);
  std::vector<StackDriverSdpRecord> out;
  for (const DriverRecord& r : s.records) out.push_back({r.handle, r.attributes});
  return out;
}

std::vector<StackDriverSdpSearch> StackDriverSdpSearches() {
  State& s = TheState();
  std::lock_guard<std::mutex> hold(s.lock);
  std::vector<StackDriverSdpSearch> out;
  for (size_t i = 0; i < s.searches.size(); ++i) {
    const Search& x = s.searches[i];
    if (x.generation == 0) continue;
    StackDriverSdpSearch view;
    view.index = static_cast<WORD>(i);
    std::memcpy(view.address, x.address, 6);
    view.mode = x.mode;
    view.databaseLength = x.databaseLength;
    view.uuidFilters = x.uuidFilters;
    view.attributeFilters = x.attributeFilters;
    view.finished = x.finished;
    view.records = x.result.records.size();
    view.pendingWaits = x.waits.size();
    out.push_back(view);
  }
  return out;
}

void FinishHeldStackDriverSdpSearches() {
  State& s = TheState();
  Completions done;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    for (size_t i = 0; i < s.searches.size(); ++i) {
      Search& search = s.searches[i];
      if (search.generation != 0 && !search.finished) FinishSearch(search, static_cast<WORD>(i), done);
    }
  }
  CompleteAll(done);
}

void ResetStackDriverSdp() {
  State& s = TheState();
  Completions done;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    for (Search& search : s.searches) {
      for (auto& wait : search.waits) done.push_back({wait, ERROR_OPERATION_ABORTED, std::nullopt});
      search = Search{};
    }
    s.records.clear();
    s.nextHandle = kFirstRecordHandle;
  }
  CompleteAll(done);
}

}  // namespace zel::bluetooth
