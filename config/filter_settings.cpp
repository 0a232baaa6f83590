// The inquiry and connect filter entries.
#include "config/filter_settings.h"

#include <cstring>

#include "config/settings_level_group.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Implements the inquiry and connect filter records, which differ in key path and in their lists
// of values. Each class describes its fields once in Values(), and reading, writing, comparing and
// copying all work from that list, so a new field has to be added there to take part. The
// constructors that take a device fill the address and name through TakeDevice, and pass no key
// name to the base class.
constexpr WCHAR kInquiryFiltersKeyPath[] = u"Software\\Veltrix\\BTConfig\\Filters\\Inquiry";
constexpr WCHAR kConnectFiltersKeyPath[] = u"Software\\Veltrix\\BTConfig\\Filters\\Connect";

// The name is taken up to its NUL (at most 248 bytes) and the rest of the field zeroed, so
// a shorter caller's text is never read past its end.
void TakeDevice(BYTE* pbAddrField, char* pszNameField, const BYTE* pbAddress, const char* pszName) {
  // With a null address the field keeps its content, which is all zeros when a constructor calls
  // this.
  if (pbAddress != nullptr) std::memcpy(pbAddrField, pbAddress, BD_ADDR_LEN);
  std::memset(pszNameField, 0, BD_NAME_LEN);
  // A name of exactly 248 bytes fills the field and leaves no NUL, so readers of the field must
  // bound their length by BD_NAME_LEN.
  if (pszName != nullptr) std::memcpy(pszNameField, pszName, FieldLength(pszName, BD_NAME_LEN));
}

}  // namespace

CBTInquiryFilterCfg::CBTInquiryFilterCfg(LPCWSTR szKeyName) : CBTCfg(szKeyName, kInquiryFiltersKeyPath) {}

CBTInquiryFilterCfg::CBTInquiryFilterCfg(DWORD dwMajorClass, DWORD dwMinorClass)
    : CBTCfg(nullptr, kInquiryFiltersKeyPath), m_dwMajorClass(dwMajorClass), m_dwMinorClass(dwMinorClass) {}

CBTInquiryFilterCfg::CBTInquiryFilterCfg(const BYTE* pbAddress, const char* pszName)
    : CBTCfg(nullptr, kInquiryFiltersKeyPath), m_dwType(1) {
  TakeDevice(m_abBdAddr, m_abBdName, pbAddress, pszName);
}

// The entries refer to this object's fields although the method is const: CopyCfg writes through
// such a list. No entry carries a flag, so all five values are compared and copied.
CfgValueList CBTInquiryFilterCfg::Values() const {
  return {DwordValue(u"Type", m_dwType), DwordValue(u"MajorClass", m_dwMajorClass),
          DwordValue(u"MinorClass", m_dwMinorClass), BinaryValue(u"BdAddr", m_abBdAddr),
          BinaryValue(u"BdName", m_abBdName)};
}

CFG_DEFINE_VALUE_IO(CBTInquiryFilterCfg)

bool CBTInquiryFilterCfg::IsEqualCfg(const CBTInquiryFilterCfg& scCfg) const {
  return CfgValuesEqual(Values(), scCfg.Values());
}

// The destination list comes first. The key name is not in it, so the target still belongs to its
// own record.
void CBTInquiryFilterCfg::CopyCfg(const CBTInquiryFilterCfg& scCfg) { CopyCfgValues(Values(), scCfg.Values()); }

CBTConnectFilterCfg::CBTConnectFilterCfg(LPCWSTR szKeyName) : CBTCfg(szKeyName, kConnectFiltersKeyPath) {}

CBTConnectFilterCfg::CBTConnectFilterCfg(const BYTE* pbAddress, const char* pszName)
    : CBTCfg(nullptr, kConnectFiltersKeyPath) {
  TakeDevice(m_abBdAddr, m_abBdName, pbAddress, pszName);
}

// The two classes are loaded and stored but left out of comparing and copying. Filters with major
// classes 1 and 2 are equal if address and name match.
CfgValueList CBTConnectFilterCfg::Values() const {
  return {DwordValue(u"MajorClass", m_dwMajorClass, kCfgNotInGroup),
          DwordValue(u"MinorClass", m_dwMinorClass, kCfgNotInGroup), BinaryValue(u"BdAddr", m_abBdAddr),
          BinaryValue(u"BdName", m_abBdName)};
}

CFG_DEFINE_VALUE_IO(CBTConnectFilterCfg)

bool CBTConnectFilterCfg::IsEqualCfg(const CBTConnectFilterCfg& scCfg) const {
  return CfgValuesEqual(Values(), scCfg.Values());
}

// The target keeps its own two classes; the copy constructor is the way to take over everything.
void CBTConnectFilterCfg::CopyCfg(const CBTConnectFilterCfg& scCfg) { CopyCfgValues(Values(), scCfg.Values()); }
