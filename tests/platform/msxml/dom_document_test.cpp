// The DOM document: walking a loaded text, attributes in order, and what it refuses (bad
// XML, document types and their entities, deep nesting) without fetching anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/win_error.h"
#include "platform/msxml/msxml.h"
#include "platform/text/utf.h"

namespace {

// Feeds XML texts to a DOM document and walks the resulting nodes through COM calls, comparing
// names and values as UTF-8. The fixture creates the document once COM is initialised and must
// release it before CoUninitialize. Texts enter through Load; ChildNames and the tests then step
// from node to node, releasing by hand the interface pointers they were given. Utf8 frees the BSTR
// it converts, so a string may be passed to it only once and not read afterwards.
std::string Utf8(BSTR text) {
  std::string s = zel::text::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
  SysFreeString(text);
  return s;
}

class DomDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Success codes are not negative, so an apartment that was already initialised passes too.
    ASSERT_GE(CoInitialize(nullptr), 0);
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                               reinterpret_cast<void**>(&m_doc)),
              S_OK);
  }
  void TearDown() override {
    m_doc->Release();
    CoUninitialize();
  }
  bool Load(const std::u16string& text) {
    BSTR b = SysAllocString(text.c_str());
    // Starts as true so that a refused load has to write false itself; a flag left untouched would
    // disagree with the HRESULT and fail the check below.
    VARIANT_BOOL ok = VARIANT_TRUE;
    const HRESULT hr = m_doc->loadXML(b, &ok);
    SysFreeString(b);
    EXPECT_EQ(hr == S_OK, ok == VARIANT_TRUE);
    return ok == VARIANT_TRUE;
  }
  // The names of the node's children, joined by blanks.
  static std::string ChildNames(IXMLDOMNode* node) {
    std::string names;
    IXMLDOMNode* child = nullptr;
    node->get_firstChild(&child);
    while (child != nullptr) {
      BSTR name = nullptr;
      child->get_nodeName(&name);
      // The blank goes in front of each name but the first: "#comment", then "#comment Providers".
      names += (names.empty() ? "" : " ") + Utf8(name);
      // The sibling is fetched before the release, as the child may be gone once its reference is
      // dropped. A null sibling ends the loop.
      IXMLDOMNode* next = nullptr;
      child->get_nextSibling(&next);
      child->Release();
      child = next;
    }
    return names;
  }
  IXMLDOMDocument* m_doc = nullptr;
};

TEST_F(DomDocumentTest, WalksChildrenSiblingsAndAttributesInDocumentOrder) {
  ASSERT_TRUE(Load(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><!-- c --><Providers>"
                   u"<provider ID=\"1, 2\" APN=\"\u00e9t\u00e9\"/><operator/>text</Providers>"));
  // The XML declaration does not count as a child; the comment and the root element do.
  EXPECT_EQ(ChildNames(m_doc), "#comment Providers");
  IXMLDOMNode* top = nullptr;
  m_doc->get_firstChild(&top);
  IXMLDOMNode* head = nullptr;
  top->get_nextSibling(&head);
  top->Release();
  EXPECT_EQ(ChildNames(head), "provider operator #text");
  IXMLDOMNode* provider = nullptr;
  head->get_firstChild(&provider);
  IXMLDOMNamedNodeMap* attributes = nullptr;
  ASSERT_EQ(provider->get_attributes(&attributes), S_OK);
  long length = 0;
  attributes->get_length(&length);
  ASSERT_EQ(length, 2);
  IXMLDOMNode* apn = nullptr;
  // Items count from 0 in the order written: 0 is ID, 1 is APN, and 2 is already past the end.
  ASSERT_EQ(attributes->get_item(1, &apn), S_OK);
  DOMNodeType type = NODE_INVALID;
  apn->get_nodeType(&type);
  EXPECT_EQ(type, NODE_ATTRIBUTE);
  BSTR name = nullptr;
  BSTR value = nullptr;
  apn->get_nodeName(&name);
  apn->get_text(&value);
  EXPECT_EQ(Utf8(name), "APN");
  EXPECT_EQ(Utf8(value), "\u00e9t\u00e9");  // the declared encoding does not apply to a loaded text
  // A pointer that is not null beforehand shows that the call itself writes null when it finds
  // nothing.
  IXMLDOMNode* none = reinterpret_cast<IXMLDOMNode*>(0x1);
  EXPECT_EQ(attributes->get_item(2, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  BSTR wanted = SysAllocString(u"apn");
  none = reinterpret_cast<IXMLDOMNode*>(0x1);
  EXPECT_EQ(attributes->getNamedItem(wanted, &none), S_FALSE);  // exact names only
  EXPECT_EQ(none, nullptr);
  SysFreeString(wanted);
  apn->Release();
  attributes->Release();
  head->Release();
  // The node outlives the document's next load: it keeps its own tree.
  ASSERT_TRUE(Load(u"<other/>"));
  BSTR providerName = nullptr;
  provider->get_nodeName(&providerName);
  EXPECT_EQ(Utf8(providerName), "provider");
  provider->Release();
}

TEST_F(DomDocumentTest, RefusedTextsLeaveAnEmptyDocument) {
  const std::u16string cases[] = {
      u"",
      u"<a><b></a>",
      u"not xml",
      u"<?xml version=\"1.0\"?>",
      u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
      u"<a b=\"1\" b=\"2\"/>",
  };
  for (const std::u16string& text : cases) {
    // A good document goes in first, so finding no child afterwards proves that the refused load
    // dropped the former tree.
    ASSERT_TRUE(Load(u"<ok/>"));
    EXPECT_FALSE(Load(text)) << zel::text::Utf16ToUtf8(text);
    IXMLDOMNode* child = reinterpret_cast<IXMLDOMNode*>(0x1);
    EXPECT_EQ(m_doc->get_firstChild(&child), S_FALSE);
    EXPECT_EQ(child, nullptr);
  }
}

TEST_F(DomDocumentTest, NestingBeyondTheLimitIsRefused) {
  std::u16string deep;
  // The tags balance, so depth is the one reason left to refuse this text; 100 balanced levels
  // must still load.
  for (int i = 0; i < zel::msxml::kMaxDomDepth + 10; ++i) deep += u"<a>";
  for (int i = 0; i < zel::msxml::kMaxDomDepth + 10; ++i) deep += u"</a>";
  EXPECT_FALSE(Load(deep));
  std::u16string fine;
  for (int i = 0; i < 100; ++i) fine += u"<a>";
  for (int i = 0; i < 100; ++i) fine += u"</a>";
  EXPECT_TRUE(Load(fine));
}

TEST_F(DomDocumentTest, ExternalEntityIsNeverFetched) {
  const auto secret = std::filesystem::temp_directory_path() / "zel_msxml_secret.txt";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // parser could open the file.
  std::ofstream(secret) << "SECRET";
  const std::string uri = "file://" + secret.string();
  const std::u16string text = zel::text::Utf8ToUtf16(
      "<!DOCTYPE p [<!ENTITY x SYSTEM \"" + uri + "\">]><p a=\"1\">&x;</p>");
  EXPECT_FALSE(Load(text));
  BSTR all = nullptr;
  m_doc->get_text(&all);
  // The refusal alone would not show whether the file had been read, so the text is searched as
  // well. A null string would count as empty here.
  EXPECT_EQ(Utf8(all).find("SECRET"), std::string::npos);
  std::filesystem::remove(secret);
}

}  // namespace
