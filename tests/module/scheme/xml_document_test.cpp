// The document wrapper over the platform's DOM: loading files and text,
// reading attributes and texts, and dropping the document for a new one.
#include <gtest/gtest.h>

#include "support/wtext.h"

#include <string>
#include <vector>

#include "scheme/xml_document.h"
#include "support/dom_select.h"
#include "support/scheme_files.h"

namespace {

using qtp::test::Wide;

// The tests write small files, load them through XmlDocument and look at the result by selecting
// nodes in its DOM document. Two pieces of state are followed throughout: `document`, which
// ResetDocument replaces or drops, and `loaded`, which records the last LoadFile and is left alone
// by LoadText and ResetDocument. A node that Select returns carries a reference, which the test
// releases.
class XmlDocumentTest : public qtp::test::SchemeFiles {
protected:
    WideString PathOf(const std::string& name, const std::string& text) {
        return WideString(Wide(WriteFile(name, text)).c_str());
    }
};

// The first node that path selects in the wrapper's document.
IXMLDOMNode* Select(XmlDocument& xml, const WCHAR* path) { return qtp::test::SelectFirst(xml.document, path); }

// The good file is loaded between two bad ones, so `loaded` is seen both to rise and to fall.
TEST_F(XmlDocumentTest, LoadFileFollowsTheLastOutcome) {
    XmlDocument xml;
    ASSERT_NE(xml.document, nullptr);
    EXPECT_EQ(xml.loaded, 0);
    const WideString missing(Wide(Dir() + "/missing.xml").c_str());
    const WideString malformed = PathOf("bad.xml", "<a><b></a>");
    const WideString good = PathOf("good.xml", "<a b=\"1\"/>");
    EXPECT_EQ(xml.LoadFile(missing), 0);
    EXPECT_EQ(xml.LoadFile(good), 1);
    EXPECT_EQ(xml.loaded, 1);
    // A failure takes back the earlier success; `loaded` does not mean that some load once worked.
    EXPECT_EQ(xml.LoadFile(malformed), 0);
    EXPECT_EQ(xml.loaded, 0);
    EXPECT_EQ(xml.LoadFile(WideString()), 0) << "the empty path";
}

TEST_F(XmlDocumentTest, EnsureLoadedLoadsOnlyUntilALoadSucceeds) {
    XmlDocument xml;
    const WideString missing(Wide(Dir() + "/missing.xml").c_str());
    const WideString first = PathOf("first.xml", "<first/>");
    const WideString second = PathOf("second.xml", "<second/>");
    // A failed load does not count, so the next call tries again.
    EXPECT_EQ(xml.EnsureLoaded(missing), 0);
    EXPECT_EQ(xml.EnsureLoaded(first), 1);
    EXPECT_EQ(xml.EnsureLoaded(second), 1);
    // The missing file answers 1 here but 0 above, which shows that the path is no longer looked
    // at.
    EXPECT_EQ(xml.EnsureLoaded(missing), 1);
    IXMLDOMNode* root = Select(xml, TEXT("first"));
    EXPECT_NE(root, nullptr) << "the first document stays";
    // EXPECT_NE lets the test run on after a failure, so the pointer may still be null.
    if (root) root->Release();
}

TEST_F(XmlDocumentTest, ReadAttributeTextAndReadNodeText) {
    XmlDocument xml;
    ASSERT_EQ(xml.LoadFile(PathOf("a.xml", "<a name=\"Blue &amp; Grey\" empty=\"\">  some text  </a>")), 1);
    IXMLDOMNode* a = Select(xml, TEXT("a"));
    ASSERT_NE(a, nullptr);

    const struct {
        const WCHAR* attribute;
        bool found;
        // For an attribute that is not found, this is the text put in beforehand, which must
        // survive.
        WText text;
    } cases[] = {
        {TEXT("name"), true, TEXT("Blue & Grey")},
        {TEXT("empty"), true, TEXT("")},
        {TEXT("missing"), false, TEXT("untouched")},
        {TEXT("NAME"), false, TEXT("untouched")}, // attribute names keep their case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        WideString text(TEXT("untouched"));
        // An empty attribute is found and gives empty text, which sets it apart from a missing
        // one.
        EXPECT_EQ(XmlDocument::ReadAttributeText(a, c.attribute, text), c.found);
        EXPECT_EQ(WText(text.GetBuffer()), c.text);
    }

    WideString text(TEXT("untouched"));
    EXPECT_TRUE(XmlDocument::ReadNodeText(a, text));
    // The blanks on both sides in the file do not come through.
    EXPECT_EQ(WText(text.GetBuffer()), TEXT("some text"));
    a->Release();
}

TEST_F(XmlDocumentTest, LoadTextRewritesTheCallersText) {
    XmlDocument xml;
    // The text is wide, so a declaration of utf-8 does not fit it; LoadText changes it to utf-16
    // in the caller's own string.
    WideString text(TEXT("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>&lt;b&gt;</a>"));
    // With 0 the references stay as written, so "&lt;b&gt;" is character data that reads back as
    // "<b>" and not as an element.
    EXPECT_EQ(xml.LoadText(text, 0), 1);
    EXPECT_EQ(WText(text.GetBuffer()), TEXT("<?xml version=\"1.0\" encoding=\"utf-16\"?><a>&lt;b&gt;</a>"));
    EXPECT_EQ(xml.loaded, 0) << "only LoadFile changes loaded";
    IXMLDOMNode* a = Select(xml, TEXT("a"));
    ASSERT_NE(a, nullptr);
    WideString inner;
    EXPECT_TRUE(XmlDocument::ReadNodeText(a, inner));
    EXPECT_EQ(WText(inner.GetBuffer()), TEXT("<b>"));
    a->Release();

    // Decoded first, the references become markup.
    WideString decoded(TEXT("<a>&lt;b/&gt;</a>"));
    // With 1 the references are decoded before parsing: "&lt;b/&gt;" turns into an element, which
    // the path a/b then finds.
    EXPECT_EQ(xml.LoadText(decoded, 1), 1);
    EXPECT_EQ(WText(decoded.GetBuffer()), TEXT("<a><b/></a>"));
    IXMLDOMNode* b = Select(xml, TEXT("a/b"));
    EXPECT_NE(b, nullptr);
    if (b) b->Release();

    WideString broken(TEXT("<a>&lt;</a>"));
    EXPECT_EQ(xml.LoadText(broken, 1), 0) << "a decoded \"<\" breaks the markup";
}

// At namespace scope because the window procedure is a plain function; the test sets it to 0
// before each count.
int dispatched = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Other messages, such as those sent while the window is created, are left out of the count.
    if (message == WM_USER) ++dispatched;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(XmlDocumentTest, ResetDocumentDispatchesWaitingMessages) {
    WNDCLASSW counting{};
    counting.lpfnWndProc = CountingProc;
    counting.lpszClassName = TEXT("ResetDocumentCounting");
    ASSERT_NE(RegisterClassW(&counting), 0);
    // The window belongs to the test's thread, so messages posted to it wait in the queue that
    // ResetDocument empties.
    HWND window = CreateWindowExW(0, TEXT("ResetDocumentCounting"), TEXT(""), 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
    ASSERT_NE(window, nullptr);

    XmlDocument xml;
    ASSERT_EQ(xml.LoadFile(PathOf("a.xml", "<a/>")), 1);
    dispatched = 0;
    PostMessageW(window, WM_USER, 0, 0);
    PostMessageW(window, WM_USER, 1, 0);
    xml.ResetDocument(1);
    EXPECT_EQ(dispatched, 2);
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, NULL, 0, 0, PM_NOREMOVE)) << "the queue is empty";
    EXPECT_NE(xml.document, nullptr);
    // After a reset `loaded` can be 1 while the document is empty, so it says nothing about the
    // content.
    EXPECT_EQ(xml.loaded, 1) << "loaded does not change";
    IXMLDOMNode* a = Select(xml, TEXT("a"));
    EXPECT_EQ(a, nullptr) << "the new document is empty";
    if (a) a->Release();

    // With 0 the document is dropped and no new one is made, so the loads that follow fail.
    xml.ResetDocument(0);
    EXPECT_EQ(xml.document, nullptr);
    EXPECT_EQ(xml.loaded, 1);
    EXPECT_EQ(xml.LoadFile(PathOf("b.xml", "<b/>")), 0);
    WideString text(TEXT("<b/>"));
    EXPECT_EQ(xml.LoadText(text, 0), 0);
    EXPECT_EQ(WText(text.GetBuffer()), TEXT("<b/>")) << "left alone without a document";

    // Without a document there is nothing to drop and nothing is dispatched.
    PostMessageW(window, WM_USER, 2, 0);
    dispatched = 0;
    xml.ResetDocument(0);
    EXPECT_EQ(dispatched, 0);
    DestroyWindow(window);
    // Clears the thread's queue without dispatching, so that nothing posted here reaches a later
    // test.
    while (PeekMessageW(&left, NULL, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
