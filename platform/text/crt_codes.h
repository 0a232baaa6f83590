// Result codes and limits of the CRT-shaped bounded string and format functions.
#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>

using errno_t = int;  // 0, EINVAL (22), ERANGE (34) or STRUNCATE

inline constexpr size_t _TRUNCATE = static_cast<size_t>(-1);  // "copy what fits" as a count
inline constexpr errno_t STRUNCATE = 80;                       // copied, but cut to fit
inline constexpr int _NLSCMPERROR = INT_MAX;                   // a compare given NULL
