// The emulator on the platform stand-in: its settings are environment
// variables, read by the platform on first use.
#include "host/home/host_system.h"

#include "host/player/registration.h"

#include <ceplatform/clock.h>
#include <ceplatform/gdi.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace home {

std::string ProgramDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

CivilTime LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    CivilTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return time;
}

std::string SamplesDirectory() {
    if (const char* given = getenv("QTP_SAMPLES_DIR")) return given;
    return QTP_SAMPLES_DIR;
}

bool UseWorld(const std::string& directory, const DeviceSettings& device, std::string* error) {
    std::string registry = directory + "/registry.sqlite3";
    std::string desktop = directory + "/desktop";
    std::string screen = std::to_string(device.screenWidth) + "x" + std::to_string(device.screenHeight);
    struct Setting {
        const char* name;
        const std::string& value;
    } const settings[] = {
        {"CE_REGISTRY_PATH", registry},          {"CE_DESKTOP_DIR", desktop},
        {"CE_DEVICE_VERSION", device.version},   {"CE_DEVICE_PLATFORM", device.platform},
        {"CE_SCREEN_SIZE", screen},
    };
    for (const Setting& s : settings) {
        if (setenv(s.name, s.value.c_str(), 1) != 0) {
            *error = std::string("cannot set ") + s.name;
            return false;
        }
    }
    return true;
}

bool SetClockSpeed(double scale, std::string* error) {
    if (!CeSetClockScale(scale)) {
        *error = "the clock cannot run at " + std::to_string(scale) + " times real time";
        return false;
    }
    // The player, started later, runs on the same clock.
    setenv("CE_CLOCK_SCALE", std::to_string(scale).c_str(), 1);
    return true;
}

bool UseEmulatedTime(std::string* error) {
    if (CeStartEmulatedTime()) return true;
    *error = "the emulated clock cannot be set up in the desktop (error " + std::to_string(GetLastError()) + ")";
    return false;
}

bool MapPlayerShellNames(const std::string& program, const std::string& logFile, std::string* error) {
    return qtp_player::RegisterShellNames(program, {"--log", logFile, "--quiet"}, error);
}

bool MakePrivateDirectory(std::string* path, std::string* error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "qtp-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *error = "cannot make a private directory in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    *path = pattern;
    return true;
}

bool WritePng(HBITMAP bitmap, const std::string& path, std::string* error) {
    std::string part = path + ".part";
    if (!CeWriteBitmapPng(bitmap, part.c_str())) {
        *error = "cannot write " + path + " (error " + std::to_string(GetLastError()) + ")";
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        *error = "cannot move " + part + " into place: " + std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace home
