// The emulated device: its version and platform type from the settings,
// and the recorded answers where the device does not decide otherwise.
#include "platform/src/device/device_settings.h"
#include "support/setting.h"
#include "platform/user/vectors.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace shell_test {
namespace {

using user_test::MiscVectors;

using user_test::Setting;

// A null setting, traced as (unset), and an empty one both give 4.20 build 0. A value of two parts
// leaves the build at 0, so 3.0 is answered as 3, 0, 0.
TEST(DeviceVersion, FromTheSetting) {
    struct Case {
        const char* setting;
        DWORD major, minor, build;
    } cases[] = {
        {nullptr, 4, 20, 0},
        {"", 4, 20, 0},
        {"3.0", 3, 0, 0},
        {"4.21", 4, 21, 0},
        {"5.1.1700", 5, 1, 1700},
        // Not versions: the default, with a word on standard error.
        {"4", 4, 20, 0},
        {"four.two", 4, 20, 0},
        {"4.2.", 4, 20, 0},
        {"-3.0", 4, 20, 0},
        {"4.2 ", 4, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        Setting version("CE_DEVICE_VERSION", c.setting);
        OSVERSIONINFOW info;
        // With every byte set to 0xAA, a field that the call left alone would read 0xAAAAAAAA and
        // fail its check.
        std::memset(&info, 0xAA, sizeof info);
        // Must follow the fill, which would overwrite it; a wrong size is refused, as the next
        // test shows.
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExW(&info));
        EXPECT_EQ(info.dwMajorVersion, c.major);
        EXPECT_EQ(info.dwMinorVersion, c.minor);
        EXPECT_EQ(info.dwBuildNumber, c.build);
        EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
        EXPECT_EQ(info.szCSDVersion[0], 0);
        // The array has 128 units, so this is the last one. Zero here means that the call cleared
        // the 0xAA fill to the very end, not just the first unit.
        EXPECT_EQ(info.szCSDVersion[127], 0);
    }
}

// All three sizes are held to the one answer recorded for size 0. The structure takes 276 bytes
// (five DWORDs and 128 units of two bytes), so 275 is one byte short, and 284 is the size of the
// longer OSVERSIONINFOEXW.
TEST(DeviceVersion, WrongRecordSizeAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["GetVersionExW_size0"];
    for (DWORD size : {0u, 275u, 284u}) {
        SCOPED_TRACE(size);
        OSVERSIONINFOW info;
        std::memset(&info, 0xAA, sizeof info);
        info.dwOSVersionInfoSize = size;
        SetLastError(0);
        EXPECT_EQ(GetVersionExW(&info), recorded["return"].get<BOOL>());
        EXPECT_EQ(GetLastError(), recorded["GetLastError"].get<DWORD>());
        // A refused call must not write to the record, so the fill is still there.
        EXPECT_EQ(info.dwMajorVersion, 0xAAAAAAAAu);
    }
}

// The buffer size counts bytes, not units: "Palm PC2" has 8 units and a terminator, 9 * 2 = 18
// bytes, so 17 is one too few.
TEST(DevicePlatformType, FromTheSetting) {
    struct Case {
        const char* setting;
        UINT bufferBytes;
        BOOL result;
        DWORD error;
        std::u16string text; // for a success
    } cases[] = {
        {nullptr, 520, TRUE, 0, u"SmartPhone"},
        {"PocketPC", 520, TRUE, 0, u"PocketPC"},
        {"Palm PC2", 18, TRUE, 0, u"Palm PC2"}, // exactly fits, terminator included
        {"Palm PC2", 17, FALSE, ERROR_INSUFFICIENT_BUFFER, u""},
        {"", 520, FALSE, ERROR_INVALID_SPI_VALUE, u""}, // the device has none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        Setting platform("CE_DEVICE_PLATFORM", c.setting);
        WCHAR buffer[260];
        std::fill(std::begin(buffer), std::end(buffer), 0xAAAA);
        SetLastError(0);
        EXPECT_EQ(SystemParametersInfoW(SPI_GETPLATFORMTYPE, c.bufferBytes, buffer, 0), c.result);
        // Checked for successes too: they must leave the last error at the 0 set above.
        EXPECT_EQ(GetLastError(), c.error);
        if (c.result) {
            EXPECT_EQ(std::u16string(buffer), c.text);
        } else {
            // On failure nothing may be written, not even a terminator.
            EXPECT_EQ(buffer[0], 0xAAAA);
        }
    }
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 520, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The device answers its platform type where the recorded desktop system
// did not (SystemParametersInfoW_257); every other action is refused as
// recorded.
TEST(DevicePlatformType, OtherActionsAsRecorded) {
    // One recording, made for action 258, serves as the expected answer for all three actions.
    const nlohmann::json& recorded = MiscVectors()["SystemParametersInfoW_258"];
    for (UINT action : {258u, 0u, 0x0068u}) {
        SCOPED_TRACE(action);
        WCHAR buffer[260];
        std::fill(std::begin(buffer), std::end(buffer), 0xAAAA);
        SetLastError(0);
        EXPECT_EQ(SystemParametersInfoW(action, 520, buffer, 0), recorded["return"].get<BOOL>());
        EXPECT_EQ(GetLastError(), recorded["GetLastError"].get<DWORD>());
        EXPECT_EQ(buffer[0], 0xAAAA);
    }
}

TEST(DeviceVersion, ParseVersion) {
    EXPECT_FALSE(ce::device::ParseVersion("4.20.1.2"));
    EXPECT_FALSE(ce::device::ParseVersion(".20"));
    EXPECT_FALSE(ce::device::ParseVersion("99999999999.0"));
    std::optional<ce::device::DeviceVersion> v = ce::device::ParseVersion("3.0.126");
    // Stops the test here on an empty optional, which the lines below could not dereference.
    ASSERT_TRUE(v);
    EXPECT_EQ(v->major, 3u);
    EXPECT_EQ(v->build, 126u);
}

} // namespace
} // namespace shell_test
