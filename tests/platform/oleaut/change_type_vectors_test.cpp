// Replays the recorded VariantChangeType answers of the reference
// implementation (tests/vectors/variant_change_type.json). Every failure
// names its row.
#include <ole2.h>
#include "support/wtext.h"

#include "support/wide_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

using nlohmann::json;

// Parsed once, on the first call, and shared by the tests after that. A file that does not open
// gives an empty object instead of a parse exception.
const json& Vectors() {
    static const json vectors = [] {
        // The default directory is relative to the working directory, so a run from elsewhere has
        // to set the variable.
        const char* dir = std::getenv("QTP_VECTORS_DIR");
        std::ifstream in(std::string(dir ? dir : "tests/vectors") + "/variant_change_type.json");
        return in ? json::parse(in) : json::object();
    }();
    return vectors;
}

const json& Table(const char* name) {
    const json& table = Vectors()[name];
    // An empty table would let the caller's loop run zero times and pass, so it counts as a
    // failure here. EXPECT rather than ASSERT, because a fatal assertion needs a function that
    // returns void.
    EXPECT_TRUE(table.is_array() && !table.empty()) << name << " missing; is QTP_VECTORS_DIR set?";
    return table;
}

// The codes are recorded as hex text. Failure codes have the top bit set and do not fit a signed
// 32-bit number, so they are read unsigned and then cast: "80020005" is read as 2147614725 and
// becomes -2147352571, which is DISP_E_TYPEMISMATCH.
HRESULT Hresult(const json& hex) { return static_cast<HRESULT>(std::stoul(hex.get<std::string>(), nullptr, 16)); }

// Labels a failure with the table, the index and the whole recorded row, so it can be understood
// without opening the JSON.
std::string Row(const char* table, std::size_t i, const json& row) {
    return std::string(table) + "[" + std::to_string(i) + "] " + row.dump();
}

// A VARIANT that frees what it holds.
struct Var : VARIANT {
    // Both VariantChangeType, for its destination, and the destructor look at vt, so it must never
    // be left uninitialised.
    Var() { VariantInit(this); }
    // The length is passed on, so a null character inside the text does not cut it short.
    explicit Var(const WText& text) {
        vt = VT_BSTR;
        bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    // Frees by the vt of that moment. A test that sets vt and bstrVal by hand therefore hands the
    // text over to the Var.
    ~Var() { VariantClear(this); }
    // A member-wise copy would share the BSTR, and both destructors would free it.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// A recorded null makes get throw, which is why TextToText tests for null before it calls this.
WText U16(const json& text) { return qtp::test::Wide(text.get<std::string>()); }

// Takes the length from the BSTR and not from a terminator, so embedded nulls take part in
// comparisons. It does not look at vt: the VARIANT must hold a text.
WText TextOf(const VARIANT& v) { return WText(v.bstrVal, SysStringLen(v.bstrVal)); }

// Separators and sign decide how a text is read as a number, so the recorded answers hold for one
// locale. This checks what the recording says about itself, not the settings of the machine that
// runs the test.
TEST(ChangeTypeVectors, LocaleIsTheOneReplayed) {
    const json& locale = Vectors()["locale"];
    EXPECT_EQ(locale.value("decimal_sep", ""), ".");
    EXPECT_EQ(locale.value("thousand_sep", ""), ",");
    EXPECT_EQ(locale.value("negative_sign", ""), "-");
}

// One source text converted to VT_I4, VT_R8 and VT_BOOL.
TEST(ChangeTypeVectors, TextToI4R8AndBool) {
    // A row carries three sets of answers for its input: the unprefixed columns are for VT_I4, the
    // r8_ and bool_ ones for the other two types.
    const json& table = Table("bstr_to_i4");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const json& row = table[i];
        SCOPED_TRACE(Row("bstr_to_i4", i, row));
        Var source(U16(row["input"]));
        {
            // Each conversion gets a new destination, so a result left by one cannot pass for the
            // answer of the next.
            Var dest;
            EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), Hresult(row["hr"]));
            EXPECT_EQ(dest.vt, row["result_vt"].get<int>());
            // A null value means that no number was recorded. The vt test keeps lVal from being
            // read out of another type when the expectation above has failed without ending the
            // test.
            if (!row["value"].is_null() && dest.vt == VT_I4) {
                EXPECT_EQ(dest.lVal, row["value"].get<LONG>());
            }
        }
        {
            Var dest;
            HRESULT hr = Hresult(row["r8_hr"]);
            EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_R8), hr);
            // No type is recorded for this conversion, so it follows from the recorded code: a
            // failure has to leave the destination as empty as it came.
            EXPECT_EQ(dest.vt, SUCCEEDED(hr) ? VT_R8 : VT_EMPTY);
            if (SUCCEEDED(hr) && dest.vt == VT_R8) {
                // Compared exactly, with no tolerance: a result that differs in the last bit
                // fails.
                EXPECT_EQ(dest.dblVal, row["r8_value"].get<double>());
            }
        }
        {
            Var dest;
            HRESULT hr = Hresult(row["bool_hr"]);
            EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BOOL), hr);
            EXPECT_EQ(dest.vt, SUCCEEDED(hr) ? VT_BOOL : VT_EMPTY);
            if (SUCCEEDED(hr) && dest.vt == VT_BOOL) {
                // Compared as a number and not as a truth value: VARIANT_TRUE is -1, so a result
                // of 1 would not match it.
                EXPECT_EQ(dest.boolVal, row["bool_value"].get<int>());
            }
        }
        // The source is never changed by a conversion into another VARIANT.
        EXPECT_EQ(source.vt, VT_BSTR);
        EXPECT_EQ(TextOf(source), U16(row["input"]));
    }
}

// The special cases, each replayed as its "case" text describes it.
TEST(ChangeTypeVectors, SpecialCases) {
    // The keys have to equal the recorded "case" texts character for character, since the loop
    // below looks each row up by that text.
    std::map<std::string, std::function<void(const json&)>> replays = {
        {"VT_BSTR with NULL bstrVal -> VT_I4",
         [](const json& row) {
             Var source;
             source.vt = VT_BSTR;
             source.bstrVal = nullptr;
             Var dest;
             EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), Hresult(row["hr"]));
             EXPECT_EQ(dest.vt, row["result_vt"].get<int>());
         }},
        {"\"bold\" -> VT_I4 with dst prefilled VT_I4 0x5A5A5A5A",
         [](const json& row) {
             Var source(TEXT("bold"));
             Var dest;
             // The destination starts with a recognisable number, so the row can tell whether a
             // failed conversion clears it, overwrites it or leaves it alone. VT_I4 owns nothing,
             // so setting the fields directly leaks nothing.
             dest.vt = VT_I4;
             dest.lVal = 0x5A5A5A5A;
             EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), Hresult(row["hr"]));
             EXPECT_EQ(dest.vt, row["dst_vt_after"].get<int>());
             EXPECT_EQ(dest.lVal, row["dst_i4_after"].get<LONG>());
         }},
        {"in place \"42\" -> VT_I4 (pvargDest == pvarSrc)",
         [](const json& row) {
             Var v(TEXT("42"));
             // Source and destination share one union: lVal lies over bstrVal. The text has to be
             // read and its pointer kept for freeing before the number is stored.
             EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), Hresult(row["hr"]));
             EXPECT_EQ(v.vt, row["result_vt"].get<int>());
             EXPECT_EQ(v.lVal, row["value"].get<LONG>());
         }},
        {"VT_EMPTY -> VT_I4",
         [](const json& row) {
             Var source;
             Var dest;
             EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), Hresult(row["hr"]));
             EXPECT_EQ(dest.vt, row["result_vt"].get<int>());
             EXPECT_EQ(dest.lVal, row["value"].get<LONG>());
         }},
        {"VT_NULL -> VT_I4",
         [](const json& row) {
             Var source;
             source.vt = VT_NULL;
             Var dest;
             // Unlike the VT_EMPTY case, this one compares no value, just the code and the type
             // left behind.
             EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), Hresult(row["hr"]));
             EXPECT_EQ(dest.vt, row["result_vt"].get<int>());
         }},
    };
    const json& table = Table("special");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const json& row = table[i];
        SCOPED_TRACE(Row("special", i, row));
        auto replay = replays.find(row["case"].get<std::string>());
        // A recorded case that nobody replays is a failure, not a skip, so new rows cannot go
        // unnoticed. The continue keeps the end iterator from being dereferenced.
        if (replay == replays.end()) {
            ADD_FAILURE() << "no replay for this recorded case";
            continue;
        }
        replay->second(row);
    }
}

TEST(ChangeTypeVectors, TextToText) {
    const json& table = Table("bstr_to_bstr");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const json& row = table[i];
        SCOPED_TRACE(Row("bstr_to_bstr", i, row));
        Var source;
        source.vt = VT_BSTR;
        // A recorded null stays a null pointer, which keeps it apart from the empty text "", an
        // allocated BSTR of length 0.
        source.bstrVal = row["input"].is_null() ? nullptr : SysAllocString(U16(row["input"]).c_str());
        Var dest;
        EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), Hresult(row["hr"]));
        EXPECT_EQ(dest.vt, row["result_vt"].get<int>());
        // This column and the next are present in some rows and absent in others, hence the
        // contains tests.
        if (row.contains("result_bstr_is_null")) {
            EXPECT_EQ(dest.bstrVal == nullptr, row["result_bstr_is_null"].get<bool>());
        }
        if (row.contains("same_pointer_as_source")) {
            // Tells a copy from a shared pointer. Two Vars that held the same BSTR would both free
            // it.
            EXPECT_EQ(dest.bstrVal == source.bstrVal, row["same_pointer_as_source"].get<bool>());
        }
        if (row["value"].is_string()) {
            EXPECT_EQ(TextOf(dest), U16(row["value"]));
        }
    }
}

// Sources of the i4_to_bstr table: a number is a VT_I4; other sources are
// named by their type and value.
bool MakeSource(const json& input, VARIANT& source) {
    // The fields are overwritten without a VariantClear, so the source passed in must not own
    // anything yet.
    if (input.is_number()) {
        source.vt = VT_I4;
        source.lVal = input.get<LONG>();
        return true;
    }
    const std::string name = input.get<std::string>();
    if (name == "VT_EMPTY") {
        source.vt = VT_EMPTY;
    } else if (name == "VT_BOOL VARIANT_TRUE") {
        source.vt = VT_BOOL;
        source.boolVal = VARIANT_TRUE;
    } else if (name == "VT_BOOL VARIANT_FALSE") {
        source.vt = VT_BOOL;
        source.boolVal = VARIANT_FALSE;
    } else if (name.rfind("VT_R8 ", 0) == 0) {
        // The number follows the six characters of the prefix: "VT_R8 1.5" leaves "1.5" and gives
        // 1.5.
        source.vt = VT_R8;
        source.dblVal = std::stod(name.substr(6));
    } else {
        // The source is left as it was; the caller reports the unknown name as a failure.
        return false;
    }
    return true;
}

TEST(ChangeTypeVectors, NumbersToText) {
    const json& table = Table("i4_to_bstr");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const json& row = table[i];
        SCOPED_TRACE(Row("i4_to_bstr", i, row));
        Var source;
        if (!MakeSource(row["input"], source)) {
            ADD_FAILURE() << "no replay for this recorded source";
            continue;
        }
        Var dest;
        EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), Hresult(row["hr"]));
        EXPECT_EQ(dest.vt, row["result_vt"].get<int>());
        // Without a BSTR there is no text to read. An unexpected type has already been reported by
        // the line above.
        if (dest.vt != VT_BSTR) continue;
        EXPECT_EQ(TextOf(dest), U16(row["value"]));
        if (row.contains("bstr_len")) {
            // SysStringLen counts characters without the terminator, not bytes.
            EXPECT_EQ(SysStringLen(dest.bstrVal), row["bstr_len"].get<UINT>());
        }
    }
}

} // namespace
