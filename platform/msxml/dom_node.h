// Internal to platform/msxml: node objects over a libxml2 tree. Every node object keeps the
// tree it belongs to alive, so nodes may outlive the document object that made them.
#pragma once

#include <memory>

#include <libxml/tree.h>

#include "platform/com/ref_counted.h"
#include "platform/msxml/msxml.h"

namespace zel::msxml {

struct ParsedTree {
  explicit ParsedTree(xmlDocPtr d) : doc(d) {}
  ~ParsedTree() { xmlFreeDoc(doc); }
  ParsedTree(const ParsedTree&) = delete;
  ParsedTree& operator=(const ParsedTree&) = delete;
  xmlDocPtr doc;
};

// The node calls, shared by element, attribute, text and document objects.
class NodeCalls {
 public:
  HRESULT Name(BSTR* name) const;
  HRESULT Type(DOMNodeType* type) const;
  HRESULT Text(BSTR* text) const;
  HRESULT FirstChild(IXMLDOMNode** child) const;
  HRESULT NextSibling(IXMLDOMNode** sibling) const;
  HRESULT Attributes(IXMLDOMNamedNodeMap** attributes) const;

 protected:
  NodeCalls(std::shared_ptr<ParsedTree> tree, xmlNodePtr node) : m_tree(std::move(tree)), m_node(node) {}
  std::shared_ptr<ParsedTree> m_tree;  // null: an empty document
  xmlNodePtr m_node;                   // an attribute is an xmlAttr seen through its common head
};

// A new node object for node (one reference), or null for none.
IXMLDOMNode* WrapNode(const std::shared_ptr<ParsedTree>& tree, xmlNodePtr node);
HRESULT QueryNodeInterface(IUnknown* self, REFIID riid, void** object, bool isDocument);
BSTR AllocUtf8(const xmlChar* text);

}  // namespace zel::msxml
