// The dialer's operations: query the phone and look its operator up, voice-dial, hang up.
#include "dialup/dialer.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/trace.h"
#include "dialup/modem_io.h"
#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"

namespace {

constexpr HRESULT kPortNotOpened = 3;
constexpr HRESULT kDialError = 4;
constexpr size_t kModelChars = 255;

bool ContainsNoCase(const std::string& text, const char* part) { return strcasestr(text.c_str(), part) != nullptr; }

void TraceStep(const char* operation, const char* message) { ZelTrace("%s: %s", operation, message); }

bool IsDialChar(char c) {
  return (c >= '0' && c <= '9') || std::strchr("+@wWsS=,!lL", c) != nullptr;
}

// The number's dialable characters up to its first ";", at most kMaxDialChars of them.
std::string DialDigits(const char* number) {
  std::string kept;
  for (const char* p = number != nullptr ? number : ""; *p != '\0' && *p != ';'; ++p)
    if (IsDialChar(*p) && kept.size() < CDialer::kMaxDialChars) kept += *p;
  return kept;
}

// The decimal number at text[i], capped once it has more digits than an operator id.
long ReadNumber(const std::string& text, size_t i) {
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 999'999'999) break;  // an operator id has at most six digits
  }
  return value;
}

}  // namespace

int InvertID(int NumProv) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", NumProv);
  const char reordered[6] = {digits[2], digits[1], digits[0], digits[4], digits[3], '\0'};
  return std::atoi(reordered);
}

CDialer::CDialer() : m_hAnswer(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CDialer::~CDialer() {
  m_modem.Close();  // the reader ends before the parser it feeds goes
  if (m_hAnswer) CloseHandle(m_hAnswer);
}

HRESULT CDialer::Send(const char* command) { return m_modem.Write(command); }

int CDialer::Command(const char* command, DWORD timeout) {
  ResetParser();
  Send(command);
  return WaitAnswer(timeout);
}

char* CDialer::GetGMM(char* buf, size_t lnBuf) {
  if (buf == nullptr || lnBuf == 0) return buf;
  buf[0] = '\0';
  if (Command("AT+GMM\r", kCommandWaitMs) == 0) std::snprintf(buf, lnBuf, "%s", InfoLine().c_str());
  return buf;
}

bool CDialer::IsCDMA(bool bDialingVoice) {
  std::string model;
  if (Command("AT+GMM\r", kCommandWaitMs) == 0) {
    const std::string info = InfoLine();
    const std::string all = AllLines();
    ZelTrace("CDialer::IsCDMA GMM = %.*s", static_cast<int>(info.size()), info.c_str());
    ZelTrace("CDialer::IsCDMA GMM = %.*s", static_cast<int>(all.size()), all.c_str());
    model = all.substr(0, kModelChars);
  }
  if (ContainsNoCase(model, "+GMM: Motorola CDMA Q2 Phone")) return !bDialingVoice;
  if (Command("AT+CAD?\r", kCommandWaitMs) == 0 && std::atoi(InfoLine().c_str()) != 0) return true;
  if (Command("AT+CGREG?\r", kCommandWaitMs) == 0) return false;
  return !(ContainsNoCase(model, "GSM") || ContainsNoCase(model, "Quintara Corp.  TAPI Bluetooth TAPI DUN Interface"));
}

int CDialer::GetOperator() {
  if (Command("AT+COPS?\r", kCommandWaitMs) != 0) {
    ZelTrace("CDialer::GetOperator: AT command is not recognized. (AT+COPS?)");
    return -1;
  }
  Command("AT+COPS=3,2\r", kCommandWaitMs);
  if (Command("AT+COPS?\r", kCommandWaitMs) != 0) {
    ZelTrace("CDialer::GetOperator: AT command is not recognized. (AT+COPS?)");
    return -1;
  }
  const std::string info = InfoLine();
  std::string text = info;
  const char* found = strcasestr(text.c_str(), "COPS:");
  if (found == nullptr) {
    text = AllLines();
    ZelTrace("CDialer::GetOperator: wrong format of response, we use additional str (%s)\n", text.c_str());
    found = strcasestr(text.c_str(), "COPS:");
  }
  const size_t at = found != nullptr ? static_cast<size_t>(found - text.c_str()) : std::string::npos;
  long id = 0;
  if (at != std::string::npos) {
    size_t first = text.find(',', at);
    size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    size_t digit = second == std::string::npos ? second : text.find_first_of("0123456789", second + 1);
    if (digit != std::string::npos) id = ReadNumber(text, digit);
  }
  if (id <= 0) {
    ZelTrace("CDialer::GetOperator: operator not recognized (%s)", info.c_str());
    return 0;
  }
  return static_cast<int>(id);
}

HRESULT CDialer::OpenPort(const char* operation, const char* portName, DWORD pauseMs) {
  if (m_modem.Open(portName) != S_OK) {
    TraceStep(operation, "Cannot open port");
    return kPortNotOpened;
  }
  if (pauseMs != 0) Sleep(pauseMs);
  if (const HRESULT started = m_modem.Start(this); started != S_OK) {
    TraceStep(operation, "Cannot read or wtite to port");
    m_modem.Close();
    return started;
  }
  return S_OK;
}

HRESULT CDialer::QueryModem(const char* portName, DWORD* pdwNumEntry, sProvider* psProvider) {
  static constexpr char kOperation[] = "CDialer::QueryModem";
  if (!m_providers.Initialize()) {
    ZelTrace("CDialer::QueryModem: Cannot load '%s' file setting", kProvidersFile);
    return E_INVALIDARG;
  }
  HRESULT result = S_OK;
  if (const HRESULT opened = OpenPort(kOperation, portName, kOpenPauseMs); opened != S_OK) return opened;
  ResetParser();
  int answer = -1;
  for (DWORD i = 0; i < kAtTries && answer == -1; ++i) {
    Send("AT\r");
    answer = WaitAnswer(kAtWaitMs);
  }
  if (answer != 0) {
    TraceStep(kOperation, "AT command is not recognized");
    m_modem.Close();
    return E_FAIL;
  }
  const int id = GetOperator();
  if (id <= 0) {
    if (IsCDMA(false)) {
      TraceStep(kOperation, "CDMA phone");
      result = 2;
    } else {
      TraceStep(kOperation, "COPS doesn't return id of provider, also it is not CDMA");
      result = 1;
    }
    m_modem.Close();
    return result;
  }
  DWORD cid = 1;
  ZelTrace("CDialer::QueryModem: try to find num entries");
  if (Command("AT+CGDCONT=?\r", kCommandWaitMs) == 0) {
    std::string text = InfoLine();
    const char* found = strcasestr(text.c_str(), "CGDCONT:");
    if (found == nullptr) {
      text = AllLines();
      ZelTrace("CDialer::QueryModem: wrong format of response, we use additional str (%s)\n", text.c_str());
      found = strcasestr(text.c_str(), "CGDCONT:");
    }
    if (found != nullptr) {
      const size_t dash = text.find('-', found - text.c_str());
      if (dash != std::string::npos) {
        const long highest = ReadNumber(text, dash + 1);
        cid = highest == 255 ? 1 : highest > 9 ? 9 : static_cast<DWORD>(highest);
      }
    }
  }
  if (pdwNumEntry != nullptr) *pdwNumEntry = cid;
  sProvider scratch;
  sProvider* provider = psProvider != nullptr ? psProvider : &scratch;
  bool found = m_providers.FindAPN(id, provider);
  if (!found && id > 99999) {
    found = m_providers.FindAPN(id / 10, provider);
  } else if (!found) {
    char model[kLineBytes];
    if (ContainsNoCase(GetGMM(model, sizeof model), "samsung")) found = m_providers.FindAPN(InvertID(id), provider);
  }
  if (!found) {
    TraceStep(kOperation, "The APN of current provider is unknown");
    result = 1;
  } else if (psProvider != nullptr && psProvider->IsCDMA()) {
    ZelTrace("CDialer::QueryModem: APN is found by id %d, this is CDMA phone", id);
    TraceStep(kOperation, "Done");
    result = 2;
  } else {
    ZelTrace("CDialer::QueryModem: APN is found by id %d", id);
    result = 0;
  }
  m_modem.Close();
  return result;
}

HRESULT CDialer::DialModem(const char* portName, const char* phoneNumber, BOOL* pbCDMA) {
  static constexpr char kOperation[] = "CDialer::DialModem";
  if (const HRESULT opened = OpenPort(kOperation, portName, kOpenPauseMs); opened != S_OK) return opened;
  HRESULT result = S_OK;
  if (Command("AT\r", kCommandWaitMs) != 0) {
    TraceStep(kOperation, "AT command is not recognized.");
    m_modem.Close();
    return E_FAIL;
  }
  const bool cdma = IsCDMA(true);
  const std::string digits = DialDigits(phoneNumber);
  const std::string command = cdma ? "AT+CDV=" + digits + "\r" : "ATD" + digits + ";\r";
  if (pbCDMA != nullptr) *pbCDMA = cdma ? TRUE : FALSE;
  const int answer = Command(command.c_str(), kDialWaitMs);
  if (answer == 1) {
    TraceStep(kOperation, "AT Dial ERROR");
    result = kDialError;
  } else if (answer != 0) {
    TraceStep(kOperation, "AT Dial failed");
    result = E_FAIL;
  }
  m_modem.Close();
  return result;
}

HRESULT CDialer::HangupModem(const char* portName, BOOL bCDMA) {
  static constexpr char kOperation[] = "CDialer::HangupModem";
  if (const HRESULT opened = OpenPort(kOperation, portName, 0); opened != S_OK) return opened;
  HRESULT result = S_OK;
  if (Command("AT\r", kCommandWaitMs) != 0) {
    TraceStep(kOperation, "AT command is not recognized.");
    result = E_FAIL;
  } else if (bCDMA) {
    if (Command("AT+CHV\r", kCommandWaitMs) != 0) {
      TraceStep(kOperation, "AT Hangup failed");
      result = E_FAIL;
    }
  } else {
    Command("ATH0\r", kCommandWaitMs);
    Command("AT+CHUP\r", kCommandWaitMs);
  }
  m_modem.Close();
  return result;
}
