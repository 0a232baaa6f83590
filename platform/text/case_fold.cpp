// Per-unit case mapping over the one-to-one case pairs of the scripts device and key names use.
#include "platform/text/case_fold.h"

#include <algorithm>
#include <array>

namespace zel::text {

namespace {
// A run of case pairs: upper + k*stride <-> lower + k*stride for k < count. These are the
// Unicode simple mappings that go both ways within one unit, for Latin, Greek, Cyrillic,
// Armenian, Roman numerals, circled and full-width letters. One-way mappings (dotless i,
// long s, final sigma, the Kelvin sign, ...) are left alone, so upper and lower stay inverse.
struct CaseRun {
  char16_t upper;
  char16_t lower;
  char16_t count;
  char16_t stride;
};

constexpr std::array kRunsByUpper = std::to_array<CaseRun>({
    {0x0041, 0x0061, 26, 1}, {0x00C0, 0x00E0, 23, 1}, {0x00D8, 0x00F8, 7, 1},
    {0x0100, 0x0101, 24, 2}, {0x0132, 0x0133, 3, 2}, {0x0139, 0x013A, 8, 2},
    {0x014A, 0x014B, 23, 2}, {0x0178, 0x00FF, 1, 1}, {0x0179, 0x017A, 3, 2},
    {0x0182, 0x0183, 2, 2}, {0x0187, 0x0188, 1, 1}, {0x018B, 0x018C, 1, 1}, {0x018E, 0x01DD, 1, 1},
    {0x0191, 0x0192, 1, 1}, {0x0198, 0x0199, 1, 1}, {0x01A0, 0x01A1, 3, 2}, {0x01A7, 0x01A8, 1, 1},
    {0x01AC, 0x01AD, 1, 1}, {0x01AF, 0x01B0, 1, 1}, {0x01B3, 0x01B4, 2, 2}, {0x01B8, 0x01B9, 1, 1},
    {0x01BC, 0x01BD, 1, 1}, {0x01C4, 0x01C6, 1, 1}, {0x01C7, 0x01C9, 1, 1}, {0x01CA, 0x01CC, 1, 1},
    {0x01CD, 0x01CE, 8, 2}, {0x01DE, 0x01DF, 9, 2}, {0x01F1, 0x01F3, 1, 1}, {0x01F4, 0x01F5, 1, 1},
    {0x01F6, 0x0195, 1, 1}, {0x01F7, 0x01BF, 1, 1}, {0x01F8, 0x01F9, 20, 2},
    {0x0220, 0x019E, 1, 1}, {0x0222, 0x0223, 9, 2}, {0x023B, 0x023C, 1, 1}, {0x023D, 0x019A, 1, 1},
    {0x0241, 0x0242, 1, 1}, {0x0243, 0x0180, 1, 1}, {0x0246, 0x0247, 5, 2}, {0x0370, 0x0371, 2, 2},
    {0x0376, 0x0377, 1, 1}, {0x037F, 0x03F3, 1, 1}, {0x0386, 0x03AC, 1, 1}, {0x0388, 0x03AD, 3, 1},
    {0x038C, 0x03CC, 1, 1}, {0x038E, 0x03CD, 2, 1}, {0x0391, 0x03B1, 17, 1},
    {0x03A3, 0x03C3, 9, 1}, {0x03CF, 0x03D7, 1, 1}, {0x03D8, 0x03D9, 12, 2},
    {0x03F7, 0x03F8, 1, 1}, {0x03F9, 0x03F2, 1, 1}, {0x03FA, 0x03FB, 1, 1}, {0x03FD, 0x037B, 3, 1},
    {0x0400, 0x0450, 16, 1}, {0x0410, 0x0430, 32, 1}, {0x0460, 0x0461, 17, 2},
    {0x048A, 0x048B, 27, 2}, {0x04C0, 0x04CF, 1, 1}, {0x04C1, 0x04C2, 7, 2},
    {0x04D0, 0x04D1, 48, 2}, {0x0531, 0x0561, 38, 1}, {0x1E00, 0x1E01, 75, 2},
    {0x1EA0, 0x1EA1, 48, 2}, {0x1F08, 0x1F00, 8, 1}, {0x1F18, 0x1F10, 6, 1},
    {0x1F28, 0x1F20, 8, 1}, {0x1F38, 0x1F30, 8, 1}, {0x1F48, 0x1F40, 6, 1}, {0x1F59, 0x1F51, 4, 2},
    {0x1F68, 0x1F60, 8, 1}, {0x1FB8, 0x1FB0, 2, 1}, {0x1FBA, 0x1F70, 2, 1}, {0x1FC8, 0x1F72, 4, 1},
    {0x1FD8, 0x1FD0, 2, 1}, {0x1FDA, 0x1F76, 2, 1}, {0x1FE8, 0x1FE0, 2, 1}, {0x1FEA, 0x1F7A, 2, 1},
    {0x1FEC, 0x1FE5, 1, 1}, {0x1FF8, 0x1F78, 2, 1}, {0x1FFA, 0x1F7C, 2, 1},
    {0x2160, 0x2170, 16, 1}, {0x24B6, 0x24D0, 26, 1}, {0xFF21, 0xFF41, 26, 1},
});

constexpr auto kRunsByLower = [] {
  auto runs = kRunsByUpper;
  std::sort(runs.begin(), runs.end(), [](const CaseRun& a, const CaseRun& b) { return a.lower < b.lower; });
  return runs;
}();

// Maps c through the run that holds it on the `from` side; c itself when none does.
template <char16_t CaseRun::*From, char16_t CaseRun::*To, size_t N>
WCHAR MapThroughRuns(const std::array<CaseRun, N>& runs, WCHAR c) {
  auto it = std::upper_bound(runs.begin(), runs.end(), c, [](WCHAR v, const CaseRun& r) { return v < r.*From; });
  if (it == runs.begin()) return c;
  const CaseRun& r = *--it;
  const unsigned offset = c - r.*From;
  if (offset >= unsigned{r.count} * r.stride || offset % r.stride != 0) return c;
  return static_cast<WCHAR>(r.*To + offset);
}
}  // namespace

WCHAR UpcaseUnit(WCHAR c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 0x20) : c;
  return MapThroughRuns<&CaseRun::lower, &CaseRun::upper>(kRunsByLower, c);
}

WCHAR DowncaseUnit(WCHAR c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 0x20) : c;
  return MapThroughRuns<&CaseRun::upper, &CaseRun::lower>(kRunsByUpper, c);
}

std::u16string Upcase(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = UpcaseUnit(c);
  return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) { return CompareFolded(a, b, UpcaseUnit); }

}  // namespace zel::text
