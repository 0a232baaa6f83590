// Node, attribute-map and text access over libxml2's tree.
#include "platform/msxml/dom_node.h"

#include <cstring>
#include <string>

#include "platform/base/win_error.h"
#include "platform/text/utf.h"

namespace zel::msxml {
namespace {

bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

HRESULT Absent(void** out) {
  *out = nullptr;
  return S_FALSE;
}

class DomNode final : public com::RefCounted<DomNode, IXMLDOMNode>, private NodeCalls {
 public:
  DomNode(std::shared_ptr<ParsedTree> tree, xmlNodePtr node) : NodeCalls(std::move(tree), node) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return QueryNodeInterface(this, riid, object, false);
  }
  HRESULT get_nodeName(BSTR* name) override { return Name(name); }
  HRESULT get_nodeType(DOMNodeType* type) override { return Type(type); }
  HRESULT get_text(BSTR* text) override { return Text(text); }
  HRESULT get_firstChild(IXMLDOMNode** child) override { return FirstChild(child); }
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override { return NextSibling(sibling); }
  HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override { return Attributes(attributes); }
};

class AttributeMap final : public com::RefCounted<AttributeMap, IXMLDOMNamedNodeMap> {
 public:
  AttributeMap(std::shared_ptr<ParsedTree> tree, xmlNodePtr element) : m_tree(std::move(tree)), m_element(element) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (SameId(riid, IID_IUnknown) || SameId(riid, IID_IXMLDOMNamedNodeMap)) {
      AddRef();
      *object = static_cast<IXMLDOMNamedNodeMap*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT get_length(long* length) override {
    if (length == nullptr) return E_POINTER;
    long n = 0;
    for (xmlAttrPtr a = m_element->properties; a != nullptr; a = a->next) ++n;
    *length = n;
    return S_OK;
  }
  HRESULT get_item(long index, IXMLDOMNode** item) override {
    if (item == nullptr) return E_POINTER;
    xmlAttrPtr a = m_element->properties;
    for (long i = 0; a != nullptr && i < index; ++i) a = a->next;
    if (index < 0 || a == nullptr) return Absent(reinterpret_cast<void**>(item));
    *item = WrapNode(m_tree, reinterpret_cast<xmlNodePtr>(a));
    return *item ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) override {
    if (item == nullptr) return E_POINTER;
    if (name == nullptr) return E_INVALIDARG;
    const std::string wanted = text::Utf16ToUtf8(std::u16string_view(name, SysStringLen(name)));
    for (xmlAttrPtr a = m_element->properties; a != nullptr; a = a->next) {
      if (wanted == reinterpret_cast<const char*>(a->name)) {
        *item = WrapNode(m_tree, reinterpret_cast<xmlNodePtr>(a));
        return *item ? S_OK : E_OUTOFMEMORY;
      }
    }
    return Absent(reinterpret_cast<void**>(item));
  }

 private:
  std::shared_ptr<ParsedTree> m_tree;
  xmlNodePtr m_element;
};

BSTR AllocText(std::string_view utf8) {
  const std::u16string wide = text::Utf8ToUtf16(utf8);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace

BSTR AllocUtf8(const xmlChar* text) {
  return AllocText(text != nullptr ? reinterpret_cast<const char*>(text) : "");
}

IXMLDOMNode* WrapNode(const std::shared_ptr<ParsedTree>& tree, xmlNodePtr node) {
  if (node == nullptr) return nullptr;
  return new (std::nothrow) DomNode(tree, node);
}

HRESULT QueryNodeInterface(IUnknown* self, REFIID riid, void** object, bool isDocument) {
  if (object == nullptr) return E_POINTER;
  if (SameId(riid, IID_IUnknown) || SameId(riid, IID_IXMLDOMNode) ||
      (isDocument && SameId(riid, IID_IXMLDOMDocument))) {
    self->AddRef();
    *object = self;  // every node interface starts with the IUnknown of the one object
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT NodeCalls::Name(BSTR* name) const {
  if (name == nullptr) return E_POINTER;
  std::string text;
  switch (m_node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      if (m_node->ns != nullptr && m_node->ns->prefix != nullptr)
        text = std::string(reinterpret_cast<const char*>(m_node->ns->prefix)) + ":";
      text += reinterpret_cast<const char*>(m_node->name);
      break;
    case XML_PI_NODE: text = reinterpret_cast<const char*>(m_node->name); break;
    case XML_TEXT_NODE: text = "#text"; break;
    case XML_CDATA_SECTION_NODE: text = "#cdata-section"; break;
    case XML_COMMENT_NODE: text = "#comment"; break;
    case XML_DOCUMENT_NODE: text = "#document"; break;
    default: text = "#unknown"; break;
  }
  *name = AllocText(text);
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT NodeCalls::Type(DOMNodeType* type) const {
  if (type == nullptr) return E_POINTER;
  switch (m_node->type) {
    case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
    case XML_ATTRIBUTE_NODE: *type = NODE_ATTRIBUTE; break;
    case XML_TEXT_NODE: *type = NODE_TEXT; break;
    case XML_CDATA_SECTION_NODE: *type = NODE_CDATA_SECTION; break;
    case XML_PI_NODE: *type = NODE_PROCESSING_INSTRUCTION; break;
    case XML_COMMENT_NODE: *type = NODE_COMMENT; break;
    case XML_DOCUMENT_NODE: *type = NODE_DOCUMENT; break;
    default: *type = NODE_INVALID; break;
  }
  return S_OK;
}

HRESULT NodeCalls::Text(BSTR* text) const {
  if (text == nullptr) return E_POINTER;
  xmlChar* content = xmlNodeGetContent(m_node);
  *text = AllocUtf8(content);
  xmlFree(content);
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT NodeCalls::FirstChild(IXMLDOMNode** child) const {
  if (child == nullptr) return E_POINTER;
  // An attribute's children are its value's text; the DOM shows the value as the node's text.
  if (m_node->type == XML_ATTRIBUTE_NODE || m_node->children == nullptr) return Absent(reinterpret_cast<void**>(child));
  *child = WrapNode(m_tree, m_node->children);
  return *child ? S_OK : E_OUTOFMEMORY;
}

HRESULT NodeCalls::NextSibling(IXMLDOMNode** sibling) const {
  if (sibling == nullptr) return E_POINTER;
  if (m_node->type == XML_ATTRIBUTE_NODE || m_node->type == XML_DOCUMENT_NODE || m_node->next == nullptr)
    return Absent(reinterpret_cast<void**>(sibling));
  *sibling = WrapNode(m_tree, m_node->next);
  return *sibling ? S_OK : E_OUTOFMEMORY;
}

HRESULT NodeCalls::Attributes(IXMLDOMNamedNodeMap** attributes) const {
  if (attributes == nullptr) return E_POINTER;
  if (m_node->type != XML_ELEMENT_NODE) return Absent(reinterpret_cast<void**>(attributes));
  *attributes = new (std::nothrow) AttributeMap(m_tree, m_node);
  return *attributes ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zel::msxml
