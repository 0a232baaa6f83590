// ZELPIMObject and ZELVCalObject: read-only views of one parsed contact or calendar entry,
// handed to the parse callbacks. The record belongs to the parser and lives while the callback
// runs; once it returns, a view the caller kept answers empty texts.
#pragma once

#include <cstdint>
#include <string>

struct tagvObject;

namespace orvapiM {

class ZELConfig;

class ZELPIMObject {
 public:
  // The record (not owned) and its tOSIF_ERROR parse status.
  ZELPIMObject(tagvObject* pObject, std::uint32_t dwParseStatus);

  // Components 0 to 4 of N: family, given, additional, prefix, suffix.
  std::u16string GetLastName() const;
  // The given name trimmed of blanks; FN when both it and the family name are blank.
  std::u16string GetFirstName() const;
  std::u16string GetMiddleName() const;
  std::u16string GetTitle() const;
  std::u16string GetSuffix() const;
  std::u16string GetJobTitle() const;
  std::u16string GetCompany() const;
  // The first TEL with a value whose parameters hold WORK, HOME, FAX, CELL.
  std::u16string GetBusinessPhone() const;
  std::u16string GetHomePhone() const;
  std::u16string GetBusinessFax() const;
  std::u16string GetMobilePhone() const;
  // The first ADR with WORK / HOME: post-office box, street, locality, region, postal code and
  // country joined by single blanks.
  std::u16string GetBusinessAddress() const;
  std::u16string GetHomeAddress() const;
  // Every EMAIL with a value, each followed by one blank.
  std::u16string GetEmail() const;
  std::u16string GetNote() const;
  std::uint32_t GetParseStatus() const { return m_dwParseStatus; }

 private:
  friend class ZELConfig;
  tagvObject* m_pObject;
  std::uint32_t m_dwParseStatus;
};

class ZELVCalObject {
 public:
  ZELVCalObject(tagvObject* pObject, std::uint32_t dwParseStatus);

  // 1 event, 2 to-do (0 once the record is gone).
  std::uint32_t GetCalObjectType() const;
  std::u16string GetEventSummary() const;
  std::u16string GetEventDescription() const;
  // DTSTART and DTEND as local ISO 8601 date-times ("20240303T090500"); empty when absent.
  std::u16string GetStartDate() const;
  std::u16string GetEndDate() const;
  std::uint32_t GetParseStatus() const { return m_dwParseStatus; }

 private:
  friend class ZELConfig;
  tagvObject* m_pObject;
  std::uint32_t m_dwParseStatus;
};

}  // namespace orvapiM
