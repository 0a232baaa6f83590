// A device's remote folder tree in a scenario: the "remoteFolder" member (a host directory),
// its form checked by the loader, resolved against the scenario file's folder, and handed to
// the file-transfer server.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/json_reader.h"
#include "sim/remote_device.h"

namespace sim {

inline constexpr size_t kMaxRemoteFolderBytes = 1024;

// Reads the optional member into *out: at most kMaxRemoteFolderBytes bytes of UTF-8 without
// control characters (a path a terminal and a log show as it is); "" is the same as none.
// The reader's problem is problem.
bool ReadRemoteFolder(ObjectReader& reader, ReadProblem& problem, std::string* out);

// Makes every relative remoteFolder relative to base (the scenario file's folder) and checks
// that each names a directory; on a problem "devices[i].remoteFolder: <what>" in *error and
// nothing changed.
bool ResolveRemoteFolders(const std::filesystem::path& base, std::vector<RemoteDevice>* devices, std::string* error);

// Gives the file-transfer server the folder tree of every device that has one and whose
// directory exists; returns how many it serves.
size_t ServeRemoteFolders(const std::vector<RemoteDevice>& devices);

}  // namespace sim
