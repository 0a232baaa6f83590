// Internal to platform/file: completing and reading back OVERLAPPED records, shared by file
// and device I/O.
#pragma once

#include "platform/file/file_types.h"

namespace zel::file {

// Records the result in the record (without signalling).
void RecordOverlapped(OVERLAPPED* ov, DWORD error, DWORD bytes);
// Records the result in the record and signals its event, when it has one.
void CompleteOverlapped(OVERLAPPED* ov, DWORD error, DWORD bytes);
// Marks the record pending and resets its event, as starting an operation does.
void StartOverlapped(OVERLAPPED* ov);
DWORD OverlappedError(const OVERLAPPED& ov);

}  // namespace zel::file
