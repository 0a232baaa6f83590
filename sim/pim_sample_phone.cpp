// The sample phone's objects, deterministic for a given size.
#include "sim/pim_sample_phone.h"

#include <cstdio>
#include <string>

namespace sim {
namespace {

constexpr size_t kPhotoEvery = 10;
constexpr size_t kPhotoBytes = 600;  // about 800 BASE64 characters

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    const unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    out += kDigits[b0 >> 2];
    out += kDigits[((b0 & 3) << 4) | (b1 >> 4)];
    out += i + 1 < bytes.size() ? kDigits[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out += i + 2 < bytes.size() ? kDigits[b2 & 63] : '=';
  }
  return out;
}

std::string Number(size_t n, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*zu", width, n);
  return text;
}

std::string Contact(size_t i) {
  const std::string n = Number(i, 4);
  std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
  card += "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller" + n + ";J=F6rg;;Dr.;\r\n";
  card += "FN;CHARSET=UTF-8:J\xC3\xB6rg M\xC3\xBCller " + n + "\r\n";
  card += "ORG;CHARSET=UTF-8:Caf\xC3\xA9 " + Number(i % 37, 2) + " GmbH;Vertrieb\r\n";
  card += "TITLE:Engineer\r\n";
  card += "TEL;WORK;VOICE:+49 30 555" + n + "\r\n";
  card += "TEL;CELL:+49 170 1" + n + "\r\n";
  if (i % 3 == 0) card += "TEL;HOME;FAX:+49 30 777" + n + "\r\n";
  card += "EMAIL;INTERNET:person" + n + "@example.org\r\n";
  card += "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Stra=DFe " + n + ";Berlin;;10115;Germany\r\n";
  // A long quoted-printable note with a soft line break and an encoded line end.
  card += "NOTE;ENCODING=QUOTED-PRINTABLE:Met at the fair in " + Number(2000 + i % 25, 4) +
          "=0D=0ACall back about the order for 12=\r\n0 units, number " + n + "\r\n";
  if (i % kPhotoEvery == 0) {
    std::string photo;
    for (size_t k = 0; k < kPhotoBytes; ++k) photo += static_cast<char>((k * 31 + i) & 0xFF);
    const std::string encoded = Base64(photo);
    card += "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n";
    for (size_t k = 0; k < encoded.size(); k += 72) card += " " + encoded.substr(k, 72) + "\r\n";
    card += "\r\n";
  }
  card += "X-IRMC-LUID:" + Number(i + 1, 6) + "\r\n";
  card += "END:VCARD\r\n";
  return card;
}

std::string Event(size_t i) {
  const std::string n = Number(i, 4);
  const std::string day = Number(1 + i % 28, 2);
  const std::string month = Number(1 + i % 12, 2);
  std::string cal = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  cal += i % 5 == 4 ? "BEGIN:VTODO\r\n" : "BEGIN:VEVENT\r\n";
  cal += "SUMMARY;CHARSET=UTF-8:Besprechung " + n + " \xE2\x80\x93 Caf\xC3\xA9\r\n";
  cal += "DESCRIPTION;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Agenda: Pr=E4sentation =80 " + n + "\r\n";
  // Local and UTC forms alternate.
  const bool utc = i % 2 == 1;
  cal += "DTSTART:2024" + month + day + "T0905" + Number(i % 60, 2) + (utc ? "Z" : "") + "\r\n";
  cal += "DTEND:2024" + month + day + "T1030" + Number(i % 60, 2) + (utc ? "Z" : "") + "\r\n";
  cal += "LOCATION:Room " + Number(i % 9, 1) + "\r\n";
  cal += "X-IRMC-LUID:" + Number(100000 + i, 6) + "\r\n";
  cal += i % 5 == 4 ? "END:VTODO\r\n" : "END:VEVENT\r\n";
  cal += "END:VCALENDAR\r\n";
  return cal;
}

}  // namespace

PimPhoneContents GenerateSamplePhone(size_t contacts, size_t events) {
  PimPhoneContents contents;
  contents.contacts.reserve(contacts);
  for (size_t i = 0; i < contacts; ++i) contents.contacts.push_back(Contact(i));
  for (size_t i = 0; i < events; ++i) contents.calendar.push_back(Event(i));
  return contents;
}

}  // namespace sim
