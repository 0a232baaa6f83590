// The seven texts of the Find-Me dialog: built-in defaults, replaced once per process from
// the resource library's string table where its strings load.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT IDS_ALERT_TITLE = 16263;
inline constexpr UINT IDS_ALERT_TRYING = 16264;
inline constexpr UINT IDS_ALERT_CONNECTED = 16265;
inline constexpr UINT IDS_ALERT_CANNOT_CONNECT = 16266;
inline constexpr UINT IDS_ALERT_CLOSE = 4000;
inline constexpr UINT IDS_ALERT_CANCEL = 15967;
inline constexpr UINT IDS_ALERT_DONE = 13250;

struct AlertTexts {
  WString title = u"Find Device";
  WString trying = u"Trying to connect to the %s.\r";
  WString connected = u"%s is connected, alert has been sent.";
  WString cannotConnect = u"Cannot connect to the %s\r";
  WString close = u"Close";
  WString cancel = u"Cancel";
  WString done = u"Done";
};

// Loads them the first time (the caller holds the alert lock); the same texts afterwards.
const AlertTexts& LoadAlertTexts();
// Each text takes the device name as its only argument.
WString FormatAlertText(const WString& format, const WString& deviceName);
