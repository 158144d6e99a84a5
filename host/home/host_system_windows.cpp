// The emulator on Windows (and under Wine): the registry, the desktop and
// the clock are the system's own. The emulated device's version and
// platform type cannot be set, the clock runs in real time, and the phone's
// shell names mean nothing to this system's shell, so the player is started
// before the emulator. Frames are written by a small PNG writer of its own
// (uncompressed deflate blocks).
#include "host/home/host_system.h"

#include "contract/player_commands.h"
#include "host/common/guarded_file.h"
#include "host/common/text.h"

#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <random>
#include <vector>

namespace home {

namespace {

class PngBytes {
public:
    void Byte(unsigned value) { bytes_.push_back(static_cast<unsigned char>(value)); }
    void Word(unsigned long value) {
        for (int shift = 24; shift >= 0; shift -= 8) Byte(value >> shift & 0xFF);
    }
    // A chunk: length, type, data, and the CRC of type and data.
    void Chunk(const char* type, const std::vector<unsigned char>& data) {
        Word(static_cast<unsigned long>(data.size()));
        const std::size_t start = bytes_.size();
        for (int i = 0; i < 4; ++i) Byte(static_cast<unsigned char>(type[i]));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        Word(Crc(bytes_.data() + start, bytes_.size() - start));
    }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    static unsigned long Crc(const unsigned char* data, std::size_t size) {
        unsigned long crc = 0xFFFFFFFFul;
        for (std::size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320ul ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFul;
    }
    std::vector<unsigned char> bytes_;
};

// The zlib stream of `raw` in stored blocks of at most 65535 bytes.
std::vector<unsigned char> Stored(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(65535, raw.size() - at);
        out.push_back(at + size == raw.size() ? 1 : 0);
        out.push_back(size & 0xFF);
        out.push_back(size >> 8 & 0xFF);
        out.push_back(~size & 0xFF);
        out.push_back(~size >> 8 & 0xFF);
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + size);
        at += size;
    } while (at < raw.size());
    unsigned long a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const unsigned long adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(adler >> shift & 0xFF);
    return out;
}

// The bitmap's pixels as 8-bit RGB rows, each led by filter type 0.
bool RgbRows(HBITMAP bitmap, int* width, int* height, std::vector<unsigned char>* rows) {
    BITMAP info = {};
    if (!GetObjectW(bitmap, sizeof info, &info)) return false;
    *width = info.bmWidth;
    *height = info.bmHeight;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = *width;
    format.bmiHeader.biHeight = -*height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<std::size_t>(*width) * *height);
    HDC dc = CreateCompatibleDC(nullptr);
    const int got = GetDIBits(dc, bitmap, 0, *height, pixels.data(), &format, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (got != *height) return false;
    rows->clear();
    for (int y = 0; y < *height; ++y) {
        rows->push_back(0);
        for (int x = 0; x < *width; ++x) {
            const DWORD pixel = pixels[static_cast<std::size_t>(y) * *width + x];
            rows->push_back(pixel >> 16 & 0xFF);
            rows->push_back(pixel >> 8 & 0xFF);
            rows->push_back(pixel & 0xFF);
        }
    }
    return true;
}

} // namespace

std::string ProgramDirectory() {
    WCHAR path[MAX_PATH + 1] = {};
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH + 1)) return ".";
    return std::filesystem::path(Utf8(path)).parent_path().string();
}

std::string ProgramBesideThis(const std::string& name) { return ProgramDirectory() + "/" + name + ".exe"; }

std::string SamplesDirectory() {
    if (const char* given = getenv("QTP_SAMPLES_DIR")) return given;
    return QTP_SAMPLES_DIR;
}

// The registry and the desktop are the system's; so are the version and the
// platform type that the module asks for. The screen is the emulator's own
// surface, of the device's size.
bool UseWorld(const std::string&, const DeviceSettings&, std::string*) { return true; }

// The installed PE file itself.
bool RunsInstalledModule() { return true; }

bool SetClockSpeed(double scale, std::string* error) {
    if (scale == 1) return true;
    *error = "this system's clock runs in real time only: give --speed 1";
    return false;
}

bool UseEmulatedTime(std::string* error) {
    *error = "this system's clock runs in real time only: give --speed 1";
    return false;
}

// The player must be running already: asked for through :QTPLAYER, this
// system's shell would find nothing (and might ask on screen).
bool MapPlayerShellNames(const std::string&, const std::string& logFile, std::string* error) {
    if (FindWindowW(nullptr, PLAYER_WINDOW_TITLE)) return true;
    *error =
        "no player is running: this system's shell knows no :QTPLAYER, so start qtp-player --log " + logFile + " first";
    return false;
}

bool MakePrivateDirectory(std::string* path, std::string* error) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
        const std::filesystem::path candidate = base / ("qtp-home-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, ec)) {
            *path = candidate.string();
            return true;
        }
    }
    *error = "cannot make a private directory in " + base.string();
    return false;
}

CivilTime LocalTimeNow() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    CivilTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    return time;
}

bool WritePng(HBITMAP bitmap, const std::string& path, std::string* error) {
    int width = 0, height = 0;
    std::vector<unsigned char> rows;
    if (!RgbRows(bitmap, &width, &height, &rows)) {
        *error = "cannot read the picture for " + path;
        return false;
    }
    PngBytes png;
    for (unsigned byte : {0x89u, 0x50u, 0x4Eu, 0x47u, 0x0Du, 0x0Au, 0x1Au, 0x0Au}) png.Byte(byte);
    std::vector<unsigned char> header;
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(width >> shift & 0xFF);
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(height >> shift & 0xFF);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    png.Chunk("IHDR", header);
    png.Chunk("IDAT", Stored(rows));
    png.Chunk("IEND", {});
    const std::vector<unsigned char>& bytes = png.bytes();
    return guarded::WriteBeside(path, std::string(bytes.begin(), bytes.end()), error, 0644);
}

namespace {

std::mutex stopLock;
std::function<void(const std::string&, int, int)> stopHandler;
std::atomic<int> stopCount{0};

// Called by the system on a thread of its own; returning ends the process,
// so it waits for the handler's work while the process ends in its way.
BOOL WINAPI StopRequested(DWORD event) {
    std::function<void(const std::string&, int, int)> stop;
    {
        std::lock_guard<std::mutex> hold(stopLock);
        stop = stopHandler;
    }
    if (!stop) return FALSE;
    const char* name = event == CTRL_C_EVENT       ? "Ctrl-C"
                       : event == CTRL_BREAK_EVENT ? "Ctrl-Break"
                                                   : "the console's close";
    stop(name, 128 + 2, ++stopCount);
    return TRUE;
}

} // namespace

void HoldStopRequests() { SetConsoleCtrlHandler(StopRequested, TRUE); }

void OnStopRequest(std::function<void(const std::string& name, int status, int count)> stop) {
    std::lock_guard<std::mutex> hold(stopLock);
    stopHandler = std::move(stop);
}

bool IsWritableFolder(const std::string& folder) {
    DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool LockStateFolder(const std::string& folder, std::string* holder, std::string* error) {
    std::string path = folder + "\\qtp-home.lock";
    // Shared for reading, so that a second run can say who holds it.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            *holder = guarded::ReadWhole(path, 64).bytes;
            if (holder->empty()) *holder = "another process";
        } else {
            *error = path + ": cannot be used as the folder's lock (error " + std::to_string(GetLastError()) + ")";
        }
        return false;
    }
    std::string self = std::to_string(GetCurrentProcessId());
    DWORD written = 0;
    SetEndOfFile(file);
    WriteFile(file, self.data(), static_cast<DWORD>(self.size()), &written, nullptr);
    return true; // the handle stays open, and the lock with it, to the end
}

std::vector<DWORD> ChildProcesses() {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId()) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

bool EndProcess(DWORD process) {
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, process);
    if (!handle) return false;
    BOOL ended = TerminateProcess(handle, 1);
    CloseHandle(handle);
    return ended != FALSE;
}

} // namespace home
