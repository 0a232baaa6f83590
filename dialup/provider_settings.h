// The provider database reader: deciphers "providers.bin", loads it as an XML document and
// collects every "provider" entry of the "providers" table that lists a network number.
#pragma once

#include <string>

#include "dialup/provider.h"
#include "platform/msxml/msxml.h"

inline constexpr char kProvidersFile[] = "providers.bin";

class cProviderSettingsXML {
 public:
  // With a name (at most MAX_PATH - 1 characters) use it, else the installation folder with
  // "providers.bin". True when the file exists.
  bool Initialize(LPCSTR sczFilename = nullptr);
  // Fills psProvider (cleared first) with the accounts of nProviderID; true when it holds one.
  bool FindAPN(int nProviderID, sProvider* psProvider) const;
  const std::string& Path() const { return m_szPath; }

 private:
  std::string m_szPath;
};

// The steps of a lookup, each an HRESULT (S_FALSE and other positive codes: stopped early).
HRESULT _LoadXML_findAPN(LPCSTR inFileName, int id, sProvider* psProvider);
HRESULT openXmlFile1(LPCSTR xmlFileName, IXMLDOMDocument** pp_doc);

// Returns 0 to stop the walk, non-zero to go on.
using XmlChildCallback = int (*)(void* context, IXMLDOMNode* child);
// 0 when every child was visited, 1 when the callback stopped the walk, negative on failure.
HRESULT enumXmlChilds1(IXMLDOMNode* node, XmlChildCallback callback, void* context);
// context: IXMLDOMNode** receiving the first child named "providers" (any case).
int findHeadElement1(void* pp_head, IXMLDOMNode* child);
// context: sProvider*; adds the child's account when it is a "provider" listing its id.
int findAPN(void* psProvider, IXMLDOMNode* child);
