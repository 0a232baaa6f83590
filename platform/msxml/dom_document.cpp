// The DOM document object: loads a text with libxml2 (no network, no DTD, no entity
// expansion) and hands out node objects over the tree.
#include <mutex>
#include <string>

#include <libxml/parser.h>

#include "platform/base/win_error.h"
#include "platform/msxml/dom_node.h"
#include "platform/text/utf.h"

namespace zel::msxml {
namespace {

// Well-formedness only: nothing is fetched, no DTD is loaded, entities are not substituted,
// the text is Unicode whatever its declaration says, and libxml2 keeps its nesting limit.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

void InitialiseLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

class DomDocument final : public com::RefCounted<DomDocument, IXMLDOMDocument>, private NodeCalls {
 public:
  DomDocument() : NodeCalls(nullptr, nullptr) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return QueryNodeInterface(this, riid, object, true);
  }
  HRESULT get_nodeName(BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = SysAllocString(u"#document");
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT get_nodeType(DOMNodeType* type) override {
    if (type == nullptr) return E_POINTER;
    *type = NODE_DOCUMENT;
    return S_OK;
  }
  HRESULT get_text(BSTR* text) override {
    if (!m_node) {
      if (text == nullptr) return E_POINTER;
      *text = SysAllocString(u"");
      return *text ? S_OK : E_OUTOFMEMORY;
    }
    return Text(text);
  }
  HRESULT get_firstChild(IXMLDOMNode** child) override {
    if (child == nullptr) return E_POINTER;
    if (!m_node) {
      *child = nullptr;
      return S_FALSE;
    }
    return FirstChild(child);
  }
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
    if (sibling == nullptr) return E_POINTER;
    *sibling = nullptr;
    return S_FALSE;
  }
  HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override {
    if (attributes == nullptr) return E_POINTER;
    *attributes = nullptr;
    return S_FALSE;
  }
  HRESULT put_async(VARIANT_BOOL value) override {
    m_async = value;
    return S_OK;
  }
  HRESULT get_async(VARIANT_BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = m_async;
    return S_OK;
  }
  HRESULT put_resolveExternals(VARIANT_BOOL value) override {
    m_resolveExternals = value;
    return S_OK;
  }
  HRESULT put_validateOnParse(VARIANT_BOOL value) override {
    m_validateOnParse = value;
    return S_OK;
  }
  HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) override {
    if (ok != nullptr) *ok = VARIANT_FALSE;
    m_tree.reset();
    m_node = nullptr;
    if (text == nullptr) return S_FALSE;
    const std::string utf8 = text::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
    if (utf8.size() > static_cast<size_t>(INT32_MAX)) return S_FALSE;
    InitialiseLibxml();
    xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kParseOptions);
    if (doc == nullptr) return S_FALSE;
    auto tree = std::make_shared<ParsedTree>(doc);
    if (doc->intSubset != nullptr || doc->extSubset != nullptr || xmlDocGetRootElement(doc) == nullptr)
      return S_FALSE;
    m_tree = std::move(tree);
    m_node = reinterpret_cast<xmlNodePtr>(doc);
    if (ok != nullptr) *ok = VARIANT_TRUE;
    return S_OK;
  }

 private:
  VARIANT_BOOL m_async = VARIANT_TRUE;
  VARIANT_BOOL m_resolveExternals = VARIANT_FALSE;
  VARIANT_BOOL m_validateOnParse = VARIANT_TRUE;
};

}  // namespace

IUnknown* CreateDomDocument() { return new (std::nothrow) DomDocument(); }

}  // namespace zel::msxml
