// A phone of 1,000 contacts and 200 calendar entries (vCard 2.1 and vCalendar 1.0 with
// quoted-printable values, several charsets and photos) backed up and restored whole: every
// object's file reads back, through the readers, to what the phone holds, and a restore of
// those files onto the emptied phone gives it the same objects again.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/file/path_map.h"
#include "platform/text/utf.h"
#include "sim/pim_sample_phone.h"
#include "tests/api/pim_api_fixture.h"
#include "tests/pim/pim_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;
namespace fs = std::filesystem;

constexpr size_t kContacts = 1000;
constexpr size_t kEvents = 200;

// The snapshot without the temporary files' paths, which differ between two reads.
std::string Describe(const pimtest::ParseOutcome& outcome) {
  std::string text = "result " + std::to_string(outcome.result) + "\n";
  for (const pimtest::ObjectSnapshot& o : outcome.objects) {
    text += "object " + std::to_string(o.store) + " " + std::to_string(o.status) + " " + o.luid + " " + o.version +
            " " + std::to_string(o.entryType) + "\n";
    for (size_t l = 0; l < o.lists.size(); ++l) {
      for (const pimtest::PropSnapshot& p : o.lists[l]) {
        text +=
            " list " + std::to_string(l) + " flags " + std::to_string(p.flags) + " cp " + std::to_string(p.codePage);
        for (const std::string& param : p.params) text += " [" + param + "]";
        for (const std::string& value : p.values) text += " <" + value + ">";
        for (const std::u16string& wide : p.wide) text += " {" + zel::text::Utf16ToUtf8(wide) + "}";
        if (p.attachmentContent)
          text += " attachment " + std::to_string(p.attachmentContent->size()) + ":" + *p.attachmentContent;
        text += "\n";
      }
    }
  }
  return text;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> FilesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class BackupRoundTripTest : public PimApiTest {
 protected:
  void SetUp() override {
    PimApiTest::SetUp();
    m_clock.reset();
    m_clock = std::make_unique<zel::clock::ScopedManualClock>();
  }
};

TEST_F(BackupRoundTripTest, AThousandContactsAndTwoHundredEventsBackUpAndRestoreUnchanged) {
  const sim::PimPhoneContents phone = sim::GenerateSamplePhone(kContacts, kEvents);
  sim::ThePimPhoneServer().AddPhone(kPhone, phone);
  auto config = ArmedConfig();
  std::atomic<int> objects{0};
  ASSERT_EQ(
      config->BackupDevice(
          nullptr, [&](BDAddress, std::uint32_t, std::uint32_t, const std::u16string&, const UserData&) { ++objects; },
          {}, false, true, false, true),
      CONFIG_SUCCESS);
  EXPECT_EQ(objects.load(), static_cast<int>(kContacts + kEvents));
  const fs::path folder = HostOf(config->getBackupSessionPath());
  const std::vector<fs::path> cards = FilesOf(folder / "pb");
  const std::vector<fs::path> entries = FilesOf(folder / "cal");
  ASSERT_EQ(cards.size(), kContacts);
  ASSERT_EQ(entries.size(), kEvents);
  // The generated objects carry what the comparison is about: decoded charsets and a photo.
  const std::string first = Describe(pimtest::ParseCardsText(phone.contacts[0]));
  EXPECT_NE(first.find("{M\xC3\xBCller0000}"), std::string::npos);
  EXPECT_NE(first.find(" attachment 8"), std::string::npos);  // 800 BASE64 characters, in lines
  EXPECT_NE(
      Describe(pimtest::ParseCalendarsText(phone.calendar[0])).find("{Agenda: Pr\xC3\xA4sentation \xE2\x82\xAC 0000}"),
      std::string::npos);
  for (size_t i = 0; i < kContacts; ++i) {
    SCOPED_TRACE(cards[i].string());
    const pimtest::ParseOutcome held = pimtest::ParseCardsText(phone.contacts[i]);
    ASSERT_EQ(held.objects.size(), 1u);
    ASSERT_EQ(Describe(pimtest::ParseCardsText(ReadAll(cards[i]))), Describe(held));
  }
  for (size_t i = 0; i < kEvents; ++i) {
    SCOPED_TRACE(entries[i].string());
    const pimtest::ParseOutcome held = pimtest::ParseCalendarsText(phone.calendar[i]);
    ASSERT_EQ(held.objects.size(), 1u);
    ASSERT_EQ(Describe(pimtest::ParseCalendarsText(ReadAll(entries[i]))), Describe(held));
  }

  sim::ThePimPhoneServer().AddPhone(kPhone, {});
  ASSERT_EQ(config->StartRestoreDevice(), CONFIG_SUCCESS);
  for (const std::vector<fs::path>* files : {&cards, &entries})
    for (const fs::path& file : *files) {
      const std::u16string windows = *zel::file::ToWindowsPath(file.string());
      ASSERT_EQ(config->RestoreDevice(windows), CONFIG_SUCCESS) << file;
    }
  EXPECT_EQ(config->StopRestoreDevice(), CONFIG_SUCCESS);
  const sim::PimPhoneContents restored = sim::ThePimPhoneServer().Contents(kPhone);
  EXPECT_TRUE(restored.contacts == phone.contacts);
  EXPECT_TRUE(restored.calendar == phone.calendar);
}

}  // namespace
}  // namespace api_test
