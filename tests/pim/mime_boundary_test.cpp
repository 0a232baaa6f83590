// Choosing a boundary for new multipart content: the first candidate that no part holds, in its
// text or in its attached file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pim/mime_boundary.h"
#include "pim/object_release.h"
#include "pim/prop_list.h"
#include "pim/osif_file.h"
#include "tests/pim/pim_test_support.h"

namespace {

using MimeBoundary = pimtest::PimTest;

// A chain of parts released at the end of the test.
struct Chain {
  ~Chain() { FreeContent(head); }
  tagContent* Text(const std::string& text) {
    tagContent* part = NewContent(&*Tail());
    CopyStringValue(&NewString(&AppendProp(&part->pBody)->pValues)->pszText, text.c_str());
    return part;
  }
  // The bytes as they are, in an attached temporary file.
  tagContent* File(const std::string& bytes) {
    tagContent* part = NewContent(&*Tail());
    WCHAR path[MAX_PATH + 1] = {};
    FILE* file = nullptr;
    EXPECT_EQ(FILE_TempFilename(path), 0);
    EXPECT_EQ(FILE_Open(&file, path, "wb"), 0);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    EXPECT_EQ(FILE_Close(file, path), 0);
    FileToProp(path, AppendProp(&part->pBody));
    return part;
  }
  tagContent** Tail() {
    tagContent** tail = &head;
    while (*tail != nullptr) tail = &(*tail)->pNext;
    return tail;
  }
  tagContent* head = nullptr;
};

std::string Boundary(const tagContent* chain) {
  char out[OSIF_BOUNDARY_CHARS + 1] = "xxxx";
  return FindFreeBoundary(chain, out, sizeof(out)) ? out : "(none)";
}

TEST_F(MimeBoundary, FirstCandidateThatNoPartContains) {
  EXPECT_EQ(Boundary(nullptr), "----=_NextPart_001");
  Chain chain;
  chain.Text("text with ----=_NextPart_001 inside");
  EXPECT_EQ(Boundary(chain.head), "----=_NextPart_002");
  chain.File("----=_NextPart_002----=_NextPart_003");
  chain.Text("----=_NextPart_00");  // no number: no candidate
  EXPECT_EQ(Boundary(chain.head), "----=_NextPart_004");
}

TEST_F(MimeBoundary, NoneWhenEveryCandidateOccurs) {
  std::string all;
  for (int n = 1; n <= 999; ++n) all += "----=_NextPart_" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n) + "\n";
  Chain chain;
  const size_t half = all.find("----=_NextPart_500");
  chain.File(all.substr(0, half));
  chain.Text(all.substr(half));
  EXPECT_EQ(Boundary(chain.head), "(none)");
}

TEST_F(MimeBoundary, HeaderOfEachKind) {
  Chain chain;
  chain.Text("----=_NextPart_001");
  const struct {
    DWORD kind;
    const char* type;
  } cases[] = {{OSIF_MULTIPART_MIXED, "multipart/mixed; boundary=\"----=_NextPart_002\""},
               {OSIF_MULTIPART_ALTERNATIVE, "multipart/alternative; boundary=\"----=_NextPart_002\""},
               {OSIF_MULTIPART_DIGEST, "multipart/digest; boundary=\"----=_NextPart_002\""},
               {OSIF_MULTIPART_PARALLEL, "multipart/parallel; boundary=\"----=_NextPart_002\""}};
  for (const auto& c : cases) {
    tagMultipartHeader* header = nullptr;
    ASSERT_EQ(MakeMultipartHeader(&header, chain.head, c.kind), OSIF_SUCCESS);
    EXPECT_EQ(header->dwKind, c.kind);
    EXPECT_STREQ(header->pBoundary->pszText, "----=_NextPart_002");
    EXPECT_STREQ(header->pContentType->pszText, c.type);
    FreeMultipartHeader(header);
  }
  tagMultipartHeader* untouched = nullptr;
  EXPECT_EQ(MakeMultipartHeader(&untouched, chain.head, OSIF_MULTIPART_OTHER), OSIF_ERROR_FAILURE);
  EXPECT_EQ(MakeMultipartHeader(&untouched, chain.head, 5), OSIF_ERROR_FAILURE);
  EXPECT_EQ(untouched, nullptr);
}

}  // namespace
