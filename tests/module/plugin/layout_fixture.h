// Rows configured from layout text: the layout parsed by the platform's
// DOM, the current scheme written as a file and named in the registry, and
// the attribute names read from this program's own string table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/player_row_plugin.h"
#include "scheme/xml_document.h"
#include "server/module_state.h"
#include "support/dom_select.h"
#include "support/scheme_files.h"

namespace qtp::test {

// A parsed layout, its document element `home` standing for the host's
// layout node and `home/row` for the row's node.
class LayoutNodes {
public:
    explicit LayoutNodes(const std::string& text) {
        WideString wide(Wide(text).c_str());
        EXPECT_EQ(xml_.LoadText(wide, 0), 1) << text;
        layout = SelectFirst(xml_.document, u"home");
        row = SelectFirst(xml_.document, u"home/row");
    }
    ~LayoutNodes() {
        if (row) row->Release();
        if (layout) layout->Release();
    }
    LayoutNodes(const LayoutNodes&) = delete;
    LayoutNodes& operator=(const LayoutNodes&) = delete;

    IXMLDOMNode* layout = nullptr;
    IXMLDOMNode* row = nullptr;

private:
    XmlDocument xml_;
};

// A layout with one row: `row` holds the row element's attributes and
// content, `rest` whatever else the layout holds (a background).
inline std::string LayoutText(const std::string& row, const std::string& rest = "") {
    return "<home>" + rest + "<row " + row + "</row></home>";
}

inline void FillName(WCHAR* field, const char16_t* text) {
    std::memcpy(field, text, (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
}

inline std::u16string Text(const WCHAR* field) { return std::u16string(field); }

class LayoutTest : public SchemeFiles {
protected:
    void SetUp() override {
        SchemeFiles::SetUp();
        savedInstance_ = moduleInstance;
        moduleInstance = GetModuleHandleW(nullptr);
    }
    void TearDown() override {
        if (row_) row_->Release();
        moduleInstance = savedInstance_;
        SchemeFiles::TearDown();
    }

    // A fresh row, released when the test ends.
    PlayerRowPlugin& Row() {
        if (row_) row_->Release();
        row_ = new PlayerRowPlugin;
        return *row_;
    }

    // InitFromLayout on the nodes of the layout text.
    void Init(PlayerRowPlugin& row, const std::string& layoutText, HROW handle = 0x51) {
        LayoutNodes nodes(layoutText);
        ASSERT_NE(nodes.row, nullptr);
        EXPECT_EQ(row.InitFromLayout(handle, nodes.layout, nodes.row), S_OK);
    }

private:
    PlayerRowPlugin* row_ = nullptr;
    HINSTANCE savedInstance_ = NULL;
};

} // namespace qtp::test
