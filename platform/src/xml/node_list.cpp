// A list of nodes: the children of a node, or the matches of a selection, as
// they were when the list was made.
#include "xml/dom.h"

#include <iterator>
#include <mutex>
#include <new>

namespace ce::xml {

namespace {

class NodeList final : public DomObject<IXMLDOMNodeList> {
public:
    NodeList(TreeRef tree, std::vector<xmlNodePtr> nodes) : tree_(std::move(tree)), nodes_(std::move(nodes)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        static const InterfaceEntry kInterfaces[] = {
            {&IID_IUnknown, NODE_INVALID},
            {&IID_IDispatch, NODE_INVALID},
            {&IID_IXMLDOMNodeList, NODE_INVALID},
        };
        return AnswerFromTable(kInterfaces, std::size(kInterfaces), NODE_INVALID, riid, ppv);
    }

    // An index outside the list answers S_FALSE with null.
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** item) override {
        if (!item) return E_INVALIDARG;
        bool inside = index >= 0 && static_cast<std::size_t>(index) < nodes_.size();
        return NewNode(tree_, inside ? nodes_[index] : nullptr, item);
    }

    STDMETHODIMP get_length(LONG* length) override {
        if (!length) return E_INVALIDARG;
        *length = static_cast<LONG>(nodes_.size());
        return S_OK;
    }

    // The node after the last one handed out; S_FALSE with null past the end.
    STDMETHODIMP nextNode(IXMLDOMNode** next) override {
        if (!next) return E_INVALIDARG;
        std::lock_guard<std::mutex> hold(lock_);
        HRESULT hr = NewNode(tree_, cursor_ < nodes_.size() ? nodes_[cursor_] : nullptr, next);
        if (hr == S_OK) ++cursor_;
        return hr;
    }

    STDMETHODIMP reset() override {
        std::lock_guard<std::mutex> hold(lock_);
        cursor_ = 0;
        return S_OK;
    }

    STDMETHODIMP get__newEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    const TreeRef tree_;
    const std::vector<xmlNodePtr> nodes_;
    std::mutex lock_;
    std::size_t cursor_ = 0; // guarded by lock_
};

} // namespace

HRESULT NewNodeList(const TreeRef& tree, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** out) {
    *out = new (std::nothrow) NodeList(tree, std::move(nodes));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace ce::xml
