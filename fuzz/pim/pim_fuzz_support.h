// What both reader fuzz targets share: a private registry and file sandbox, a log observer
// (so every message is formatted), the input as a stream, and a callback that runs every
// conversion the public objects use on each record it gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pim/osif_types.h"

namespace pimfuzz {

void Prepare();
// The input as a read-only stream; none for an empty input.
FILE* StreamOf(const uint8_t* data, size_t size);
void ConvertEverything(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData);

}  // namespace pimfuzz
