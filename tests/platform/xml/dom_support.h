// What the DOM tests share: owning COM and BSTR holders, a document made as
// the module makes one, a few readers, scratch files, and a fixture that
// shows every DOM object given back.
#pragma once

#include "contract/ce_compat.h" // the DOM class by the module's own name
#ifndef _WIN32
#include <ceplatform/com.h>
#endif

#include "support/temp_dir.h"
#include "support/wide_text.h"
#include "support/wtext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace dom_test {

// Owns one reference.
template <class T>
class Com {
public:
    Com() = default;
    explicit Com(T* adopted) : p_(adopted) {}
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Com& operator=(Com&& other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Com() { Reset(); }

    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    // For an output argument: drops what is held first.
    T** Out() {
        Reset();
        return &p_;
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::string& utf8) {
        WText wide = qtp::test::Wide(utf8);
        b_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(b_); }

    BSTR Get() const { return b_; }
    BSTR* Out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    bool IsNull() const { return b_ == nullptr; }
    std::string Text() const { return qtp::test::Narrow(WText(b_ ? b_ : TEXT(""), SysStringLen(b_))); }

private:
    BSTR b_ = nullptr;
};

// As the module makes one: created as IUnknown with CLSCTX_ALL, run, then
// asked for IXMLDOMDocument.
inline Com<IXMLDOMDocument> NewDocument() {
    Com<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(unknown.Out())),
              S_OK);
    Com<IXMLDOMDocument> document;
    if (!unknown) return document;
    EXPECT_EQ(OleRun(unknown.Get()), S_OK);
    EXPECT_EQ(unknown->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document.Out())), S_OK);
    return document;
}

inline HRESULT LoadText(IXMLDOMDocument* document, const std::string& text, VARIANT_BOOL* loaded = nullptr) {
    Bstr xml(text);
    VARIANT_BOOL flag = 0x55;
    HRESULT hr = document->loadXML(xml.Get(), &flag);
    if (loaded) *loaded = flag;
    return hr;
}

inline HRESULT LoadFile(IXMLDOMDocument* document, const std::string& path, VARIANT_BOOL* loaded = nullptr) {
    VARIANT source;
    VariantInit(&source);
    WText wide = qtp::test::Wide(path);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    VARIANT_BOOL flag = 0x55;
    HRESULT hr = document->load(source, &flag);
    VariantClear(&source);
    if (loaded) *loaded = flag;
    return hr;
}

inline Com<IXMLDOMNode> Select(IXMLDOMNode* context, const std::string& query) {
    Com<IXMLDOMNode> node;
    context->selectSingleNode(Bstr(query).Get(), node.Out());
    return node;
}

inline std::string TextOf(IXMLDOMNode* node) {
    Bstr text;
    EXPECT_EQ(node->get_text(text.Out()), S_OK);
    return text.Text();
}

inline std::string NameOf(IXMLDOMNode* node) {
    Bstr name;
    EXPECT_EQ(node->get_nodeName(name.Out()), S_OK);
    return name.Text();
}

// A fresh folder for the files of one test program, removed at its end.
class ScratchFolder {
public:
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string file = folder_.path() + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    const std::string& Path() const { return folder_.path(); }

private:
    qtp::test::TempDir folder_;
};

// Every DOM object made during a test is given back by its end, where the
// platform counts them (the stand-in does). COM is initialised on the test's
// thread, as the host has it.
class DomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
#ifndef _WIN32
        liveAtStart_ = CeComObjectCount();
#endif
    }
    void TearDown() override {
#ifndef _WIN32
        EXPECT_EQ(CeComObjectCount(), liveAtStart_) << "DOM objects left alive";
#endif
        CoUninitialize();
    }

private:
    UINT liveAtStart_ = 0;
};

// A home-screen layout, loaded, with its row selected.
inline const char kLayout[] =
    "<home>\n"
    "  <background><format fgcolor=\"COLOR_BGTEXT\" bgcolor=\"COLOR_BG\"/></background>\n"
    "  <row font-face=\"Tahoma\" font-size=\"-12\" Fgcolor=\"upper\" fgcolor=\"COLOR_TEXT\">\n"
    "    <format fgcolor=\"COLOR_SELTEXT\"/>\n"
    "    <!-- a comment -->\n"
    "    <label>  a &amp; b &#65; </label>\n"
    "  </row>\n"
    "</home>\n";

class Layout : public DomTest {
protected:
    void SetUp() override {
        DomTest::SetUp();
        document = NewDocument();
        ASSERT_TRUE(document);
        ASSERT_EQ(LoadText(document.Get(), kLayout), S_OK);
        row = Select(document.Get(), "home/row");
        ASSERT_TRUE(row);
    }
    void TearDown() override {
        row.Reset();
        document.Reset();
        DomTest::TearDown();
    }

    Com<IXMLDOMDocument> document;
    Com<IXMLDOMNode> row;
};

} // namespace dom_test
