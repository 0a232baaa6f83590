// A device's "pim" member in a scenario: {"contacts": FILE, "calendar": FILE, "notes": FILE,
// "messages": FILE}, checked by the loader, resolved against the scenario file's folder, and
// loaded into the simulated IrMC phone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/json_reader.h"
#include "sim/remote_device.h"

namespace sim {

inline constexpr size_t kMaxPimFileBytes = 64 * 1024 * 1024;

// Reads the optional member into *out (each path at most 1024 bytes, no control characters).
bool ReadPimStoreFiles(ObjectReader& reader, ReadProblem& problem, PimStoreFiles* out);

// Makes every relative path relative to base and checks that each names a regular file; on a
// problem "devices[i].pim.contacts: <what>" in *error and nothing changed.
bool ResolvePimStoreFiles(const std::filesystem::path& base, std::vector<RemoteDevice>* devices, std::string* error);

// Gives the phone server the objects of every device with PIM stores (files larger than
// kMaxPimFileBytes or unreadable count as empty); returns how many phones it serves.
size_t ServePimPhones(const std::vector<RemoteDevice>& devices);

}  // namespace sim
