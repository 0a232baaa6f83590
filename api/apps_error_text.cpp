// The error-code table of the stack server SDK's codes (listed without their 0x8100 prefix),
// the RAS range and the system's message texts.
#include "api/apps_error_text.h"

#include <vector>

#include "api/apps_resources.h"
#include "platform/base/win_error.h"
#include "platform/ras/ras.h"
#include "platform/system/system_info.h"
#include "platform/system/system_messages.h"

namespace orvapiM {
namespace {

// Turns a result code into text in two steps: ChooseAppsErrorText picks the source without
// fetching anything, and GetAppsErrorText then loads the resource string or asks RAS or the
// system. The order of the tests matters, since a code may satisfy several of them; single codes
// come first, then the table, the RAS range and the sign of the code. The platform is passed in,
// so the choice depends on its arguments alone.
constexpr DWORD kSdkPrefix = 0x81000000;
constexpr DWORD kDriverUpdateCode = 0x810001C1;
constexpr DWORD kRasMaskedBits = (1u << 24) | (1u << 31);
constexpr DWORD kSmsNotSupportedCode = 39;
constexpr DWORD kSystemTextChars = 1024;

// first..last map to resource, resource + 1, ... in order.
struct CodeRun {
  WORD first;
  WORD last;
  UINT resource;
};

// Runs do not overlap, so their order does not affect the result. For example 0x81000005 has the
// low part 0x0005, lies in the run from 0x0003 and gives 32838 + 2 = 32840.
constexpr CodeRun kTable[] = {
    {0x0001, 0x0001, 11202}, {0x0022, 0x0022, 11202}, {0x0003, 0x0011, 32838}, {0x0014, 0x0014, 11329},
    {0x0023, 0x0026, 11203}, {0x0102, 0x0102, 11036}, {0x0103, 0x0103, 11012}, {0x0104, 0x0105, 11037},
    {0x0106, 0x0106, 11015}, {0x0107, 0x0108, 11039}, {0x0109, 0x010C, 11018}, {0x010E, 0x010F, 11280},
    {0x0110, 0x0110, 11025}, {0x0111, 0x0111, 14937}, {0x0112, 0x0113, 11042}, {0x0114, 0x0115, 11026},
    {0x0116, 0x0116, 11044}, {0x0117, 0x0117, 11803}, {0x0118, 0x0118, 11286}, {0x0119, 0x0119, 32826},
    {0x011A, 0x011A, 12263}, {0x0121, 0x0132, 11010}, {0x0133, 0x0133, 32854}, {0x0136, 0x0136, 11286},
    {0x0137, 0x0137, 11803}, {0x0138, 0x0138, 11325}, {0x0139, 0x013A, 32832}, {0x013B, 0x013B, 32826},
    {0x013C, 0x013C, 12263}, {0x0161, 0x0168, 32855}, {0x0169, 0x0169, 11025}, {0x016A, 0x016D, 32864},
    {0x016F, 0x0170, 32868}, {0x0171, 0x0171, 32826}, {0x0172, 0x0172, 32832}, {0x0173, 0x0173, 32870},
    {0x0181, 0x0184, 11287}, {0x0196, 0x0196, 11344}, {0x01A1, 0x01A3, 11291}, {0x01A4, 0x01A4, 32853},
    {0x01A5, 0x01A5, 32826},
};

// Being in range does not promise a row: 0x0012 is inside the first range but in no run, so LookUp
// fails and the later tests decide.
bool InTableRange(DWORD code) {
  return (code >= kSdkPrefix + 0x0001 && code <= kSdkPrefix + 0x0026) ||
         (code >= kSdkPrefix + 0x0102 && code <= kSdkPrefix + 0x01C1);
}

bool LookUp(DWORD code, UINT* resource) {
  // Relies on InTableRange having passed; a code below the prefix would wrap around in this
  // unsigned subtraction.
  const DWORD low = code - kSdkPrefix;
  for (const CodeRun& run : kTable) {
    if (low >= run.first && low <= run.last) {
      *resource = run.resource + (low - run.first);
      return true;
    }
  }
  return false;
}

AppsErrorTextSource Resource(UINT id) { return {AppsErrorTextSource::Kind::Resource, id}; }

}  // namespace

AppsErrorTextSource ChooseAppsErrorText(DWORD dwError, PLATFORM_TYPE platform) {
  if (dwError == 0) return Resource(IDS_APPS_SUCCESS);
  // 0x0101 lies between the two table ranges, so it has to be matched by itself.
  if (dwError == kSdkPrefix + 0x0101) return Resource(IDS_APPS_DEVICE_UNKNOWN);
  if (dwError == kSmsNotSupportedCode) return Resource(IDS_APPS_SMS_NOT_SUPPORTED);
  // The last code of the second range has no row: its text depends on the platform.
  if (dwError == kDriverUpdateCode) {
    if (platform >= PLATFORM_WINXP) return Resource(IDS_APPS_DRIVER_UPDATE_XP);
    return Resource(platform == PLATFORM_WIN2000 ? IDS_APPS_DRIVER_UPDATE_2000 : IDS_APPS_DRIVER_UPDATE_OLD);
  }
  UINT resource = 0;
  if (InTableRange(dwError) && LookUp(dwError, &resource)) return Resource(resource);
  // Clearing the two bits lets a RAS code match with or without the prefix: 0x81000258 and 600
  // both give 600.
  const DWORD masked = dwError & ~kRasMaskedBits;
  if (masked >= RASBASE && masked <= RASBASEEND) return {AppsErrorTextSource::Kind::Ras, masked};
  // Codes with the top bit set are negative as a LONG and go on to the system's text: 5 gives the
  // general resource, 0x80070005 does not.
  if (static_cast<LONG>(dwError) > 0) return Resource(IDS_APPS_SYSTEM_ERROR);
  return {AppsErrorTextSource::Kind::System, dwError};
}

void GetAppsErrorText(WString& strText, DWORD dwError) {
  const AppsErrorTextSource source = ChooseAppsErrorText(dwError, CBtUtils::GetPlatformType());
  switch (source.kind) {
    case AppsErrorTextSource::Kind::Ras: {
      WCHAR text[APPS_RAS_TEXT_CHARS + 1] = {};
      strText =
          RasGetErrorStringW(source.number, text, APPS_RAS_TEXT_CHARS + 1) == ERROR_SUCCESS ? WString(text) : WString();
      return;
    }
    case AppsErrorTextSource::Kind::System: {
      std::vector<WCHAR> text(kSystemTextChars);
      // Inserts are ignored because no arguments are passed to fill placeholders such as %1. The
      // returned length leaves out the terminator, and 0 means no text was produced.
      const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, source.number,
                                     LOCALE_USER_DEFAULT, text.data(), kSystemTextChars, nullptr);
      strText = n > 0 ? WString(text.data(), n) : AppsResourceString(IDS_APPS_UNKNOWN_ERROR);
      return;
    }
    case AppsErrorTextSource::Kind::Resource:
      strText = AppsResourceString(source.number);
      return;
  }
}

}  // namespace orvapiM
