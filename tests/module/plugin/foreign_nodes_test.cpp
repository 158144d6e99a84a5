// Layout nodes of another DOM implementation: the row reads them through
// the interface methods that a host's DOM offers, and nothing else. The
// nodes here wrap the platform's, pass on only the node's attribute map and
// selection, the map's named item and the attribute's value, and answer
// every other method with E_NOTIMPL, noting that it was called.
#include "layout_fixture.h"

#include <string>
#include <vector>

namespace {

using qtp::test::LayoutNodes;
using qtp::test::LayoutText;
using qtp::test::Text;

// Hands a row wrapped layout nodes and checks both what it read and which methods it used. What a
// forwarded call finds is wrapped in turn, so the row stays among wrappers on its way from a node
// to its attribute map and on to an attribute. A refused method leaves its name in this shared
// list, which the test clears before the call and expects to find empty after it. A wrapper holds
// one reference on its platform object and counts its own references apart from that object's, so
// the Release results show whether the row gave back the two nodes.
std::vector<std::string> unexpected;

// The parameters are given as types without names, since the body uses none of them. Output
// pointers are left unwritten, and #name puts the method's name in the list as text.
#define FOREIGN_NOT_IMPLEMENTED(name, ...)    \
    STDMETHODIMP name(__VA_ARGS__) override { \
        unexpected.push_back(#name);          \
        return E_NOTIMPL;                     \
    }

// IUnknown and IDispatch of a wrapper around a platform object of type T.
template <class Interface, class T>
class Foreign : public Interface {
public:
    // The wrapper takes a reference of its own and leaves the caller's alone, so whoever passes
    // inner must still release theirs.
    explicit Foreign(T* inner) : inner_(inner) { inner_->AddRef(); }
    virtual ~Foreign() { inner_->Release(); }

    // One pointer serves the three interfaces because Interface derives from IDispatch and that
    // from IUnknown in a single line. Another interface is refused without an entry in the list,
    // so asking for one does not by itself fail the test.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, OwnIid())) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    FOREIGN_NOT_IMPLEMENTED(GetTypeInfoCount, UINT*)
    FOREIGN_NOT_IMPLEMENTED(GetTypeInfo, UINT, LCID, ITypeInfo**)
    FOREIGN_NOT_IMPLEMENTED(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
    FOREIGN_NOT_IMPLEMENTED(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)

protected:
    // Names the one interface that differs between the node and the map, so that QueryInterface
    // can be written once here.
    virtual REFIID OwnIid() const = 0;
    T* inner_;

private:
    // Starts at one for the creator, so a wrapper made with new is handed out without an AddRef.
    ULONG refs_ = 1;
};

class ForeignNode : public Foreign<IXMLDOMNode, IXMLDOMNode> {
public:
    using Foreign::Foreign;
    // Wraps what the inner call gave, on every path.
    static HRESULT Wrap(HRESULT result, IXMLDOMNode* inner, IXMLDOMNode** out) {
        *out = inner ? new ForeignNode(inner) : nullptr;
        // The new wrapper took its own reference, so the one the inner call gave is dropped here
        // and would leak otherwise. When nothing was found, the caller gets a null pointer
        // together with the inner result, such as S_FALSE.
        if (inner) inner->Release();
        return result;
    }

    // Defined below ForeignMap, since its body creates one and needs the complete class, while
    // ForeignMap itself needs ForeignNode::Wrap.
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** match) override {
        IXMLDOMNode* found = nullptr;
        HRESULT result = inner_->selectSingleNode(query, &found);
        return Wrap(result, found, match);
    }
    // The value goes straight into the caller's VARIANT, with no wrapper put around it.
    STDMETHODIMP get_nodeValue(VARIANT* value) override { return inner_->get_nodeValue(value); }

    FOREIGN_NOT_IMPLEMENTED(get_nodeName, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(put_nodeValue, VARIANT)
    FOREIGN_NOT_IMPLEMENTED(get_nodeType, DOMNodeType*)
    FOREIGN_NOT_IMPLEMENTED(get_parentNode, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_childNodes, IXMLDOMNodeList**)
    FOREIGN_NOT_IMPLEMENTED(get_firstChild, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_lastChild, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_previousSibling, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_nextSibling, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(insertBefore, IXMLDOMNode*, VARIANT, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(replaceChild, IXMLDOMNode*, IXMLDOMNode*, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(removeChild, IXMLDOMNode*, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(appendChild, IXMLDOMNode*, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(hasChildNodes, VARIANT_BOOL*)
    FOREIGN_NOT_IMPLEMENTED(get_ownerDocument, IXMLDOMDocument**)
    FOREIGN_NOT_IMPLEMENTED(cloneNode, VARIANT_BOOL, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_nodeTypeString, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(get_text, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(put_text, BSTR)
    FOREIGN_NOT_IMPLEMENTED(get_specified, VARIANT_BOOL*)
    FOREIGN_NOT_IMPLEMENTED(get_definition, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_nodeTypedValue, VARIANT*)
    FOREIGN_NOT_IMPLEMENTED(put_nodeTypedValue, VARIANT)
    FOREIGN_NOT_IMPLEMENTED(get_dataType, VARIANT*)
    FOREIGN_NOT_IMPLEMENTED(put_dataType, BSTR)
    FOREIGN_NOT_IMPLEMENTED(get_xml, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(transformNode, IXMLDOMNode*, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(selectNodes, BSTR, IXMLDOMNodeList**)
    FOREIGN_NOT_IMPLEMENTED(get_parsed, VARIANT_BOOL*)
    FOREIGN_NOT_IMPLEMENTED(get_namespaceURI, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(get_prefix, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(get_baseName, BSTR*)
    FOREIGN_NOT_IMPLEMENTED(transformNodeToObject, IXMLDOMNode*, VARIANT)

protected:
    REFIID OwnIid() const override { return IID_IXMLDOMNode; }
};

class ForeignMap : public Foreign<IXMLDOMNamedNodeMap, IXMLDOMNamedNodeMap> {
public:
    using Foreign::Foreign;
    // An attribute comes back as a ForeignNode too, so reading its value is also confined to the
    // forwarded methods.
    STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** item) override {
        IXMLDOMNode* found = nullptr;
        HRESULT result = inner_->getNamedItem(name, &found);
        return ForeignNode::Wrap(result, found, item);
    }
    FOREIGN_NOT_IMPLEMENTED(setNamedItem, IXMLDOMNode*, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(removeNamedItem, BSTR, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_item, LONG, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(get_length, LONG*)
    FOREIGN_NOT_IMPLEMENTED(getQualifiedItem, BSTR, BSTR, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(removeQualifiedItem, BSTR, BSTR, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(nextNode, IXMLDOMNode**)
    FOREIGN_NOT_IMPLEMENTED(reset)
    FOREIGN_NOT_IMPLEMENTED(get__newEnum, IUnknown**)

protected:
    REFIID OwnIid() const override { return IID_IXMLDOMNamedNodeMap; }
};

STDMETHODIMP ForeignNode::get_attributes(IXMLDOMNamedNodeMap** attributes) {
    IXMLDOMNamedNodeMap* map = nullptr;
    HRESULT result = inner_->get_attributes(&map);
    *attributes = map ? new ForeignMap(map) : nullptr;
    // Same exchange as in Wrap: ForeignMap holds its own reference, and the one from the inner
    // call is given back.
    if (map) map->Release();
    return result;
}

class ForeignLayout : public qtp::test::LayoutTest {};

TEST_F(ForeignLayout, TheRowReadsOnlyThroughTheHostsInterfaces) {
    UseColorScheme({{"COLOR_HOMETEXT", "#1C2430"}, {"COLOR_HOMEHIGHLIGHT", "#1F5FBF"}, {"Selected", "#FFFFFF"}});
    LayoutNodes nodes(
        LayoutText("font-face=\"Liberation Sans\" font-weight=\"bold\" padding-left=\"4\" "
                   "fgcolor=\"COLOR_HOMETEXT\"><format fgcolor=\"Selected\"/>",
                   "<background><format fgcolor=\"COLOR_HOMETEXT\"/></background>"));
    ASSERT_NE(nodes.row, nullptr);
    // The wrappers add references to the platform nodes, and the fixture's nodes object still
    // releases its own at the end of the test.
    IXMLDOMNode* layout = new ForeignNode(nodes.layout);
    IXMLDOMNode* rowNode = new ForeignNode(nodes.row);
    // The list is global, so names left from earlier calls are dropped before the call under test.
    unexpected.clear();

    PlayerRowPlugin& row = Row();
    EXPECT_EQ(row.InitFromLayout(7, layout, rowNode), S_OK);
    EXPECT_EQ(layout->Release(), 0u) << "every foreign reference is given back";
    EXPECT_EQ(rowNode->Release(), 0u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(unexpected.empty()) << "called: " << unexpected.front();

    const RowSettings& s = row.Settings;
    EXPECT_EQ(Text(s.LogFont.lfFaceName), u"Liberation Sans");
    // The word bold in the layout becomes the number 700.
    EXPECT_EQ(s.LogFont.lfWeight, 700);
    EXPECT_EQ(s.PaddingLeft, 4);
    EXPECT_EQ(s.NormalTextColor, RGB(0x1C, 0x24, 0x30));
    EXPECT_EQ(s.SelectedTextColor, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Text(s.BackgroundTextColorName), u"COLOR_HOMETEXT");
    // No node in this layout has a bgcolor, so the highlight is the scheme's COLOR_HOMEHIGHLIGHT.
    EXPECT_EQ(s.HighlightColor, RGB(0x1F, 0x5F, 0xBF));
}

} // namespace
