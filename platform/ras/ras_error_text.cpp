// The texts of the RAS error numbers, in this layer's own words: the most common numbers have
// their own text, every other number in the range a generic one that names it.
#include <map>

#include "platform/base/win_error.h"
#include "platform/ras/ras.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"

namespace {

// Turns an error number into text by a lookup in a fixed map, with a formatted sentence as the
// fallback, and copies the result into the caller's buffer. Texts hands out one shared map that is
// read-only once built. A number outside the range is refused before the map is consulted.
const std::map<UINT, std::u16string>& Texts() {
  // Built at the first call; initialisation of a local static is thread-safe and the map is const
  // afterwards, so lookups need no lock. Gaps are allowed, so an entry can be added or removed
  // here alone.
  static const std::map<UINT, std::u16string> texts = {
      {600, u"An operation is pending."},
      {601, u"The port handle is not valid."},
      {602, u"The port is already open."},
      {603, u"The caller's buffer is too small."},
      {604, u"Wrong information was specified."},
      {606, u"The port is not connected."},
      {608, u"The device does not exist."},
      {610, u"The buffers are not valid."},
      {611, u"The route is not available."},
      {613, u"Compression of the data failed."},
      {615, u"The port was not found."},
      {617, u"The connection is already being disconnected."},
      {619, u"A connection to the remote computer could not be established."},
      {620, u"No projection protocol could be negotiated."},
      {621, u"The phone book could not be opened."},
      {623, u"The phone-book entry could not be found."},
      {628, u"The connection was closed by the remote computer."},
      {629, u"The connection was closed by the remote computer before it was complete."},
      {631, u"The connection was cancelled."},
      {633, u"The modem is already in use or is not configured for dialling out."},
      {638, u"The remote server is not responding."},
      {645, u"An internal authentication error occurred."},
      {651, u"The modem reported an error."},
      {652, u"The modem gave an unrecognised response."},
      {676, u"The phone line is busy."},
      {678, u"There was no answer."},
      {679, u"No carrier was detected."},
      {680, u"There was no dial tone."},
      {691, u"The user name or password was not accepted by the remote server."},
      {692, u"The modem did not respond or is not working."},
      {718, u"The remote computer did not respond in time."},
      {720, u"No connection control protocol could be negotiated."},
      {734, u"The link control protocol was terminated."},
      {769, u"The remote destination cannot be reached."},
      {797, u"The modem was not found or is busy."},
      {815, u"The connection could not be established over the wireless link."},
  };
  return texts;
}

}  // namespace

// Both ends of the range are accepted: 868 passes and 869 fails. On failure the buffer is left
// untouched.
DWORD RasGetErrorStringW(UINT uErrorValue, LPWSTR lpszErrorString, DWORD cBufSize) {
  if (uErrorValue < RASBASE || uErrorValue > RASBASEEND || lpszErrorString == nullptr || cBufSize == 0)
    return ERROR_INVALID_PARAMETER;
  auto it = Texts().find(uErrorValue);
  // 605 has no entry, for example, and becomes "Remote access error 605."
  const std::u16string text =
      it != Texts().end() ? it->second : zel::text::FormatW(u"Remote access error %u.", uErrorValue);
  // A buffer of 10 would receive "Remote ac" and the terminator. The call still returns
  // ERROR_SUCCESS, so the caller is not told of the cut.
  lstrcpynW(lpszErrorString, text.c_str(), static_cast<int>(cBufSize));
  return ERROR_SUCCESS;
}
