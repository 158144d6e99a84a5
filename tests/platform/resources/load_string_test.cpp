// LoadStringW: the recorded answers of vectors/resources.json replayed on
// the same strings compiled into this program, and the module's own string
// table read through a loaded module.
#include "resources/resource.h"
#include "support/on_wine.h"
#include "support/wtext.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

constexpr WCHAR kSentinelUnit = 0xAAAA;
constexpr DWORD kSentinelError = 0xDEADBEEF;

const json& Recording() {
    static const json recording = [] {
        const char* dir = std::getenv("QTP_VECTORS_DIR");
        std::ifstream in(std::string(dir ? dir : ".") + "/resources.json");
        return json::parse(in);
    }();
    return recording;
}

// The recorded texts are ASCII.
WText Wide(const std::string& s) { return WText(s.begin(), s.end()); }

WCHAR Unit(const json& hex) { return static_cast<WCHAR>(std::stoul(hex.get<std::string>(), nullptr, 16)); }

// Whether an address lies in the same loaded object as this program's code.
bool InsideProgram(const void* address) {
#ifdef _WIN32
    MEMORY_BASIC_INFORMATION mine, theirs;
    return VirtualQuery(reinterpret_cast<const void*>(&Recording), &mine, sizeof mine) &&
           VirtualQuery(address, &theirs, sizeof theirs) && mine.AllocationBase == theirs.AllocationBase;
#else
    Dl_info mine, theirs;
    return dladdr(reinterpret_cast<void*>(&Recording), &mine) && dladdr(address, &theirs) &&
           mine.dli_fbase == theirs.dli_fbase;
#endif
}

const HINSTANCE program = GetModuleHandleW(nullptr);

} // namespace

// The desktop form with capacity 0 hands out the resource's own text: not
// terminated, with the next counted string's length word right after it.
TEST(LoadStringRecorded, CapacityZeroGivesTheResourcesOwnText) {
    for (const json& c : Recording()["loadstring"]) {
        const UINT id = c["id"];
        SCOPED_TRACE("id " + std::to_string(id));
        const WCHAR* text = nullptr;
        SetLastError(0);
        int answer = LoadStringW(program, id, reinterpret_cast<LPWSTR>(&text), 0);
        EXPECT_EQ(answer, c["return"].get<int>());
        EXPECT_EQ(GetLastError(), c["GetLastError"].get<DWORD>());
        ASSERT_EQ(text != nullptr, c["ptr_non_null"].get<bool>());
        if (!text) continue;
        EXPECT_EQ(WText(text, answer), Wide(c["text_from_ptr_using_return_length"]));
        EXPECT_EQ(text[answer], c["unit_after_text"].get<WCHAR>());
        EXPECT_EQ(c["nul_terminated"].get<bool>(), text[answer] == 0);
        EXPECT_EQ(InsideProgram(text), c["ptr_inside_module_image"].get<bool>());
    }
}

TEST(LoadStringRecorded, ABufferOfFiveTakesFourUnitsAndATerminator) {
    for (const json& c : Recording()["loadstring"]) {
        SCOPED_TRACE("id " + std::to_string(c["id"].get<UINT>()));
        WCHAR buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), kSentinelUnit);
        SetLastError(0);
        EXPECT_EQ(LoadStringW(program, c["id"], buffer, 5), c["buffer5_return"].get<int>());
        EXPECT_EQ(GetLastError(), c["buffer5_GetLastError"].get<DWORD>());
        const json& units = c["buffer5_units"];
        ASSERT_EQ(units.size(), 8u);
        for (std::size_t i = 0; i < units.size(); ++i) EXPECT_EQ(buffer[i], Unit(units[i])) << "unit " << i;
    }
}

TEST(LoadStringRecorded, ALargeBufferTakesTheWholeTextAndATerminator) {
    for (const json& c : Recording()["loadstring"]) {
        SCOPED_TRACE("id " + std::to_string(c["id"].get<UINT>()));
        std::vector<WCHAR> buffer(200, kSentinelUnit);
        int answer = LoadStringW(program, c["id"], buffer.data(), 200);
        ASSERT_EQ(answer, c["buffer200_return"].get<int>());
        EXPECT_EQ(WText(buffer.data(), answer), Wide(c["buffer200_text"]));
        EXPECT_EQ(buffer[answer], c["buffer200_unit_at_return"].get<WCHAR>());
    }
}

// Wine writes nothing into a buffer of one unit; Win32 documents that the
// string is truncated and terminated, so a found string leaves just the
// terminator there. Only the missing string keeps the recorded sentinel.
TEST(LoadStringRecorded, ABufferOfOneTakesJustTheTerminator) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine writes nothing into a buffer of one unit";
    for (const json& c : Recording()["loadstring"]) {
        SCOPED_TRACE("id " + std::to_string(c["id"].get<UINT>()));
        const bool found = c["ptr_non_null"];
        WCHAR unit = kSentinelUnit;
        EXPECT_EQ(LoadStringW(program, c["id"], &unit, 1), c["buffer1_return"].get<int>());
        EXPECT_EQ(unit, found ? 0 : c["buffer1_unit0"].get<WCHAR>());
    }
}

TEST(LoadStringRecorded, ANullBufferAnswersZero) {
    const json& c = Recording()["loadstring_null_buffer"];
    SetLastError(0);
    EXPECT_EQ(LoadStringW(program, 100, nullptr, 0), c["return"].get<int>());
    EXPECT_EQ(GetLastError(), c["GetLastError"].get<DWORD>());
}

// Beyond the recording: the empty string, text beyond the basic plane, ids
// wider than 16 bits, bad arguments.
TEST(LoadString, AnEmptyStringIsFoundButHasNoUnits) {
    const WCHAR* text = nullptr;
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringW(program, 103, reinterpret_cast<LPWSTR>(&text), 0), 0);
    ASSERT_NE(text, nullptr) << "present in its block";
    EXPECT_EQ(text[-1], 0) << "its own length word";
    WCHAR buffer[3] = {kSentinelUnit, kSentinelUnit, kSentinelUnit};
    EXPECT_EQ(LoadStringW(program, 103, buffer, 3), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], kSentinelUnit);
    EXPECT_EQ(GetLastError(), kSentinelError) << "not an error";
}

TEST(LoadString, UnitsAreCountedNotCharacters) {
    const WText expected = TEXT("Caf\u00e9 \U0001F3B5");
    ASSERT_EQ(expected.size(), 7u);
    WCHAR buffer[16];
    EXPECT_EQ(LoadStringW(program, 200, buffer, 16), 7);
    EXPECT_EQ(WText(buffer), expected);
    // A cut may fall between the halves of a surrogate pair; the count is of units.
    EXPECT_EQ(LoadStringW(program, 200, buffer, 7), 6);
    EXPECT_EQ(WText(buffer), expected.substr(0, 6));
}

TEST(LoadString, OnlyTheLowWordOfTheIdCounts) {
    WCHAR buffer[16];
    EXPECT_EQ(LoadStringW(program, 0x10000 + 101, buffer, 16), 1);
    EXPECT_EQ(WText(buffer), TEXT("A"));
}

TEST(LoadString, RefusedArgumentsLeaveTheBufferAlone) {
    struct Case {
        const char* what;
        HINSTANCE instance;
        UINT id;
        int capacity;
        DWORD error;
        bool askWine = true;
    };
    const Case cases[] = {
        {"unknown module", HINSTANCE(0x7ABC0000u), 100, 5, ERROR_RESOURCE_DATA_NOT_FOUND},
        // The answer is "the number of characters copied into the buffer"
        // or zero (LoadString); Wine answers -2 here.
        {"negative capacity", program, 100, -1, ERROR_INVALID_PARAMETER, false},
        {"absent from a present block", program, 104, 5, kSentinelError},
        {"absent block", program, 999, 5, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (qtp::test::kOnWine && !c.askWine) continue;
        WCHAR buffer[5] = {kSentinelUnit, kSentinelUnit, kSentinelUnit, kSentinelUnit, kSentinelUnit};
        SetLastError(kSentinelError);
        EXPECT_EQ(LoadStringW(c.instance, c.id, buffer, c.capacity), 0);
        EXPECT_EQ(GetLastError(), c.error);
        // An id that its block leaves out reads as the empty string.
        EXPECT_EQ(buffer[0], c.error == kSentinelError ? 0 : kSentinelUnit);
        EXPECT_EQ(buffer[1], kSentinelUnit);
    }
}

// The module's string table as its script has it, read through the module
// loaded as the host loads it; the null instance is the program.
TEST(LoadString, TheModulesAttributeNamesThroughTheLoadedModule) {
    const char* bin = std::getenv("QTP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const WText path = Wide(std::string(bin) + "/QTP_HomePlugin.dll");
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleW(TEXT("QTP_homeplugin.dll")), module);

    struct Case {
        UINT id;
        const WCHAR* text;
    };
    const Case cases[] = {
        {IDS_ATTR_FONT_FACE, TEXT("font-face")},
        {IDS_ATTR_FONT_SIZE, TEXT("font-size")},
        {IDS_ATTR_FONT_STYLE, TEXT("font-style")},
        {IDS_ATTR_FONT_WEIGHT, TEXT("font-weight")},
        {IDS_ATTR_PADDING_LEFT, TEXT("padding-left")},
        {IDS_ATTR_FGCOLOR, TEXT("fgcolor")},
        {IDS_ATTR_BORDER_COLOR, TEXT("b-border-color")},
        {IDS_ATTR_BORDER_WIDTH, TEXT("b-border-width")},
        {IDS_ELEM_FORMAT, TEXT("format")},
        {IDS_ATTR_PADDING_TOP, TEXT("padding-top")},
        {IDS_ATTR_BGCOLOR, TEXT("bgcolor")},
        {11, TEXT("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        WCHAR buffer[256];
        EXPECT_EQ(LoadStringW(module, c.id, buffer, 256), static_cast<int>(WText(c.text).size()));
        EXPECT_EQ(WText(buffer), c.text);
    }
    WCHAR buffer[4];
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringW(module, 100, buffer, 4), 0) << "the program's strings are not the module's";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
}
