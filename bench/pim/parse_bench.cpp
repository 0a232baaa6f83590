// Throughput of the contact, calendar and message readers on generated files (10,000 vCard 2.1
// contacts, 5,000 vCalendar events, 5,000 SMS and 1,000 e-mails with 8 KB attachments), beside
// baselines on the same stream: getline only splitting the file into lines, and the readers'
// own line reader doing the same (physical lines, or logical ones for the messages). Single
// objects with many properties of one list show how a parse grows with the object's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "pim/vmsg_reader.h"
#include "platform/registry/registry_setup.h"

namespace {

// The input text is generated in memory, written to a temporary stream and read again from its
// start in each iteration. The line-splitting baselines and the parsers use the same generators
// with the same counts, so a parser row and its baselines cover identical bytes and their
// throughput can be compared directly. The parser rows also count the objects handed to a callback
// and report them as items. main selects the in-memory registry before the benchmarks run.
std::string GeneratedContacts(int count) {
  std::string file;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    file += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    // The names carry non-ASCII letters as quoted-printable UTF-8, so each contact exercises
    // decoding as well as splitting: =C3=BC is one two-byte letter, and contact 7 has the family
    // name "Müller7".
    file += "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller" + n + ";J=C3=BCrgen;;;\r\n";
    file += "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller" + n + "\r\n";
    file += "TEL;CELL:+49 170 55" + n + "\r\nTEL;WORK;VOICE:+49 30 98" + n + "\r\n";
    file += "EMAIL;INTERNET:person" + n + "@example.org\r\n";
    file += "ADR;HOME:;;Hauptstrasse " + n + ";Berlin;;10115;Germany\r\n";
    file += "ORG:Example GmbH;Research\r\nTITLE:Engineer\r\nBDAY:19800102\r\n";
    // The encoded =0D=0A is a line break inside the note, while the last = is a soft break that
    // continues the value on the next physical line. One property therefore spans two physical
    // lines, which the raw line counts see as two.
    file += "NOTE;ENCODING=QUOTED-PRINTABLE:Met at the fair=0D=0A=\r\nsecond line\r\n";
    file += "X-IRMC-LUID:0001" + n + "\r\nEND:VCARD\r\n";
  }
  return file;
}

// One calendar encloses all the events, so its BEGIN and END lines stand outside the loop. The
// contacts differ: each is a complete card of its own.
std::string GeneratedEvents(int count) {
  std::string file = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    file += "BEGIN:VEVENT\r\nX-IRMC-LUID:" + n + "\r\nCATEGORIES:MEETING\r\n";
    file += "DTSTART:20240105T102030Z\r\nDTEND:20240105T112030Z\r\nSUMMARY:Meeting number " + n + "\r\n";
    file += "LOCATION:Room " + n + "\r\nDESCRIPTION:Agenda for the meeting and the budget review\r\n";
    file += "AALARM:20240105T101030Z;;0;\r\nCLASS:PUBLIC\r\nEND:VEVENT\r\n";
  }
  return file + "END:VCALENDAR\r\n";
}

// SMS as phones export them over IrMC (a sender vCard, a Date line, the text) followed by
// e-mails with a text part and an 8 KB BASE64 attachment.
std::string GeneratedMessages(int sms, int emails) {
  std::string file;
  for (int i = 0; i < sms; ++i) {
    const std::string n = std::to_string(i);
    file += "BEGIN:VMSG\r\nVERSION:1.1\r\nX-IRMC-STATUS:READ\r\nX-IRMC-BOX:INBOX\r\n";
    file += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Sender;" + n + "\r\nTEL:+4917055" + n + "\r\nEND:VCARD\r\n";
    file += "BEGIN:VENV\r\nBEGIN:VBODY\r\nDate:05.01.2026 10:20:30\r\n";
    file += "Message number " + n + ": see you at the station at half past six, bring the tickets.\r\n";
    file += "END:VBODY\r\nEND:VENV\r\nEND:VMSG\r\n";
  }
  std::string attachment;
  for (int line = 0; line < 8 * 1024 / 57; ++line) attachment += std::string(76, 'Q') + "\r\n";
  for (int i = 0; i < emails; ++i) {
    const std::string n = std::to_string(i);
    file += "BEGIN:VMSG\r\nVERSION:1.1\r\nX-IRMC-TYPE:EMAIL\r\nX-BT-FOLDER:SENTBOX\r\nBEGIN:VENV\r\nBEGIN:VBODY\r\n";
    file += "From: Jane Doe <jane@example.org>\r\nTo: rick@example.org\r\nSubject: Report " + n + "\r\n";
    file += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b" + n + "\"\r\n\r\n";
    file += "--b" + n + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    file += "Hello Rick,\r\nthe figures are attached =E2=80=93 see the table.\r\nRegards\r\n";
    file += "--b" + n + "\r\nContent-Type: application/octet-stream; name=\"f.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    file += attachment + "--b" + n + "--\r\nEND:VBODY\r\nEND:VENV\r\nEND:VMSG\r\n";
  }
  return file;
}

// One contact with `phones` TEL lines.
std::string OneContactWithPhones(int phones) {
  std::string file = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Many;Phones\r\n";
  for (int i = 0; i < phones; ++i) file += "TEL;CELL:+49 170 " + std::to_string(i) + "\r\n";
  return file + "END:VCARD\r\n";
}

// One event with `attendees` ATTENDEE lines.
std::string OneEventWithAttendees(int attendees) {
  std::string file = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20240105T102030Z\r\n";
  file += "DESCRIPTION:All hands\r\n";
  for (int i = 0; i < attendees; ++i) file += "ATTENDEE;ROLE=ATTENDEE:person" + std::to_string(i) + "@example.org\r\n";
  return file + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The file in a temporary stream, read from the start by every iteration.
FILE* StreamOf(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
  return f;
}

// The user data must point to a size_t that outlives the parse. The status argument is ignored, so
// this counts calls, whatever each one reports.
void CountObject(tOSIF_STOREID, tagvObject*, tOSIF_ERROR, void* userData) { ++*static_cast<size_t*>(userData); }

void ReadLines(benchmark::State& state, const std::string& text) {
  FILE* f = StreamOf(text);
  // getline allocates this buffer and enlarges it when a line does not fit. It is kept across
  // lines and iterations and freed once after the loop, so this baseline has almost no allocation
  // cost, unlike the raw reader, whose lines are freed one by one.
  char* line = nullptr;
  size_t capacity = 0;
  size_t lines = 0;
  for (auto _ : state) {
    std::rewind(f);
    while (getline(&line, &capacity, f) > 0) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  std::free(line);
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The readers' own physical lines, each line its own block.
void ReadRawLines(benchmark::State& state, const std::string& text) {
  FILE* f = StreamOf(text);
  size_t lines = 0;
  for (auto _ : state) {
    std::rewind(f);
    LineReader reader(f);
    for (;;) {
      char* line = reader.ReadRawLine();
      const bool end = line == nullptr || (*line == '\0' && reader.AtEnd());
      OSIF_Free(line);
      if (end) break;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ContactsBaselineReadLines(benchmark::State& state) { ReadLines(state, GeneratedContacts(10000)); }
void BM_ContactsRawLines(benchmark::State& state) { ReadRawLines(state, GeneratedContacts(10000)); }

void BM_ParseVCards(benchmark::State& state) {
  const std::string text = GeneratedContacts(10000);
  FILE* f = StreamOf(text);
  size_t records = 0;
  for (auto _ : state) {
    std::rewind(f);
    if (OSIF_ParseVCards(f, CountObject, &records) != OSIF_OBJECT_COMPLETE) state.SkipWithError("parse failed");
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // The counter is never reset between iterations, so it already holds the total and is not
  // multiplied by the iteration count as the bytes are.
  state.SetItemsProcessed(static_cast<int64_t>(records));
}

// The readers' logical lines (folds and soft breaks joined) over the whole stream.
void ReadLogicalLines(benchmark::State& state, const std::string& text) {
  FILE* f = StreamOf(text);
  size_t lines = 0;
  for (auto _ : state) {
    std::rewind(f);
    LineReader reader(f);
    for (;;) {
      char* line = reader.ReadLogicalLine(nullptr, false);
      const bool end = line == nullptr || (*line == '\0' && reader.AtEnd());
      OSIF_Free(line);
      if (end) break;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const std::string& Messages() {
  static const std::string text = GeneratedMessages(5000, 1000);
  return text;
}

void BM_MessagesBaselineLogicalLines(benchmark::State& state) { ReadLogicalLines(state, Messages()); }

void BM_ParseVMsgs(benchmark::State& state) {
  FILE* f = StreamOf(Messages());
  size_t records = 0;
  for (auto _ : state) {
    std::rewind(f);
    if (OSIF_ParseVMsgs(f, CountObject, &records) != OSIF_OBJECT_COMPLETE) state.SkipWithError("parse failed");
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Messages().size()));
  state.SetItemsProcessed(static_cast<int64_t>(records));
}

void BM_CalendarBaselineReadLines(benchmark::State& state) { ReadLines(state, GeneratedEvents(5000)); }
void BM_CalendarRawLines(benchmark::State& state) { ReadRawLines(state, GeneratedEvents(5000)); }

void BM_ParseVCalendars(benchmark::State& state) {
  const std::string text = GeneratedEvents(5000);
  FILE* f = StreamOf(text);
  size_t records = 0;
  for (auto _ : state) {
    std::rewind(f);
    if (OSIF_ParseVCalendars(f, u"", CountObject, &records) != OSIF_OBJECT_COMPLETE) state.SkipWithError("parse failed");
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<int64_t>(records));
}

void BM_ParseOneCardManyProperties(benchmark::State& state) {
  const std::string text = OneContactWithPhones(static_cast<int>(state.range(0)));
  FILE* f = StreamOf(text);
  size_t records = 0;
  for (auto _ : state) {
    std::rewind(f);
    if (OSIF_ParseVCards(f, CountObject, &records) != OSIF_OBJECT_COMPLETE) state.SkipWithError("parse failed");
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseOneEventManyProperties(benchmark::State& state) {
  const std::string text = OneEventWithAttendees(static_cast<int>(state.range(0)));
  FILE* f = StreamOf(text);
  size_t records = 0;
  for (auto _ : state) {
    std::rewind(f);
    if (OSIF_ParseVCalendars(f, u"", CountObject, &records) != OSIF_OBJECT_COMPLETE) state.SkipWithError("parse failed");
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ContactsBaselineReadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactsRawLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarBaselineReadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarRawLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVCalendars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesBaselineLogicalLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVMsgs)->Unit(benchmark::kMillisecond);
// A quarter of the properties and all of them: a linear parse takes four times as long.
BENCHMARK(BM_ParseOneCardManyProperties)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOneEventManyProperties)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The log switch is read from the registry once: keep the benchmark off the user's one.
  zel::registry::UseInMemoryRegistry();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
