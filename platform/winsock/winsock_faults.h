// Fault switches of the simulated world that the Bluetooth name space consults, so tests and
// scenarios can make lookups fail or take time as a real radio and device may.
#pragma once

namespace zel::winsock {

// Integer: WSALookupServiceBeginW fails with this Winsock error (10108, 10060, ...).
inline constexpr char kFaultLookupBeginError[] = "winsock.lookupBegin.error";
// Integer n > 0: only the next n WSALookupServiceBeginW calls fail; then both switches are
// cleared. Without it every call fails.
inline constexpr char kFaultLookupBeginErrorTimes[] = "winsock.lookupBegin.errorTimes";
// Integer: WSALookupServiceNextW fails with this error (10110 ends the results early) ...
inline constexpr char kFaultLookupNextError[] = "winsock.lookupNext.error";
// ... once this many results (integer, default 0) of the lookup have been returned.
inline constexpr char kFaultLookupNextErrorAfter[] = "winsock.lookupNext.errorAfter";
// Integer milliseconds: a lookup that reaches the radio (an inquiry, or asking a device for
// its records) takes this long on the one clock before WSALookupServiceBeginW returns.
inline constexpr char kFaultLookupDelayMs[] = "winsock.lookup.delayMs";

}  // namespace zel::winsock
