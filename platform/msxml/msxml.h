// The XML DOM document class, as far as the system uses it: load a text, walk child nodes
// and siblings, read names, node types, texts and attributes. Documents with a document type
// declaration are refused, so no DTD is read and no entity (internal or external) is expanded;
// nothing is fetched.
#pragma once

#include "platform/com/com_objects.h"
#include "platform/oleaut/bstr.h"

using VARIANT_BOOL = short;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr CLSID CLSID_DOMDocument = {
    0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMDocument = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr IID IID_IXMLDOMNamedNodeMap = {
    0x2933BF83, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

struct IXMLDOMNamedNodeMap;

// Getters of a node that has none (no child, no sibling, no attributes) answer S_FALSE with
// the out pointer null. Names are as written ("#text", "#comment", "#document" for those).
struct IXMLDOMNode : IUnknown {
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_text(BSTR* text) = 0;  // the node's text and that of its descendants
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;  // elements only

 protected:
  ~IXMLDOMNode() = default;
};

// An element's attributes, in document order; getNamedItem compares names exactly.
struct IXMLDOMNamedNodeMap : IUnknown {
  virtual HRESULT get_length(long* length) = 0;
  virtual HRESULT get_item(long index, IXMLDOMNode** item) = 0;  // S_FALSE past the end
  virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) = 0;

 protected:
  ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
  // Loading is always synchronous, externals are never resolved and nothing is validated:
  // the switches are kept and read back, and change nothing.
  virtual HRESULT put_async(VARIANT_BOOL value) = 0;
  virtual HRESULT get_async(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_resolveExternals(VARIANT_BOOL value) = 0;
  virtual HRESULT put_validateOnParse(VARIANT_BOOL value) = 0;
  // Replaces the document. A text that is not well-formed, is nested deeper than
  // kMaxDomDepth, or declares a document type answers S_FALSE with *ok VARIANT_FALSE and
  // leaves an empty document.
  virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) = 0;

 protected:
  ~IXMLDOMDocument() = default;
};

namespace zel::msxml {

inline constexpr int kMaxDomDepth = 256;  // element nesting a document may have
inline constexpr DWORD kDomDocumentContexts = CLSCTX_INPROC_SERVER;
// The class factory of CLSID_DOMDocument, in the system's class table from the start.
IUnknown* CreateDomDocument();

}  // namespace zel::msxml
