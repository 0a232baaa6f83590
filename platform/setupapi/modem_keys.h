// The keys the system keeps for the machine's modems and COM ports: one modem class instance
// ("SYSTEM\CurrentControlSet\Control\Class\{4D36E96D-...}\NNNN", "AttachedTo" "COMn" and
// "FriendlyName") per modem of the world's devices, and the port arbiter's "ComDB" bits
// ("System\CurrentControlSet\Control\COM Name Arbiter") for COM1 and those ports.
#pragma once

#include <cstddef>

namespace zel::setupapi {

inline constexpr char16_t kModemClassKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}";
inline constexpr char16_t kComNameArbiterKey[] = u"System\\CurrentControlSet\\Control\\COM Name Arbiter";
inline constexpr size_t kComDbBytes = 32;

// Writes them from the world now. Values a modem instance already has (its "UserInit") stay.
void InstallModemKeys();

}  // namespace zel::setupapi
