// Name tables of the contact and calendar formats.
#include "pim/token_tables.h"

#include <array>
#include <cstring>
#include <string_view>

#include "pim/osif_text.h"

namespace {

// Turns property names into token numbers through two constant tables, one for contacts and one
// for calendars. At compile time each table is checked by AllNamesFit and indexed by name length
// with GroupByLength. A look-up then goes through Lookup, which visits just the entries as long as
// the given name, filters them by first letter and compares the rest. Nothing is built or changed
// at run time, so the look-ups share no mutable state.
struct TokenName {
  std::string_view name;
  int token;
  bool anyCase;
};

// Several spellings may share a token, as X-SPOUSE and SPOUSE do. Entries with false at the end
// match in upper case only: "DEPT" is found, "dept" is not.
constexpr TokenName kVCardNames[] = {
    {"BEGIN", VCARD_TOKEN_BEGIN, true},
    {"X-IRMC-LUID", VCARD_TOKEN_X_IRMC_LUID, true},
    {"VERSION", VCARD_TOKEN_VERSION, true},
    {"N", VCARD_TOKEN_N, true},
    {"FN", VCARD_TOKEN_FN, true},
    {"BDAY", VCARD_TOKEN_BDAY, true},
    {"ADR", VCARD_TOKEN_ADR, true},
    {"ORG", VCARD_TOKEN_ORG, true},
    {"TITLE", VCARD_TOKEN_TITLE, true},
    {"TEL", VCARD_TOKEN_TEL, true},
    {"EMAIL", VCARD_TOKEN_EMAIL, true},
    {"END", VCARD_TOKEN_END, true},
    {"URL", VCARD_TOKEN_URL, true},
    {"NOTE", VCARD_TOKEN_NOTE, true},
    {"NICKNAME", VCARD_TOKEN_NICKNAME, true},
    {"ROLE", VCARD_TOKEN_ROLE, true},
    {"PHOTO", VCARD_TOKEN_PHOTO, true},
    {"LOGO", VCARD_TOKEN_LOGO, true},
    {"SOUND", VCARD_TOKEN_SOUND, true},
    {"X-MANAGER", VCARD_TOKEN_MANAGER, true},
    {"X-ASSISTANT", VCARD_TOKEN_ASSISTANT, true},
    {"X-MICROSOFT-ASSISTANT", VCARD_TOKEN_ASSISTANT, true},
    {"X-SPOUSE", VCARD_TOKEN_SPOUSE, true},
    {"SPOUSE", VCARD_TOKEN_SPOUSE, true},
    {"X-GENDER", VCARD_TOKEN_GENDER, true},
    {"X-CHILDREN", VCARD_TOKEN_CHILDREN, true},
    {"CHILDREN", VCARD_TOKEN_CHILDREN, true},
    {"X-ANNIVERSARY", VCARD_TOKEN_ANNIVERSARY, true},
    {"ANNIVERSARY", VCARD_TOKEN_ANNIVERSARY, true},
    {"X-NETMEETING-SERVER", VCARD_TOKEN_NETMEETING_SERVER, true},
    {"X-NETMEETING-ALIAS", VCARD_TOKEN_NETMEETING_ALIAS, true},
    {"X-FREE-BUSY-ADDRESS", VCARD_TOKEN_FREE_BUSY, true},
    {"X-CAT", VCARD_TOKEN_CATEGORIES, true},
    {"CATEGORIES", VCARD_TOKEN_CATEGORIES, true},
    {"DEPT", VCARD_TOKEN_DEPT, false},
    {"X-MICROSOFT-ASST_TEL", VCARD_TOKEN_ASST_TEL, false},
    {"X-MICROSOFT-OFFICELOC", VCARD_TOKEN_OFFICELOC, false},
    {"X-SEND-PLAIN-TEXT-ONLY", VCARD_TOKEN_SEND_PLAIN_TEXT_ONLY, false},
    {"X-WAB-GENDER", VCARD_TOKEN_WAB_GENDER, false},
};

constexpr TokenName kVCalNames[] = {
    {"BEGIN", VCAL_TOKEN_BEGIN, true},
    {"CATEGORIES", VCAL_TOKEN_CATEGORIES, true},
    {"VERSION", VCAL_TOKEN_VERSION, true},
    {"X-IRMC-LUID", VCAL_TOKEN_X_IRMC_LUID, true},
    {"COMPLETED", VCAL_TOKEN_COMPLETED, true},
    {"DESCRIPTION", VCAL_TOKEN_DESCRIPTION, true},
    {"DUE", VCAL_TOKEN_DUE, true},
    {"DTEND", VCAL_TOKEN_DTEND, true},
    {"PRIORITY", VCAL_TOKEN_PRIORITY, true},
    {"DTSTART", VCAL_TOKEN_DTSTART, true},
    {"STATUS", VCAL_TOKEN_STATUS, true},
    {"SUMMARY", VCAL_TOKEN_SUMMARY, true},
    {"LOCATION", VCAL_TOKEN_LOCATION, true},
    {"CLASS", VCAL_TOKEN_CLASS, true},
    {"RRULE", VCAL_TOKEN_RRULE, true},
    {"EXDATE", VCAL_TOKEN_EXDATE, true},
    {"X-BLUETOOTH-ALLDAYEVENT", VCAL_TOKEN_ALLDAYEVENT, true},
    {"ATTENDEE", VCAL_TOKEN_ATTENDEE, true},
    {"DALARM", VCAL_TOKEN_DALARM, true},
    {"AALARM", VCAL_TOKEN_AALARM, true},
    {"ATTACH", VCAL_TOKEN_ATTACH, true},
    {"X-QNTR-OL-MTSTATUS", VCAL_TOKEN_MTSTATUS, true},
    {"END", VCAL_TOKEN_END, true},
};

// Sizes the start array and bounds the look-up. A longer name added to a table stops the build at
// the static_assert until this is raised.
constexpr size_t kLongestName = 23;  // X-BLUETOOTH-ALLDAYEVENT

// A table's entries grouped by name length, so that a look-up compares only the names as long
// as the one it is given.
template <size_t N>
struct ByLength {
  std::array<unsigned char, N> order{};                  // entry numbers, shortest names first
  // Two more than the longest length: lengths run from 0 to kLongestName, and the last one still
  // needs start[L + 1] as its end.
  std::array<unsigned char, kLongestName + 2> start{};  // order[start[L]..start[L + 1]) have length L
};

// Makes one pass over the table per length, keeping table order within a length. For the contact
// names, N takes place 0, FN place 1 and the five names of three letters places 2 to 6, so
// start[3] is 2 and start[4] is 7.
template <size_t N>
constexpr ByLength<N> GroupByLength(const TokenName (&table)[N]) {
  ByLength<N> grouped;
  size_t next = 0;
  for (size_t length = 0; length <= kLongestName; ++length) {
    grouped.start[length] = static_cast<unsigned char>(next);
    for (size_t i = 0; i < N; ++i)
      if (table[i].name.size() == length) grouped.order[next++] = static_cast<unsigned char>(i);
  }
  // Closes the range of the longest names; next equals N here if every name fits.
  grouped.start[kLongestName + 1] = static_cast<unsigned char>(next);
  return grouped;
}

// Names of one to kLongestName upper-case characters, numbered in a byte.
template <size_t N>
constexpr bool AllNamesFit(const TokenName (&table)[N]) {
  // GroupByLength would leave out a name that is too long, and a lower-case letter could never
  // equal the upper-cased input in SameLettersAs.
  for (const TokenName& entry : table) {
    if (entry.name.empty() || entry.name.size() > kLongestName) return false;
    for (const char c : entry.name)
      if (c >= 'a' && c <= 'z') return false;
  }
  // Entry numbers and the end position N itself are stored in unsigned char.
  return N < 256;
}
static_assert(AllNamesFit(kVCardNames) && AllNamesFit(kVCalNames));

constexpr ByLength kVCardByLength = GroupByLength(kVCardNames);
constexpr ByLength kVCalByLength = GroupByLength(kVCalNames);

// Whether name, as long as the upper-case table name, is it in any letter case.
bool SameLettersAs(const char* name, std::string_view upper) {
  // Reads name without looking for its terminator, so the caller must have matched the lengths
  // first, as Lookup does by its choice of range.
  for (size_t i = 0; i < upper.size(); ++i)
    if (AsciiUpper(name[i]) != upper[i]) return false;
  return true;
}

// Returns 0 for a null, empty, overlong or unknown name. For "tel" among the contact names it
// visits places 2 to 6, passes over ADR and ORG by their first letter and stops at TEL.
template <size_t N>
int Lookup(const TokenName (&table)[N], const ByLength<N>& byLength, const char* name) {
  if (name == nullptr) return 0;
  const size_t length = std::strlen(name);
  // Must come before the indexing below, which reads start[length + 1].
  if (length == 0 || length > kLongestName) return 0;
  const char first = AsciiUpper(name[0]);
  for (size_t i = byLength.start[length]; i < byLength.start[length + 1]; ++i) {
    const TokenName& entry = table[byLength.order[i]];
    if (entry.name[0] != first) continue;  // every name in the tables is in upper case
    if (entry.anyCase ? SameLettersAs(name, entry.name) : entry.name == name) return entry.token;
  }
  return 0;
}

}  // namespace

int GetVCardTokenId(const char* name) { return Lookup(kVCardNames, kVCardByLength, name); }
int GetVCalTokenId(const char* name) { return Lookup(kVCalNames, kVCalByLength, name); }
