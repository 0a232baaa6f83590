// ZELPIMObject and ZELVCalObject: the getters over a parsed record, through the property
// conversions of pim/.
#include "orvapiM/zel_pim_object.h"

#include <initializer_list>

#include "pim/date_format.h"
#include "pim/date_parse.h"
#include "pim/prop_convert.h"
#include "pim/prop_list.h"

namespace orvapiM {
namespace {

constexpr size_t kAddressParts[] = {0, 2, 3, 4, 5, 6};  // component 1 (extended address) is left out

bool HasValue(const tagProp* prop) {
  const char* text = PropValueText(prop, 0);
  return text != nullptr && *text != '\0';
}

std::u16string Component(tagProp* list, size_t index) { return list != nullptr ? PropToSTR(list, index) : u""; }

std::u16string Trimmed(std::u16string text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

tagProp* FirstWithParamAndValue(tagProp* list, const char* param) {
  for (tagProp* prop = list; prop != nullptr; prop = prop->pNext)
    if (HasValue(prop) && FindString(prop->pParams, param) != nullptr) return prop;
  return nullptr;
}

std::u16string Address(tagProp* list, const char* param) {
  tagProp* adr = FindPropByParam(list, param, nullptr);
  if (adr == nullptr) return {};
  std::u16string joined;
  for (size_t part : kAddressParts) {
    const std::u16string text = PropToSTR(adr, part);
    if (text.empty()) continue;  // empty parts would leave doubled blanks
    if (!joined.empty()) joined += u' ';
    joined += text;
  }
  return joined;
}

std::u16string DateOf(tagProp* prop) {
  if (prop == nullptr) return {};
  return DATEToStr(PropToDATE(prop, false), true, true, true);
}

}  // namespace

ZELPIMObject::ZELPIMObject(tagvObject* pObject, std::uint32_t dwParseStatus)
    : m_pObject(pObject), m_dwParseStatus(dwParseStatus) {}

#define ZEL_CARD_LIST(list) (m_pObject != nullptr ? m_pObject->card.pLists[list] : nullptr)

std::u16string ZELPIMObject::GetLastName() const { return Component(ZEL_CARD_LIST(VCARD_N), 0); }
std::u16string ZELPIMObject::GetMiddleName() const { return Component(ZEL_CARD_LIST(VCARD_N), 2); }
std::u16string ZELPIMObject::GetTitle() const { return Component(ZEL_CARD_LIST(VCARD_N), 3); }
std::u16string ZELPIMObject::GetSuffix() const { return Component(ZEL_CARD_LIST(VCARD_N), 4); }

std::u16string ZELPIMObject::GetFirstName() const {
  std::u16string given = Trimmed(Component(ZEL_CARD_LIST(VCARD_N), 1));
  if (given.empty() && Trimmed(GetLastName()).empty()) return Component(ZEL_CARD_LIST(VCARD_FN), 0);
  return given;
}

std::u16string ZELPIMObject::GetJobTitle() const { return Component(ZEL_CARD_LIST(VCARD_TITLE), 0); }
std::u16string ZELPIMObject::GetCompany() const { return Component(ZEL_CARD_LIST(VCARD_ORG), 0); }
std::u16string ZELPIMObject::GetNote() const { return Component(ZEL_CARD_LIST(VCARD_NOTE), 0); }

std::u16string ZELPIMObject::GetBusinessPhone() const {
  return Component(FirstWithParamAndValue(ZEL_CARD_LIST(VCARD_TEL), "WORK"), 0);
}
std::u16string ZELPIMObject::GetHomePhone() const {
  return Component(FirstWithParamAndValue(ZEL_CARD_LIST(VCARD_TEL), "HOME"), 0);
}
std::u16string ZELPIMObject::GetBusinessFax() const {
  return Component(FirstWithParamAndValue(ZEL_CARD_LIST(VCARD_TEL), "FAX"), 0);
}
std::u16string ZELPIMObject::GetMobilePhone() const {
  return Component(FirstWithParamAndValue(ZEL_CARD_LIST(VCARD_TEL), "CELL"), 0);
}

std::u16string ZELPIMObject::GetBusinessAddress() const { return Address(ZEL_CARD_LIST(VCARD_ADR), "WORK"); }
std::u16string ZELPIMObject::GetHomeAddress() const { return Address(ZEL_CARD_LIST(VCARD_ADR), "HOME"); }

std::u16string ZELPIMObject::GetEmail() const {
  std::u16string all;
  for (tagProp* prop = ZEL_CARD_LIST(VCARD_EMAIL); prop != nullptr; prop = prop->pNext)
    if (HasValue(prop)) all += PropToSTR(prop, 0) + u" ";
  return all;
}

#undef ZEL_CARD_LIST

ZELVCalObject::ZELVCalObject(tagvObject* pObject, std::uint32_t dwParseStatus)
    : m_pObject(pObject), m_dwParseStatus(dwParseStatus) {}

#define ZEL_CAL_LIST(list) (m_pObject != nullptr ? m_pObject->cal.pLists[list] : nullptr)

std::uint32_t ZELVCalObject::GetCalObjectType() const { return m_pObject != nullptr ? m_pObject->cal.bEntryType : 0; }
std::u16string ZELVCalObject::GetEventSummary() const { return Component(ZEL_CAL_LIST(VCAL_SUMMARY), 0); }
std::u16string ZELVCalObject::GetEventDescription() const { return Component(ZEL_CAL_LIST(VCAL_DESCRIPTION), 0); }
std::u16string ZELVCalObject::GetStartDate() const { return DateOf(ZEL_CAL_LIST(VCAL_DTSTART)); }
std::u16string ZELVCalObject::GetEndDate() const { return DateOf(ZEL_CAL_LIST(VCAL_DTEND)); }

#undef ZEL_CAL_LIST

}  // namespace orvapiM
