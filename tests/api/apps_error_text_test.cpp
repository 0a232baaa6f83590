// GetAppsErrorText: the source of each code's text (resource string, RAS text or system text)
// and the text that comes out of it.
#include "api/apps_error_text.h"

#include "api/apps_resources.h"
#include "package/resource_library/resource_library.h"
#include "platform/ras/ras.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using orvapiM::AppsErrorTextSource;
using Kind = AppsErrorTextSource::Kind;

// Checks the choice of an error text apart from the text itself. The parameterized suite feeds a
// code and a platform to ChooseAppsErrorText and compares the kind and number it returns, which
// needs no simulated machine. The ErrorText tests run on ApiTest and call GetAppsErrorText,
// comparing its output with the strings of the resource library, the RAS function or the system. A
// change to the table of codes therefore shows in the first suite, a change in fetching the text
// in the second.
struct ErrorCase {
  DWORD code;
  PLATFORM_TYPE platform;
  Kind kind;
  // Its meaning follows the kind: a string id for Resource, the RAS error number for Ras, the
  // unchanged code for System.
  DWORD number;
};

class ErrorTextChoice : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextChoice, FollowsTheTableTheRasRangeAndThePlatform) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(orvapiM::ChooseAppsErrorText(c.code, c.platform), (AppsErrorTextSource{c.kind, c.number}))
      << std::hex << c.code;
}

constexpr PLATFORM_TYPE kWin7 = PLATFORM_WIN7;

// The RAS rows show that the low 16 bits decide: 0x81000258 and 0x01000258 both end in 0x0258 and
// give 600. 0x81000364 gives 868, the last number taken as RAS, while 0x81000365 (869) goes to the
// system with the whole code. 599 lies just below the range and, being positive, gets string
// 11028.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTextChoice,
    ::testing::Values(
        // Step 1.
        ErrorCase{0, kWin7, Kind::Resource, 11009}, ErrorCase{0x81000101, kWin7, Kind::Resource, 11010},
        ErrorCase{39, kWin7, Kind::Resource, 11295},
        // The table, first and last of each run.
        ErrorCase{0x81000001, kWin7, Kind::Resource, 11202}, ErrorCase{0x81000022, kWin7, Kind::Resource, 11202},
        ErrorCase{0x81000003, kWin7, Kind::Resource, 32838}, ErrorCase{0x81000011, kWin7, Kind::Resource, 32852},
        ErrorCase{0x81000014, kWin7, Kind::Resource, 11329}, ErrorCase{0x81000023, kWin7, Kind::Resource, 11203},
        ErrorCase{0x81000026, kWin7, Kind::Resource, 11206}, ErrorCase{0x81000102, kWin7, Kind::Resource, 11036},
        ErrorCase{0x81000105, kWin7, Kind::Resource, 11038}, ErrorCase{0x8100010C, kWin7, Kind::Resource, 11021},
        ErrorCase{0x81000110, kWin7, Kind::Resource, 11025}, ErrorCase{0x81000111, kWin7, Kind::Resource, 14937},
        ErrorCase{0x8100011A, kWin7, Kind::Resource, 12263}, ErrorCase{0x81000121, kWin7, Kind::Resource, 11010},
        ErrorCase{0x81000132, kWin7, Kind::Resource, 11027}, ErrorCase{0x8100013A, kWin7, Kind::Resource, 32833},
        ErrorCase{0x81000168, kWin7, Kind::Resource, 32862}, ErrorCase{0x81000169, kWin7, Kind::Resource, 11025},
        ErrorCase{0x8100016D, kWin7, Kind::Resource, 32867}, ErrorCase{0x81000170, kWin7, Kind::Resource, 32869},
        ErrorCase{0x81000184, kWin7, Kind::Resource, 11290}, ErrorCase{0x81000196, kWin7, Kind::Resource, 11344},
        ErrorCase{0x810001A3, kWin7, Kind::Resource, 11293}, ErrorCase{0x810001A5, kWin7, Kind::Resource, 32826},
        // The platform-dependent code, by platform.
        ErrorCase{0x810001C1, PLATFORM_WINXP, Kind::Resource, 12420},
        ErrorCase{0x810001C1, PLATFORM_WIN8, Kind::Resource, 12420},
        ErrorCase{0x810001C1, PLATFORM_WIN2000, Kind::Resource, 12421},
        ErrorCase{0x810001C1, PLATFORM_WIN98, Kind::Resource, 12600},
        // Listed ranges without a row, and codes outside them: the RAS range, else positive codes,
        // else the system.
        ErrorCase{0x81000002, kWin7, Kind::System, 0x81000002}, ErrorCase{0x8100010D, kWin7, Kind::System, 0x8100010D},
        ErrorCase{0x81000258, kWin7, Kind::Ras, 600}, ErrorCase{0x81000364, kWin7, Kind::Ras, 868},
        ErrorCase{0x01000258, kWin7, Kind::Ras, 600}, ErrorCase{691, kWin7, Kind::Ras, 691},
        ErrorCase{0x81000365, kWin7, Kind::System, 0x81000365}, ErrorCase{599, kWin7, Kind::Resource, 11028},
        ErrorCase{40, kWin7, Kind::Resource, 11028}, ErrorCase{0x80004005, kWin7, Kind::System, 0x80004005}));

class ErrorText : public ApiTest {};

TEST_F(ErrorText, EndsInTheResourceTheRasTextOrTheSystemsText) {
  WString text;
  orvapiM::GetAppsErrorText(text, 0);
  EXPECT_EQ(text, zel::package::ResourceLibraryStrings().at(11009));
  WCHAR ras[257] = {};
  // The expected text is asked from RAS itself, with 600 as the low word of 0x81000258, so the
  // test does not depend on the wording.
  ASSERT_EQ(RasGetErrorStringW(600, ras, 257), ERROR_SUCCESS);
  orvapiM::GetAppsErrorText(text, 0x81000258);
  EXPECT_EQ(text, ras);
  // The HRESULT form of Win32 error 5. The line break that ends the system's message is part of
  // the expected text.
  orvapiM::GetAppsErrorText(text, 0x80070005);
  EXPECT_EQ(text, u"Access is denied.\r\n");
  // A negative code the system has no text for.
  orvapiM::GetAppsErrorText(text, 0x8FFF0001);
  EXPECT_EQ(text, zel::package::ResourceLibraryStrings().at(11025));
}

TEST_F(ErrorText, AResourceTheLibraryLacksGivesAnEmptyText) {
  // Replaces the full library that SetUp registered, so the string id is still chosen but finds no
  // string.
  zel::package::RegisterResourceLibrary(zel::package::ResourceLibraryContents::Empty);
  // Starts non-empty to show that the output is overwritten when the lookup fails, not left as it
  // was.
  WString text = u"stale";
  orvapiM::GetAppsErrorText(text, 40);
  EXPECT_EQ(text, u"");
}

}  // namespace
}  // namespace api_test
