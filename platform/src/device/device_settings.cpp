/*
 * Turns two environment variables into the version and platform type that the system queries
 * report. Both are read afresh on each call, so only the flag for the one-time warning is kept
 * between calls. A version text is cut at its first two dots and each part must be a whole decimal
 * number. An unusable version falls back to the default, whereas an empty platform setting is a
 * meaningful answer: no platform.
 */
#include "device/device_settings.h"

#include "utf/conversion.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace ce::device {

namespace {

constexpr DeviceVersion kDefaultVersion{4, 20, 0};
constexpr char16_t kDefaultPlatform[] = u"SmartPhone";

// The number must fill the whole part, so "4x", "+4", " 4" and a value too large for a DWORD all
// fail.
bool ParsePart(std::string_view text, DWORD& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::optional<DeviceVersion> ParseVersion(std::string_view text) {
    DeviceVersion version;
    std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || !ParsePart(text.substr(0, dot), version.major)) return std::nullopt;
    std::string_view rest = text.substr(dot + 1);
    std::size_t second = rest.find('.');
    if (!ParsePart(rest.substr(0, second), version.minor)) return std::nullopt;
    if (second != std::string_view::npos && !ParsePart(rest.substr(second + 1), version.build)) return std::nullopt;
    return version;
}

DeviceVersion CurrentVersion() {
    const char* text = std::getenv("CE_DEVICE_VERSION");
    if (!text || !*text) return kDefaultVersion;
    if (std::optional<DeviceVersion> version = ParseVersion(text)) return *version;
    static std::atomic<bool> reported{false};
    // The exchange lets just one caller see false, even when several threads arrive together.
    if (!reported.exchange(true))
        std::fprintf(stderr, "ceplatform: CE_DEVICE_VERSION=\"%s\" is not a version such as 4.20; the device is 4.20\n",
                     text);
    return kDefaultVersion;
}

std::optional<std::u16string> PlatformType() {
    const char* text = std::getenv("CE_DEVICE_PLATFORM");
    if (!text) return std::u16string(kDefaultPlatform);
    if (!*text) return std::nullopt;
    return FromUtf8(text);
}

} // namespace ce::device
