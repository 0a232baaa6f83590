// The system's help pane object: shows a help topic by its address. The stand-in records the
// addresses it was asked to show, in order, for the process.
#pragma once

#include <string>
#include <vector>

#include "platform/com/com_objects.h"
#include "platform/oleaut/bstr.h"

inline constexpr CLSID CLSID_HxHelpPane = {0x8CEC58E7, 0x07A1, 0x11D9,
                                           {0xB1, 0x5E, 0x00, 0x0D, 0x56, 0xBF, 0xE6, 0xEE}};
inline constexpr IID IID_IHxHelpPane = {0x8CEC5884, 0x07A1, 0x11D9,
                                        {0xB1, 0x5E, 0x00, 0x0D, 0x56, 0xBF, 0xE6, 0xEE}};
// Topics a manufacturer adds to the help are addressed under this scheme, followed by the id.
inline constexpr WCHAR HELP_PANE_OEM_TOPIC_PREFIX[] = u"mshelp://OEM/?id=";

struct IHxHelpPane : IUnknown {
  // E_INVALIDARG for an empty address.
  virtual HRESULT DisplayTask(BSTR bstrUrl) = 0;

 protected:
  ~IHxHelpPane() = default;
};

namespace zel::com {

// The class the system registers at start (CLSCTX_INPROC_SERVER and CLSCTX_LOCAL_SERVER);
// tests unregister it to act as a system without the help pane, and register it again.
IUnknown* CreateHelpPane();
inline constexpr DWORD kHelpPaneContexts = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

std::vector<std::u16string> HelpPaneTopics();
void ClearHelpPaneTopics();

}  // namespace zel::com
