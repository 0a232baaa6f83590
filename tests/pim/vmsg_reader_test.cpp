// The message reader against fixture files in the shapes phones export over IrMC and object
// push: a table of one fixture per feature, each with the records and the result it must give;
// then the store each folder selects, the MIME parts and the shapes of bodies phones write.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pim/osif_types.h"
#include "pim/prop_convert.h"
#include "pim/string_convert.h"
#include "pim/vmsg_reader.h"
#include "platform/file/path_map.h"
#include "tests/pim/pim_test_support.h"

namespace {

struct Part {
  DWORD flags = 0;
  std::string type;
  std::string encoding;
  std::optional<std::string> text;        // the raw value 0
  std::u16string shown;                   // as the public objects show it
  std::optional<std::string> attachment;  // the attached file's bytes while the record lived
};

struct Message {
  tOSIF_STOREID store = OSIF_STORE_PHONEBOOK;
  tOSIF_ERROR status = OSIF_SUCCESS;
  std::string luid;
  std::string version;
  std::string irmcStatus, irmcType, folder;
  std::vector<std::vector<std::string>> headers;  // value 0 of each property, per list
  std::vector<std::u16string> shownHeaders;       // the first property of each list, shown
  std::optional<DWORD> multipartKind;
  std::string boundary;
  std::vector<Part> parts;

  std::string Header(int list, size_t p = 0) const {
    const auto& props = headers.at(static_cast<size_t>(list));
    return p < props.size() ? props[p] : "";
  }
};

struct MsgOutcome {
  tOSIF_ERROR result = OSIF_SUCCESS;
  std::vector<Message> messages;
};

std::string Text(const tagString* node) { return node != nullptr && node->pszText != nullptr ? node->pszText : ""; }

std::string HostFileBytes(const WCHAR* path) {
  std::string host;
  if (zel::file::ToHostPath(path, &host) != ERROR_SUCCESS) return "";
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Collect(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  Message m;
  m.store = store;
  m.status = status;
  m.luid = object->szLuid;
  m.version = object->szVersion;
  m.irmcStatus = Text(object->msg.pStrings[VMSG_IRMC_STATUS]);
  m.irmcType = Text(object->msg.pStrings[VMSG_IRMC_TYPE]);
  m.folder = Text(object->msg.pStrings[VMSG_BT_FOLDER]);
  m.headers.resize(VMSG_LIST_COUNT);
  for (int i = 0; i < VMSG_LIST_COUNT; ++i) {
    for (tagProp* prop = object->msg.pLists[i]; prop != nullptr; prop = prop->pNext)
      m.headers[static_cast<size_t>(i)].push_back(Text(prop->pValues));
    m.shownHeaders.push_back(PropToSTR(object->msg.pLists[i], 0));
  }
  if (object->msg.pMultipart != nullptr) {
    m.multipartKind = object->msg.pMultipart->dwKind;
    m.boundary = Text(object->msg.pMultipart->pBoundary);
  }
  for (tagContent* c = object->msg.pContent; c != nullptr; c = c->pNext) {
    Part p;
    p.flags = c->dwFlags;
    p.type = Text(c->pContentType);
    p.encoding = Text(c->pTransferEncoding);
    if (c->pBody != nullptr && c->pBody->pValues != nullptr) p.text = Text(c->pBody->pValues);
    if (c->pBody != nullptr && c->pBody->pAttachment != nullptr)
      p.attachment = HostFileBytes(c->pBody->pAttachment->pszPath);
    p.shown = ContentToSTR(c);
    m.parts.push_back(std::move(p));
  }
  static_cast<MsgOutcome*>(userData)->messages.push_back(std::move(m));
}

MsgOutcome ParseMessagesText(const std::string& text) {
  MsgOutcome outcome;
  FILE* file = std::tmpfile();
  if (file == nullptr) return outcome;
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  outcome.result = OSIF_ParseVMsgs(file, Collect, &outcome);
  std::fclose(file);
  return outcome;
}

// Every byte value three times, as the fixture's attachment holds it.
std::string AttachmentBytes() {
  std::string bytes;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The "zel" temporary files under the folder.
size_t TemporaryFilesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string().rfind("zel", 0) == 0) ++count;
  return count;
}

// The bytes of BASE64 text; line feeds are skipped.
std::string DecodeBase64(const std::string& text) {
  static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = kLetters.find(c);
    if (value == std::string::npos) continue;
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

struct MsgFixture {
  const char* file;
  tOSIF_ERROR result;
  size_t messages;
  std::function<void(const MsgOutcome&, const pimtest::CapturedLog&)> check;
};

const MsgFixture kFixtures[] = {
    {"sms_irmc_box.vmg", OSIF_OBJECT_COMPLETE, 2,
     [](const MsgOutcome& o, const pimtest::CapturedLog& log) {
       const Message& in = o.messages[0];
       EXPECT_EQ(in.store, OSIF_STORE_MSG_INBOX);
       EXPECT_EQ(in.status, OSIF_OBJECT_COMPLETE);
       EXPECT_EQ(in.version, "1.1");
       // The originator's vCard does not wipe what the message read before it.
       EXPECT_EQ(in.luid, "0000000A");
       EXPECT_EQ(in.irmcStatus, "UNREAD");
       EXPECT_EQ(in.folder, "INBOX");
       EXPECT_EQ(in.Header(VMSG_DATE), "05.01.2026 10:20:30");
       // No empty line after the Date line: the text is the content, and a line that starts
       // with blanks stays a line of its own.
       ASSERT_EQ(in.parts.size(), 1u);
       EXPECT_EQ(in.parts[0].text, "Bist du heute da?\r\n  Gru\u00df, J.");
       // No charset given: well-formed UTF-8 is read as UTF-8.
       EXPECT_EQ(in.parts[0].shown, u"Bist du heute da?\r\n  Gru\u00df, J.");
       EXPECT_EQ(in.parts[0].type, "text/plain; charset=UTF-8");
       EXPECT_FALSE(in.multipartKind.has_value());

       const Message& sent = o.messages[1];
       EXPECT_EQ(sent.store, OSIF_STORE_MSG_SENT);
       EXPECT_EQ(sent.irmcStatus, "SENT");
       ASSERT_EQ(sent.parts.size(), 1u);
       EXPECT_EQ(sent.parts[0].text, "Ja, bis sp\u00e4ter");
       EXPECT_FALSE(log.Has("OSIF:  Warning - Parser encountered unknown property: 'X-IRMC-BOX'"));
     }},
    {"email_multipart_attachment.vmg", OSIF_OBJECT_WARNINGS, 1,
     [](const MsgOutcome& o, const pimtest::CapturedLog& log) {
       const Message& m = o.messages[0];
       EXPECT_EQ(m.store, OSIF_STORE_MSG_SENT);
       EXPECT_EQ(m.irmcType, "EMAIL");
       EXPECT_EQ(m.Header(VMSG_FROM), "Jane Doe <jane@example.org>");
       EXPECT_EQ(m.Header(VMSG_TO), "Rick Roe <rick@example.org>");
       EXPECT_EQ(m.Header(VMSG_CC), "team@example.org");
       EXPECT_EQ(m.Header(VMSG_SUBJECT), "Quarterly report");  // a folded header line unfolded
       EXPECT_EQ(m.Header(VMSG_MIME_VERSION), "1.0");
       ASSERT_TRUE(m.multipartKind.has_value());
       EXPECT_EQ(*m.multipartKind, static_cast<DWORD>(OSIF_MULTIPART_MIXED));
       EXPECT_EQ(m.boundary, "----=_Part_42");
       ASSERT_EQ(m.parts.size(), 2u);
       const Part& text = m.parts[0];
       EXPECT_EQ(text.flags, OSIF_PROP_QUOTED_PRINTABLE | OSIF_PROP_CHARSET);
       EXPECT_EQ(text.type, "text/plain; charset=UTF-8");
       EXPECT_EQ(text.encoding, "quoted-printable");
       // Soft breaks joined, nothing else unfolded; decoded as UTF-8 when shown.
       EXPECT_EQ(text.text, "Hallo Rick,\r\n the figures are attached =E2=80=93 see the table.\r\nRegards");
       EXPECT_EQ(text.shown, u"Hallo Rick,\r\n the figures are attached \u2013 see the table.\r\nRegards");
       const Part& file = m.parts[1];
       EXPECT_EQ(file.flags, OSIF_PROP_BASE64);
       EXPECT_EQ(file.type, "application/octet-stream; name=\"figures.bin\"");
       ASSERT_TRUE(file.attachment.has_value());
       EXPECT_EQ(DecodeBase64(*file.attachment), AttachmentBytes());
       EXPECT_EQ(file.attachment->substr(0, 5), "AAECA");  // the lines as written, each with "\n"
       EXPECT_EQ(file.attachment->back(), '\n');
       // The part header the reader does not keep is a warning, and the part is still read.
       EXPECT_TRUE(log.Has("OSIF:  Warning - Parser encountered unexpected property: 'Content-Disposition'"));
       EXPECT_TRUE(log.Has("OSIF:  Parsing Multipart Content (boundary='----=_Part_42')"));
     }},
    {"vmsg_refused_then_kept.vmg", OSIF_ERROR_EOF, 1,
     [](const MsgOutcome& o, const pimtest::CapturedLog& log) {
       EXPECT_TRUE(log.Has("OSIF:  Error - vMsg version '2.0' is not supported"));
       EXPECT_TRUE(log.Has("OSIF:  Error - reached EOF while parsing CONTENT of vMsg"));
       EXPECT_EQ(o.messages[0].store, OSIF_STORE_MSG_DRAFTS);
       ASSERT_EQ(o.messages[0].parts.size(), 1u);
       EXPECT_EQ(o.messages[0].parts[0].text, "kept draft");
     }},
    {"vmsg_not_a_message.vmg", OSIF_ERROR_EOF, 0,
     [](const MsgOutcome&, const pimtest::CapturedLog& log) {
       EXPECT_TRUE(log.Has("OSIF:  Error - vMsg does not have a BEGIN tag"));
     }},
};

class VMsgFixtureTest : public pimtest::PimTest, public ::testing::WithParamInterface<MsgFixture> {};

TEST_P(VMsgFixtureTest, ReadsFixtureIntoRecords) {
  const MsgFixture& f = GetParam();
  pimtest::CapturedLog log;
  const MsgOutcome outcome = ParseMessagesText(pimtest::Fixture(f.file));
  EXPECT_EQ(outcome.result, f.result);
  ASSERT_EQ(outcome.messages.size(), f.messages);
  f.check(outcome, log);
  EXPECT_EQ(TemporaryFilesIn(SandboxDir()), 0u) << "every temporary file goes with its record";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VMsgFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<MsgFixture>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A message with the given lines between its VERSION line and its envelope.
std::string MessageWith(const std::string& head, const std::string& body = "\r\nHi\r\n") {
  return "BEGIN:VMSG\r\nVERSION:1.1\r\n" + head + "BEGIN:VENV\r\nBEGIN:VBODY\r\n" + body +
         "END:VBODY\r\nEND:VENV\r\nEND:VMSG\r\n";
}

using VMsgReader = pimtest::PimTest;

TEST_F(VMsgReader, FolderSelectsTheStoreEvenWhenAVCardFollowsIt) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nTEL:123\r\nEND:VCARD\r\n";
  const struct {
    std::string head;
    tOSIF_STOREID store;
  } cases[] = {
      {"X-BT-FOLDER:SENTBOX\r\n" + card, OSIF_STORE_MSG_SENT},
      {"X-BT-FOLDER:OUTBOX\r\n" + card, OSIF_STORE_MSG_OUTBOX},
      {"X-BT-FOLDER:DRAFTS\r\n", OSIF_STORE_MSG_DRAFTS},
      {"X-BT-FOLDER:INBOX\r\n", OSIF_STORE_MSG_INBOX},
      {"X-IRMC-BOX:OUTBOX\r\n" + card, OSIF_STORE_MSG_OUTBOX},
      {"X-BT-FOLDER:ARCHIVE\r\n", OSIF_STORE_MSG_INBOX},
      {card, OSIF_STORE_MSG_INBOX},
  };
  for (const auto& c : cases) {
    const MsgOutcome o = ParseMessagesText(MessageWith(c.head));
    ASSERT_EQ(o.messages.size(), 1u) << c.head;
    EXPECT_EQ(o.messages[0].store, c.store) << c.head;
    EXPECT_EQ(o.result, OSIF_OBJECT_COMPLETE) << c.head;
  }
}

TEST_F(VMsgReader, BodyShapesGiveTheirContent) {
  const struct {
    const char* body;
    std::vector<std::string> texts;
    tOSIF_ERROR result;
  } cases[] = {
      {"Date:01.02.2026 08:00:00\r\nHello there\r\nsecond line\r\n", {"Hello there\r\nsecond line"}, OSIF_OBJECT_COMPLETE},
      {"\r\nHello\r\n\r\nafter a blank line\r\n", {"Hello\r\n\r\nafter a blank line"}, OSIF_OBJECT_COMPLETE},
      {"Subject:Only headers\r\n", {}, OSIF_OBJECT_COMPLETE},
      {"\r\n", {""}, OSIF_OBJECT_COMPLETE},
      // An unknown header is a warning; the content is still read.
      {"X-Mailer: phone\r\n\r\ntext\r\n", {"text"}, OSIF_OBJECT_WARNINGS},
      // A lost boundary ends the part at the body's END instead of swallowing the file.
      {"Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\n\r\none\r\n", {"one"}, OSIF_OBJECT_WARNINGS},
      {"Content-Type: multipart/alternative; boundary=\"b 2\"\r\n\r\n--b 2\r\n\r\nplain\r\n--b 2\r\n"
       "Content-Type: text/html\r\n\r\n<p>html</p>\r\n--b 2--\r\nepilogue\r\n",
       {"plain", "<p>html</p>"}, OSIF_OBJECT_COMPLETE},
      // A multipart type without a boundary is read as one part.
      {"Content-Type: multipart/mixed\r\n\r\n--x\r\nall of it\r\n", {"--x\r\nall of it"}, OSIF_OBJECT_COMPLETE},
  };
  for (const auto& c : cases) {
    const std::string file = MessageWith("", c.body) + MessageWith("X-BT-FOLDER:OUTBOX\r\n");
    const MsgOutcome o = ParseMessagesText(file);
    ASSERT_EQ(o.messages.size(), 2u) << c.body;
    EXPECT_EQ(o.result, c.result) << c.body;
    std::vector<std::string> texts;
    for (const Part& p : o.messages[0].parts) texts.push_back(p.text.value_or("(none)"));
    EXPECT_EQ(texts, c.texts) << c.body;
    EXPECT_EQ(o.messages[1].store, OSIF_STORE_MSG_OUTBOX) << c.body;
  }
}

TEST_F(VMsgReader, TextWithoutContentTypeIsUtf8OnlyWhenWellFormed) {
  const MsgOutcome o = ParseMessagesText(MessageWith("", "\r\ncaf\xC3\xA9\r\n") + MessageWith("", "\r\ncaf\xE9\r\n") +
                                         MessageWith("", "Content-Type: text/plain; charset=ISO-8859-1\r\n\r\nna\xC3\xAFve\r\n"));
  ASSERT_EQ(o.messages.size(), 3u);
  EXPECT_EQ(o.messages[0].parts[0].shown, u"caf\u00e9");
  EXPECT_EQ(o.messages[1].parts[0].type, "");
  EXPECT_EQ(o.messages[1].parts[0].shown, u"caf\u00e9");  // the default charset, 1252
  EXPECT_EQ(o.messages[2].parts[0].shown, u"na\u00c3\u00afve");  // a declared charset stays
}

TEST_F(VMsgReader, BrokenMessagesAreRefusedAndTheNextIsRead) {
  const struct {
    std::string message;
    const char* logged;
  } cases[] = {
      {"BEGIN:VMSG\r\nVERSION:1.1\r\nEND:VMSG\r\n", "OSIF:  Error - vMsg missing BODY section"},
      {"BEGIN:VMSG\r\nVERSION:1.1\r\nBEGIN:VENV\r\nEND:VENV\r\nEND:VMSG\r\n", "OSIF:  Error - vMsg missing BODY section"},
      {"BEGIN:VMSG\r\nVERSION:0\r\nBEGIN:VENV\r\nBEGIN:VBODY\r\n\r\nx\r\nEND:VBODY\r\nEND:VENV\r\nEND:VMSG\r\n",
       "OSIF:  Error - vMsg version '0' is not supported"},
      {"BEGIN:VMSG\r\nVERSION:1.1\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nEND:VMSG\r\n",
       "OSIF:  Error - vMsg holds an object it cannot read: 'VCALENDAR'"},
  };
  for (const auto& c : cases) {
    pimtest::CapturedLog log;
    const MsgOutcome o = ParseMessagesText(c.message + MessageWith("X-BT-FOLDER:DRAFTS\r\n"));
    EXPECT_EQ(o.result, OSIF_ERROR_EOF) << c.message;
    ASSERT_EQ(o.messages.size(), 1u) << c.message;
    EXPECT_EQ(o.messages[0].store, OSIF_STORE_MSG_DRAFTS) << c.message;
    EXPECT_TRUE(log.Has(c.logged)) << c.message;
  }
}

TEST_F(VMsgReader, EmbeddedVCardsWithPhotosLeaveNoFilesAndNoFieldsBehind) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\r\n\r\nEND:VCARD\r\n";
  const MsgOutcome o = ParseMessagesText(MessageWith("X-IRMC-LUID:77\r\nX-BT-FOLDER:SENTBOX\r\n" + card));
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_EQ(o.messages[0].luid, "77");
  EXPECT_EQ(o.messages[0].store, OSIF_STORE_MSG_SENT);
  // The card's blank line is a warning of the message.
  EXPECT_EQ(o.result, OSIF_OBJECT_WARNINGS);
  EXPECT_EQ(TemporaryFilesIn(SandboxDir()), 0u);
}

TEST(VMsgTokenTest, NamesInAnyCaseAndNothingElse) {
  const std::pair<const char*, int> cases[] = {
      {"DATE", VMSG_TOKEN_DATE},       {"from", VMSG_TOKEN_FROM},         {"Subject", VMSG_TOKEN_SUBJECT},
      {"MIME-VERSION", VMSG_TOKEN_MIME_VERSION}, {"to", VMSG_TOKEN_TO},   {"CC", VMSG_TOKEN_CC},
      {"Reply-To", VMSG_TOKEN_REPLY_TO}, {"content-type", VMSG_TOKEN_CONTENT_TYPE},
      {"Content-Transfer-Encoding", VMSG_TOKEN_CONTENT_TRANSFER_ENCODING}, {"VERSION", VMSG_TOKEN_VERSION},
      {"X-IRMC-LUID", VMSG_TOKEN_X_IRMC_LUID}, {"x-irmc-status", VMSG_TOKEN_X_IRMC_STATUS},
      {"X-IRMC-TYPE", VMSG_TOKEN_X_IRMC_TYPE}, {"X-BT-FOLDER", VMSG_TOKEN_X_BT_FOLDER},
      {"BEGIN", VMSG_TOKEN_BEGIN},     {"end", VMSG_TOKEN_END},           {"BCC", VMSG_TOKEN_BCC},
      {"IMPORTANCE", VMSG_TOKEN_IMPORTANCE}, {"X-IRMC-BOX", VMSG_TOKEN_UNKNOWN}, {"", VMSG_TOKEN_UNKNOWN},
      {nullptr, VMSG_TOKEN_UNKNOWN},
  };
  for (const auto& [name, token] : cases) EXPECT_EQ(GetVMsgTokenId(name), token) << (name ? name : "(none)");
  EXPECT_EQ(GetVMsgTokenId(std::string(512, 'A').c_str()), VMSG_TOKEN_UNKNOWN);
}

}  // namespace
