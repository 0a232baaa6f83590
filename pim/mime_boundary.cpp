// Boundaries for new multipart content.
#include "pim/mime_boundary.h"

#include <bitset>
#include <cstdio>
#include <cstring>

#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_file.h"
#include "pim/prop_list.h"

namespace {

constexpr char kPrefix[] = "----=_NextPart_";
constexpr size_t kPrefixChars = sizeof(kPrefix) - 1;
// Three digits can also spell 000, so the bit sets have 1000 places. That bit may be marked, but
// the search starts at 1 and never offers it.
constexpr int kMostCandidates = 999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Marks the number of every candidate that occurs in the bytes fed to it, across feeds: each
// part is scanned once for all candidates.
class CandidateScan {
 public:
  explicit CandidateScan(std::bitset<kMostCandidates + 1>* used) : m_used(used) {}
  void Feed(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) Push(bytes[i]);
  }
  // Forgets the bytes seen so far, so the end of one text and the start of the next cannot combine
  // into a false match. The marks already set stay.
  void Restart() { m_filled = 0; }

 private:
  // Keeps the last 18 bytes in a sliding window and tests it whenever it is full, so a candidate
  // is found at any offset, even within a longer run of text.
  void Push(char c) {
    if (m_filled == OSIF_BOUNDARY_CHARS) {
      std::memmove(m_window, m_window + 1, OSIF_BOUNDARY_CHARS - 1);
      --m_filled;
    }
    m_window[m_filled++] = c;
    // A candidate ends in a digit, so this cheap test spares most bytes the prefix comparison.
    if (m_filled < OSIF_BOUNDARY_CHARS || !IsDigit(c)) return;
    const char* digits = m_window + kPrefixChars;
    if (!IsDigit(digits[0]) || !IsDigit(digits[1]) || std::memcmp(m_window, kPrefix, kPrefixChars) != 0) return;
    // For "----=_NextPart_042" this is 0 * 100 + 4 * 10 + 2, which marks bit 42.
    m_used->set(static_cast<size_t>((digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0')));
  }

  std::bitset<kMostCandidates + 1>* m_used;
  char m_window[OSIF_BOUNDARY_CHARS] = {};
  size_t m_filled = 0;
};

void ScanFile(LPCWSTR path, CandidateScan* scan) {
  FILE* file = nullptr;
  if (FILE_Open(&file, path, "rb") != 0) return;
  // Blocks are fed without a restart between them, so a candidate split across two blocks is still
  // found.
  char block[4096];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof(block), file)) > 0) scan->Feed(block, n);
  FILE_Close(file, path);
}

}  // namespace

bool FindFreeBoundary(const tagContent* chain, char* out, size_t outSize) {
  if (out == nullptr || outSize < OSIF_BOUNDARY_CHARS + 1) return false;
  std::bitset<kMostCandidates + 1> used;
  CandidateScan scan(&used);
  for (const tagContent* part = chain; part != nullptr; part = part->pNext)
    for (const tagProp* body = part->pBody; body != nullptr; body = body->pNext) {
      const char* text = body->pValues != nullptr ? body->pValues->pszText : nullptr;
      scan.Restart();
      if (text != nullptr) scan.Feed(text, std::strlen(text));
      scan.Restart();
      if (body->pAttachment != nullptr && body->pAttachment->pszPath != nullptr) ScanFile(body->pAttachment->pszPath, &scan);
    }
  // The lowest unmarked number wins: with 001 and 002 found in the parts the result is
  // "----=_NextPart_003", and an empty chain gives 001.
  for (int n = 1; n <= kMostCandidates; ++n) {
    if (used.test(static_cast<size_t>(n))) continue;
    std::snprintf(out, outSize, "%s%03d", kPrefix, n);
    return true;
  }
  return false;
}

tOSIF_ERROR MakeMultipartHeader(tagMultipartHeader** header, const tagContent* chain, DWORD kind) {
  // Indexed by the kind itself; the range check below keeps the empty slot 0 from being used.
  static constexpr const char* kKindNames[] = {nullptr, "mixed", "alternative", "digest", "parallel"};
  if (header == nullptr || kind < OSIF_MULTIPART_MIXED || kind > OSIF_MULTIPART_PARALLEL) return OSIF_ERROR_FAILURE;
  char boundary[OSIF_BOUNDARY_CHARS + 1];
  if (!FindFreeBoundary(chain, boundary, sizeof(boundary))) return OSIF_ERROR_FAILURE;
  // The longest text, for "alternative", takes 52 characters and the terminator, so it is never
  // cut.
  char contentType[64];
  std::snprintf(contentType, sizeof(contentType), "multipart/%s; boundary=\"%s\"", kKindNames[kind], boundary);

  tagMultipartHeader* made = NewMultipartHeader(nullptr);
  tagString* boundaryNode = NewString(nullptr);
  tagString* typeNode = NewString(nullptr);
  if (boundaryNode != nullptr) CopyStringValue(&boundaryNode->pszText, boundary);
  if (typeNode != nullptr) CopyStringValue(&typeNode->pszText, contentType);
  // The allocations and both text copies are checked together, before anything is linked. On
  // failure each piece is therefore released separately and *header keeps its old value.
  if (made == nullptr || boundaryNode == nullptr || typeNode == nullptr || boundaryNode->pszText == nullptr ||
      typeNode->pszText == nullptr) {
    FreeStringList(boundaryNode);
    FreeStringList(typeNode);
    OSIF_Free(made);
    return OSIF_ERROR_NO_MEMORY;
  }
  // From here nothing can fail; the header takes over both string nodes and the caller receives
  // it.
  made->dwKind = kind;
  made->pBoundary = boundaryNode;
  made->pContentType = typeNode;
  *header = made;
  return OSIF_SUCCESS;
}
