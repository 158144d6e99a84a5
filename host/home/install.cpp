// The phone's installer, for the emulator's world.
#include "host/home/install.h"

#include "host/common/guarded_file.h"
#include "host/common/text.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace home {

namespace {

// Checks a cabinet completely before anything is written, then puts its files and registry values
// in place. CheckCabinet parses the package, compares CE versions and turns the path of each file
// into plain parts, stored in the same order as the package's files. Install walks files and
// targets by one shared index and does not repeat the checks, so it needs an Installation for
// which CheckCabinet returned true. RootKey and ValueText serve both steps, which keeps what is
// accepted and what is written in agreement.
const char kModuleName[] = "QTP_HomePlugin.dll";
// Written in lower case because it is compared with a lowered folder. The whole folder must match,
// so a layout in a subfolder does not count.
const char kHomeLayouts[] = "\\application data\\home";
const char kLayoutSuffix[] = ".home.xml";
const size_t kDeepest = 16;

// The cast to unsigned char is needed because tolower is undefined for the negative values a plain
// char can have.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The size test comes first, as the subtraction would wrap round for a text shorter than the
// ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A part of a device path that stays where it is: not empty, not "." or
// "..", no separator, drive, control character or a character that a
// device file name cannot hold.
bool IsPlainPart(const std::string& part) {
    if (part.empty() || part == "." || part == ".." || part.size() > 255) return false;
    // Read as unsigned, so that bytes from 0x80 up are not negative and refused as control
    // characters.
    for (unsigned char c : part)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            return false;
    // Windows would take a trailing dot or space away, and a device's name
    // (NUL, COM1, ...) for the device.
    if (part.back() == '.' || part.back() == ' ') return false;
    // The stem ends at the first dot, so "NUL.txt" is refused as "nul" is.
    std::string stem = Lower(part.substr(0, part.find('.')));
    for (const char* device : {"con", "prn", "aux", "nul"})
        if (stem == device) return false;
    // Exactly four characters: "com1" and "lpt9" are refused, "com10" passes.
    if (stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
        std::isdigit(static_cast<unsigned char>(stem[3])))
        return false;
    return true;
}

// "%CEn%" at the start of a device path, as its folder.
bool ExpandShortcut(const std::string& path, std::string* expanded) {
    *expanded = path;
    // A path that does not begin with a shortcut is passed on unchanged and counts as success.
    if (path.rfind("%CE", 0) != 0) return true;
    size_t end = path.find('%', 1);
    if (end == std::string::npos) return false;
    // Both percent signs belong to the shortcut: "%CE2%\Sub" is looked up as "%CE2%", and "\Sub"
    // is appended to the folder found.
    std::string folder = cabinet::StandardFolder(path.substr(0, end + 1));
    if (folder.empty()) return false;
    *expanded = folder + path.substr(end + 1);
    return true;
}

// Cuts "\Windows\Fonts" into "Windows" and "Fonts". The path must begin with a backslash; "\"
// alone gives no parts and is accepted, while a doubled backslash makes an empty part and is
// refused. After a failure the list may hold the parts read so far.
bool SplitDevicePath(const std::string& path, std::vector<std::string>* parts) {
    parts->clear();
    if (path.empty() || path[0] != '\\') return false;
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!IsPlainPart(part)) return false;
        parts->push_back(part);
        start = end + 1;
    }
    // At most 15 folders, which leaves room for the file's name as the sixteenth part.
    return parts->size() < kDeepest;
}

// Major and minor are compared as whole numbers: a device of "4.20" meets 4.2 (20 against 2) but
// not 4.21, and "5.0" meets both. Without a dot the device's minor number is 0.
bool VersionAtLeast(const std::string& device, uint32_t major, uint32_t minor) {
    char* rest = nullptr;
    unsigned long deviceMajor = std::strtoul(device.c_str(), &rest, 10);
    unsigned long deviceMinor = (*rest == '.') ? std::strtoul(rest + 1, nullptr, 10) : 0;
    return deviceMajor > major || (deviceMajor == major && deviceMinor >= minor);
}

// Null marks a root that is not handled; CheckCabinet refuses such a value, so Install does not
// open a null root.
HKEY RootKey(uint32_t root) {
    switch (root) {
    case cabinet::kRootClassesRoot: return HKEY_CLASSES_ROOT;
    case cabinet::kRootCurrentUser: return HKEY_CURRENT_USER;
    case cabinet::kRootLocalMachine: return HKEY_LOCAL_MACHINE;
    default: return nullptr;
    }
}

// A registry text with its zero byte, as UTF-16 with its terminator.
bool ValueText(const cabinet::SetupRegistryValue& value, std::string* text) {
    // The one zero byte must be the last: it is cut off here, and a zero further in makes the
    // value invalid.
    if (value.data.empty() || value.data.back() != 0) return false;
    text->assign(value.data.begin(), value.data.end() - 1);
    if (text->find('\0') != std::string::npos) return false;
    if (!value.substitute) return true;
    std::string expanded;
    // Each round copies the text before a shortcut and then its folder: in "a%CE5%b" the first
    // round adds "a" and the folder, the second finds no shortcut and adds "b".
    for (size_t at = 0; at < text->size();) {
        size_t start = text->find("%CE", at);
        size_t end = start == std::string::npos ? std::string::npos : text->find('%', start + 1);
        std::string folder =
            end == std::string::npos ? "" : cabinet::StandardFolder(text->substr(start, end - start + 1));
        // No shortcut left, no closing percent sign or no folder for the number: the remaining
        // text is copied as it stands.
        if (folder.empty()) {
            expanded += text->substr(at);
            break;
        }
        expanded += text->substr(at, start - at) + folder;
        at = end + 1;
    }
    *text = expanded;
    return true;
}

} // namespace

bool CheckCabinet(const std::string& path, const std::string& deviceVersion, Installation* installation,
                  std::string* error) {
    *installation = Installation();
    guarded::ReadResult file = guarded::ReadWhole(path, guarded::kLargestGuardedFile, guarded::Links::Follow);
    // The comma sets the message first and then yields false as the result; the other error
    // returns work the same way.
    if (file.found == guarded::Found::Absent) return *error = "no such file", false;
    if (file.found != guarded::Found::File) return *error = file.why, false;
    cabinet::Package& package = installation->package;
    if (!cabinet::ReadPackage(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size(), package, *error))
        return false;
    if (!VersionAtLeast(deviceVersion, package.minMajor, package.minMinor))
        return *error = "the package needs Windows CE " + std::to_string(package.minMajor) + "." +
                        std::to_string(package.minMinor) + " or later; the device is " + deviceVersion,
               false;
    // Lower case makes two paths that differ only in case count as one place, which would
    // otherwise be written twice.
    std::vector<std::string> places; // each target, in lower case
    for (size_t i = 0; i < package.files.size(); ++i) {
        const cabinet::PackageFile& entry = package.files[i];
        std::string folder;
        std::vector<std::string> parts;
        // The shortcut is expanded before the split, so its folder passes the same checks as a
        // path written out. The name is tested as a single part, so one with a backslash in it is
        // refused.
        if (!ExpandShortcut(entry.directory, &folder) || !SplitDevicePath(folder, &parts) || !IsPlainPart(entry.name))
            return *error = "\"" + Printable(entry.directory) + "\\" + Printable(entry.name) +
                            "\" is not a path inside the device's folders",
                   false;
        parts.push_back(entry.name);
        std::string place;
        for (const std::string& part : parts) place += "\\" + Lower(part);
        for (const std::string& known : places)
            if (known == place) return *error = "\"" + Printable(entry.name) + "\" is installed twice", false;
        places.push_back(place);
        // Added for every file that gets this far, without gaps, so targets[i] belongs to
        // package.files[i].
        installation->targets.push_back(parts);
        // The first matching layout is kept, by its index in the package; with no match the index
        // stays -1.
        if (Lower(folder) == kHomeLayouts && EndsWith(Lower(entry.name), kLayoutSuffix) && installation->layout < 0)
            installation->layout = static_cast<int>(i);
        if (Lower(entry.name) == Lower(kModuleName)) installation->module = static_cast<int>(i);
    }
    for (const cabinet::SetupRegistryValue& value : package.registry) {
        std::string text;
        // The mask leaves the kind of the value without flags such as kValueNoClobber.
        uint32_t type = value.type & cabinet::kValueTypeMask;
        // ValueText is called for its verdict here and the text is dropped. A number must have
        // exactly four bytes, the length Install hands to the registry.
        bool known = RootKey(value.root) != nullptr && ((type == cabinet::kValueString && ValueText(value, &text)) ||
                                                        (type == cabinet::kValueDword && value.data.size() == 4));
        if (!known)
            return *error = "the registry value \"" + Printable(value.name) + "\" under " + Printable(value.key) +
                            " is of a kind this installer does not make",
                   false;
    }
    return true;
}

std::string DeviceFolder(const std::string& world) { return (std::filesystem::path(world) / "device").string(); }

// Stops at the first failure. What was written before it stays, and `installed` then lists the
// files finished so far.
bool Install(const Installation& installation, const std::string& world, std::vector<std::string>* installed,
             std::string* error) {
    installed->clear();
    const cabinet::Package& package = installation.package;
    for (size_t i = 0; i < package.files.size(); ++i) {
        std::filesystem::path target = DeviceFolder(world);
        // An absolute part would replace the path built so far instead of extending it; the
        // checked parts hold no separator or drive.
        for (const std::string& part : installation.targets[i]) target /= part;
        std::error_code ec;
        // The return value is false for folders that already exist, so the error code is what
        // tells a failure.
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return *error = target.parent_path().string() + ": cannot be made (" + ec.message() + ")", false;
        const std::vector<uint8_t>& data = package.files[i].data;
        if (!guarded::WriteBeside(target.string(), std::string(data.begin(), data.end()), error, 0644)) return false;
        installed->push_back(target.string());
    }
    for (const cabinet::SetupRegistryValue& value : package.registry) {
        HKEY key = nullptr;
        WideText keyName = Wide(value.key), valueName = Wide(value.name);
        // Opens the key if it exists and makes it if not, so both cases go on alike.
        if (RegCreateKeyExW(RootKey(value.root), keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return *error = "the registry key " + value.key + " cannot be made", false;
        LONG status;
        // Without buffers the query asks just whether the value exists; if it does, a no-clobber
        // value is left as it is and counts as done.
        bool keep = (value.type & cabinet::kValueNoClobber) &&
                    RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (keep) {
            status = ERROR_SUCCESS;
        } else if ((value.type & cabinet::kValueTypeMask) == cabinet::kValueDword) {
            status = RegSetValueExW(key, valueName.c_str(), 0, REG_DWORD, value.data.data(), 4);
        } else {
            std::string text;
            // The result can be ignored because CheckCabinet has already run the same conversion
            // with success.
            ValueText(value, &text);
            WideText wide = Wide(text);
            // The length is in bytes and includes the terminator: "ab" counts as three characters.
            status = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                    static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR)));
        }
        // Closed before the status is looked at, so the error return does not leave the key open.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) return *error = "the registry value under " + value.key + " cannot be set", false;
    }
    return true;
}

} // namespace home
