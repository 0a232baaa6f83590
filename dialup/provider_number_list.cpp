// Scanning network-number lists.
#include "dialup/provider_number_list.h"

#include <cstdint>

#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool findNumNetInList(std::string_view list, int nProviderID) {
  size_t i = 0;
  while (true) {
    while (i < list.size() && IsBlank(list[i])) ++i;
    if (i >= list.size()) return false;
    if (!IsDigit(list[i])) {  // neither digit, blank nor comma: a separator of its own
      ++i;
      continue;
    }
    std::int64_t number = 0;
    for (; i < list.size() && IsDigit(list[i]); ++i)
      if (number <= INT32_MAX) number = number * 10 + (list[i] - '0');  // longer ones match nothing
    if (number == nProviderID) return true;
    while (i < list.size() && IsBlank(list[i])) ++i;
    while (i < list.size() && list[i] == ',') ++i;
  }
}

bool findNumNetInList(LPCWSTR bstrList, int nProviderID) {
  if (bstrList == nullptr) return false;
  const std::string narrow = zel::text::WideToAnsi(std::u16string_view(bstrList, zel::text::WideLength(bstrList)));
  return findNumNetInList(narrow, nProviderID);
}

bool findNumNetInList(LPCWSTR bstrList, LPCWSTR providerID) {
  if (providerID == nullptr || *providerID == u'\0') return false;
  std::int64_t number = 0;
  for (const WCHAR* p = providerID; *p != u'\0'; ++p) {
    if (*p < u'0' || *p > u'9' || number > INT32_MAX) return false;
    number = number * 10 + (*p - u'0');
  }
  return number <= INT32_MAX && findNumNetInList(bstrList, static_cast<int>(number));
}
