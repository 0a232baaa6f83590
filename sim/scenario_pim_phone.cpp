// The "pim" member of a scenario device: form, resolution, and the phone server.
#include "sim/scenario_pim_phone.h"

#include <fstream>
#include <system_error>

#include "sim/pim_phone.h"

namespace sim {
namespace {
constexpr char kMember[] = "pim";
constexpr size_t kMaxPathBytes = 1024;

struct StoreField {
  const char* name;
  std::string PimStoreFiles::*field;
};
constexpr StoreField kStores[] = {{"contacts", &PimStoreFiles::contacts},
                                  {"calendar", &PimStoreFiles::calendar},
                                  {"notes", &PimStoreFiles::notes},
                                  {"messages", &PimStoreFiles::messages}};

std::string ReadBounded(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxPimFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

bool ReadPimStoreFiles(ObjectReader& reader, ReadProblem& problem, PimStoreFiles* out) {
  const Json* member = reader.Object(kMember);
  if (!reader.Ok()) return false;
  if (member == nullptr) return true;
  const std::string path = MemberPath(reader.Path(), kMember);
  ObjectReader stores(*member, path, problem);
  PimStoreFiles files;
  for (const StoreField& store : kStores) {
    std::string& value = files.*store.field;
    if (!stores.String(store.name, Presence::Optional, kMaxPathBytes, &value)) return false;
    for (char c : value)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        return problem.Fail(MemberPath(path, store.name), "holds a control character");
  }
  if (!stores.RejectUnknownMembers()) return false;
  *out = std::move(files);
  return true;
}

bool ResolvePimStoreFiles(const std::filesystem::path& base, std::vector<RemoteDevice>* devices, std::string* error) {
  std::vector<PimStoreFiles> resolved;
  for (size_t i = 0; i < devices->size(); ++i) {
    PimStoreFiles files = (*devices)[i].pim;
    for (const StoreField& store : kStores) {
      std::string& value = files.*store.field;
      if (value.empty()) continue;
      std::filesystem::path path(value);
      if (path.is_relative()) path = base / path;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path, ec)) {
        *error = MemberPath(MemberPath(IndexPath("devices", i), kMember), store.name) + ": not a file";
        return false;
      }
      value = path.lexically_normal().string();
    }
    resolved.push_back(std::move(files));
  }
  for (size_t i = 0; i < devices->size(); ++i) (*devices)[i].pim = std::move(resolved[i]);
  return true;
}

size_t ServePimPhones(const std::vector<RemoteDevice>& devices) {
  size_t served = 0;
  for (const RemoteDevice& device : devices) {
    if (device.pim.Empty()) continue;
    PimPhoneContents contents;
    contents.contacts = SplitPimObjects(ReadBounded(device.pim.contacts), "VCARD");
    contents.calendar = SplitPimObjects(ReadBounded(device.pim.calendar), "VCALENDAR");
    contents.notes = SplitPimObjects(ReadBounded(device.pim.notes), "VNOTE");
    contents.messages = SplitPimObjects(ReadBounded(device.pim.messages), "VMSG");
    ThePimPhoneServer().AddPhone(device.address, std::move(contents));
    ++served;
  }
  return served;
}

}  // namespace sim
