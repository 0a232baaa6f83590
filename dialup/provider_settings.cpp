// Looking network numbers up in the enciphered provider database.
#include "dialup/provider_settings.h"

#include <cstdlib>
#include <cstring>

#include "core/trace.h"
#include "dialup/install_folder.h"
#include "dialup/provider_cipher.h"
#include "dialup/provider_number_list.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes_narrow.h"
#include "platform/file/file_types.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"

namespace {

// Releases an interface at the end of a scope.
template <class T>
struct Held {
  T* p = nullptr;
  ~Held() {
    if (p != nullptr) p->Release();
  }
};

struct HeldText {
  BSTR text = nullptr;
  ~HeldText() { SysFreeString(text); }
  std::u16string_view View() const { return {text, SysStringLen(text)}; }
};

void TraceOutcome(const char* name, HRESULT hr, int line) {
  if (hr < 0) {
    ZelTrace("***** ERROR: %s failed on line %d. error=0x%x", name, line, hr);
  } else if (hr > 0) {
    ZelTrace("***** ERROR: %s breaks on line %d. code=%d\n", name, line, hr);
  }
}

bool NameIs(IXMLDOMNode* node, std::u16string_view wanted) {
  HeldText name;
  return node->get_nodeName(&name.text) == S_OK && zel::text::EqualsNoCase(name.View(), wanted);
}

// The text of the attribute named (any case), when it is there as an attribute node.
bool AttributeText(IXMLDOMNamedNodeMap* attributes, std::u16string_view wanted, std::string* out) {
  long count = 0;
  if (attributes->get_length(&count) != S_OK) return false;
  for (long i = 0; i < count; ++i) {
    Held<IXMLDOMNode> item;
    if (attributes->get_item(i, &item.p) != S_OK || !NameIs(item.p, wanted)) continue;
    DOMNodeType type = NODE_INVALID;
    HeldText value;
    if (item.p->get_nodeType(&type) != S_OK || type != NODE_ATTRIBUTE || item.p->get_text(&value.text) != S_OK)
      return false;
    *out = zel::text::WideToAnsi(value.View());
    return true;
  }
  return false;
}

}  // namespace

bool cProviderSettingsXML::Initialize(LPCSTR sczFilename) {
  std::string path = sczFilename != nullptr && *sczFilename != '\0' ? std::string(sczFilename)
                                                                    : InstallFolderAnsi() + kProvidersFile;
  if (path.size() >= static_cast<size_t>(MAX_PATH)) {
    m_szPath.clear();
    return false;
  }
  m_szPath = std::move(path);
  return GetFileAttributesA(m_szPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool cProviderSettingsXML::FindAPN(int nProviderID, sProvider* psProvider) const {
  ZelTrace("FindAPN: Try to find APN with ID = %d", nProviderID);
  if (psProvider == nullptr) return false;
  psProvider->Clear();
  _LoadXML_findAPN(m_szPath.c_str(), nProviderID, psProvider);
  return psProvider->GetSize() > 0;
}

HRESULT openXmlFile1(LPCSTR xmlFileName, IXMLDOMDocument** pp_doc) {
  *pp_doc = nullptr;
  IXMLDOMDocument* doc = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&doc));
  if (hr < 0) return hr;
  doc->put_async(VARIANT_FALSE);
  doc->put_resolveExternals(VARIANT_FALSE);
  doc->put_validateOnParse(VARIANT_FALSE);
  char* plain = nullptr;
  const std::u16string wideName = zel::text::AnsiToWide(xmlFileName != nullptr ? xmlFileName : "");
  if (const DWORD error = ReadAndDecryptFile(wideName.c_str(), &plain, TraceFunc); error != ERROR_SUCCESS) {
    doc->Release();
    return HRESULT_FROM_WIN32(error);
  }
  const std::u16string wide = zel::text::AnsiToWide(plain);
  std::free(plain);
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  VARIANT_BOOL loaded = VARIANT_FALSE;
  hr = text != nullptr ? doc->loadXML(text, &loaded) : E_OUTOFMEMORY;
  SysFreeString(text);
  if (hr >= 0 && loaded != VARIANT_TRUE) hr = 1;
  if (hr != S_OK) {
    doc->Release();
    return hr;
  }
  *pp_doc = doc;
  return S_OK;
}

HRESULT enumXmlChilds1(IXMLDOMNode* node, XmlChildCallback callback, void* context) {
  if (node == nullptr || callback == nullptr) return E_POINTER;
  IXMLDOMNode* child = nullptr;
  HRESULT hr = node->get_firstChild(&child);
  int line = 1;
  if (hr < 0) {
    TraceOutcome("enumXmlChilds", hr, line);
    return hr;
  }
  hr = S_OK;
  while (child != nullptr) {
    IXMLDOMNode* next = nullptr;
    if (const HRESULT got = child->get_nextSibling(&next); got < 0) {
      child->Release();
      hr = got, line = 2;
      break;
    }
    const int goOn = callback(context, child);
    child->Release();
    if (goOn == 0) {
      if (next != nullptr) next->Release();
      hr = 1, line = 3;
      break;
    }
    child = next;
  }
  TraceOutcome("enumXmlChilds", hr, line);
  if (hr == S_OK) ZelTrace("%s OK", "enumXmlChilds");
  return hr;
}

int findHeadElement1(void* pp_head, IXMLDOMNode* child) {
  if (!NameIs(child, u"providers")) return 1;
  child->AddRef();
  *static_cast<IXMLDOMNode**>(pp_head) = child;
  return 0;
}

int findAPN(void* context, IXMLDOMNode* child) {
  auto* provider = static_cast<sProvider*>(context);
  if (provider == nullptr) return 0;
  if (!NameIs(child, u"provider")) return 1;
  Held<IXMLDOMNamedNodeMap> attributes;
  if (child->get_attributes(&attributes.p) != S_OK) return 1;
  std::string ids;
  std::string apn;
  std::string login;
  std::string password;
  if (!AttributeText(attributes.p, u"ID", &ids) || !findNumNetInList(ids, provider->id)) return 1;
  if (!AttributeText(attributes.p, u"APN", &apn)) return 1;
  AttributeText(attributes.p, u"Login", &login);
  AttributeText(attributes.p, u"Password", &password);
  provider->Add(apn.c_str(), login.c_str(), password.c_str());
  return 1;
}

HRESULT _LoadXML_findAPN(LPCSTR inFileName, int id, sProvider* psProvider) {
  const HRESULT init = CoInitialize(nullptr);
  HRESULT hr = S_OK;
  int line = 0;
  Held<IXMLDOMDocument> doc;
  Held<IXMLDOMNode> head;
  if (psProvider == nullptr) {
    hr = E_INVALIDARG, line = 1;
  } else if ((hr = openXmlFile1(inFileName, &doc.p)) != S_OK) {
    line = 2;
  } else if ((hr = enumXmlChilds1(doc.p, findHeadElement1, &head.p)) < 0) {
    line = 3;
  } else if (head.p == nullptr) {
    hr = 2, line = 4;  // no "providers" element: no account
  } else {
    psProvider->id = id;
    hr = enumXmlChilds1(head.p, findAPN, psProvider);
    line = 5;
  }
  TraceOutcome("_LoadXML_findAPN", hr, line);
  if (init >= 0) CoUninitialize();
  return hr;
}
