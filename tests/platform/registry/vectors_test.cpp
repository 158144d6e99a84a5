// Replays the recorded registry answers of the reference implementation
// (tests/vectors/registry.json).
#include "support/wtext.h"
#include "platform/registry/registry_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace registry_test {
namespace {

using nlohmann::json;

// Gives a null json when the variable is unset or the file can't be opened, which SetUp turns into
// a failure with a message. Malformed content throws from the parser instead.
json LoadVectors() {
    const char* dir = std::getenv("QTP_VECTORS_DIR");
    if (!dir) return json();
    std::ifstream in(std::string(dir) + "/registry.json");
    return in ? json::parse(in) : json();
}

class RegistryVectors : public FreshRegistry {
protected:
    void SetUp() override {
        // The empty registry must be in place before the probe key is made, as the disposition
        // below has to say that the key is new.
        FreshRegistry::SetUp();
        vectors_ = LoadVectors();
        ASSERT_TRUE(vectors_.is_object()) << "tests/vectors/registry.json not found through QTP_VECTORS_DIR";
        ASSERT_EQ(vectors_["create_status"], 0);
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\GtProbe"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &probe_, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    }
    void TearDown() override { RegCloseKey(probe_); }

    json vectors_;
    HKEY probe_ = nullptr;
};

// The values as the recording set them (its "how" field).
void SetRecordedValues(HKEY key) {
    WText big;
    // The text is 600 units, the alphabet repeated. With its null that is 1202 bytes, so setting
    // 1200 below leaves the null out; for "abc" the same pair is 8 and 6.
    for (int i = 0; i < 600; ++i) big.push_back(static_cast<WCHAR>(TEXT('a') + i % 26));
    const BYTE* bigBytes = reinterpret_cast<const BYTE*>(big.c_str());
    const BYTE* abc = reinterpret_cast<const BYTE*>(TEXT("abc"));
    const BYTE* empty = reinterpret_cast<const BYTE*>(TEXT(""));
    DWORD six_hundred = 600;
    ASSERT_EQ(RegSetValueExW(key, TEXT("big"), 0, REG_SZ, bigBytes, 1202), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, TEXT("big_nonul"), 0, REG_SZ, bigBytes, 1200), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, TEXT("short"), 0, REG_SZ, abc, 8), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, TEXT("short_nonul"), 0, REG_SZ, abc, 6), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, TEXT("empty"), 0, REG_SZ, empty, 2), ERROR_SUCCESS);
    // No bytes at all, unlike "empty" above, which stores the two bytes of a null.
    ASSERT_EQ(RegSetValueExW(key, TEXT("zero_len"), 0, REG_SZ, empty, 0), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, TEXT("dword"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&six_hundred), 4),
              ERROR_SUCCESS);
}

// Turns each byte into one unit, which is right for ASCII only.
WText Wide(const std::string& ascii) { return WText(ascii.begin(), ascii.end()); }

TEST_F(RegistryVectors, QueryValueSizesStatusesAndUntouchedOutputs) {
    // A failed ASSERT inside the helper returns from the helper alone; this wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(SetRecordedValues(probe_));
    // Without this check an empty list would pass, since the loop would compare nothing.
    ASSERT_FALSE(vectors_["query"].empty());
    for (const json& row : vectors_["query"]) {
        SCOPED_TRACE(row["value_name"].get<std::string>() + ": " + row["note"].get<std::string>());
        constexpr BYTE kFill = 0xAA;
        constexpr DWORD kTypeSentinel = 0xDEAD;
        DWORD cbIn = row["cbData_in"];
        bool nullData = row["lpData"] == "NULL";
        // The 64 extra bytes lie past the size the call is told, so a write beyond that size lands
        // in the buffer and is seen. They also make sure there are eight bytes to compare when the
        // size is 0.
        std::vector<BYTE> buffer(cbIn + 64, kFill);
        DWORD type = kTypeSentinel;
        DWORD cb = cbIn;
        WText name = Wide(row["value_name"]);

        LONG status = RegQueryValueExW(probe_, name.c_str(), nullptr, &type, nullData ? nullptr : buffer.data(), &cb);

        EXPECT_EQ(status, row["status"].get<LONG>());
        EXPECT_EQ(cb, row["cbData_out"].get<DWORD>());
        if (row["type_out"] == "untouched") {
            EXPECT_EQ(type, kTypeSentinel);
        } else {
            EXPECT_EQ(type, row["type_out"].get<DWORD>());
        }
        // The buffer was not passed to the call, so its bytes have nothing to tell.
        if (nullData) continue;
        std::vector<BYTE> first(buffer.begin(), buffer.begin() + 8);
        EXPECT_EQ(first, row["first_8_bytes"].get<std::vector<BYTE>>());
        // This window shows where writing stopped near the stated size. It has to end within the
        // 64 extra bytes.
        std::size_t from = row["bytes_around_cbData_in"]["from_offset"];
        std::vector<BYTE> around = row["bytes_around_cbData_in"]["bytes"];
        EXPECT_EQ(std::vector<BYTE>(buffer.begin() + from, buffer.begin() + from + around.size()), around);
        // A written byte that equals the fill does not count as touched.
        bool touched = std::any_of(buffer.begin(), buffer.end(), [](BYTE b) { return b != kFill; });
        EXPECT_EQ(touched, row["buffer_touched"].get<bool>());
    }
}

TEST_F(RegistryVectors, DeleteAndOpenStatuses) {
    // Creates "parent" as well as "child". Closing the handle leaves both keys in place for the
    // steps.
    HKEY child = MakeKey(probe_, TEXT("parent\\child"));
    RegCloseKey(child);
    // Starts as something other than null, so that the last step shows whether a failed open
    // clears the handle.
    HKEY missing = HKEY(0x1234u);
    struct Step {
        const char* call; // as the recording names it
        std::function<LONG()> run;
    };
    // The order matters, because the steps share one tree: "parent" is deleted once while it has a
    // child and again after the child's own delete.
    const Step steps[] = {
        {"RegDeleteKeyW(base, \"parent\") where parent has subkey \"child\"",
         [&] { return RegDeleteKeyW(probe_, TEXT("parent")); }},
        {"RegDeleteKeyW(base, \"parent\\\\child\") (leaf)",
         [&] { return RegDeleteKeyW(probe_, TEXT("parent\\child")); }},
        {"RegDeleteKeyW(base, \"parent\") after the child is gone",
         [&] { return RegDeleteKeyW(probe_, TEXT("parent")); }},
        {"RegDeleteKeyW(base, \"missing\\\\deeper\")", [&] { return RegDeleteKeyW(probe_, TEXT("missing\\deeper")); }},
        {"RegDeleteValueW(base, \"absent\")", [&] { return RegDeleteValueW(probe_, TEXT("absent")); }},
        {"RegOpenKeyExW(base, \"missing\", 0, KEY_READ)",
         [&] { return RegOpenKeyExW(probe_, TEXT("missing"), 0, KEY_READ, &missing); }},
    };
    const json& rows = vectors_["delete"];
    // The rows and steps are paired by index, so the counts must agree before the loop.
    ASSERT_EQ(rows.size(), std::size(steps));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(steps[i].call);
        // Stops before the step runs if the row describes another call, as its status would then
        // be compared with the wrong answer.
        ASSERT_EQ(rows[i]["call"], steps[i].call) << "the recording's steps changed";
        EXPECT_EQ(steps[i].run(), rows[i]["status"].get<LONG>());
        // Rows with this field also record whether "parent" could still be opened after the step.
        if (rows[i].contains("RegOpenKeyExW_parent_afterwards")) {
            HKEY parent = nullptr;
            EXPECT_EQ(RegOpenKeyExW(probe_, TEXT("parent"), 0, KEY_READ, &parent),
                      rows[i]["RegOpenKeyExW_parent_afterwards"].get<LONG>());
            RegCloseKey(parent);
        }
        // Read after the step has run, since the open in the last step is what may change the
        // handle.
        if (rows[i].contains("hkey_out_null")) {
            EXPECT_EQ(missing == nullptr, rows[i]["hkey_out_null"].get<bool>());
        }
    }
}

} // namespace
} // namespace registry_test
