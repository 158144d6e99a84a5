// The package and the cabinet it travels in.
#include "host/cabinet/package.h"

#include "host/cabinet/byte_io.h"
#include "host/cabinet/cabinet_file.h"

#include <cctype>
#include <cstdio>

namespace cabinet {

namespace {

// The three x86 numbers count alike here, so a package marked 386, 486 or 586 passes and any other
// number is refused in ReadPackage.
bool IsX86(uint32_t architecture) {
    return architecture == kArchitectureI386 || architecture == kArchitectureI486 ||
           architecture == kArchitecturePentium;
}

// The entry's number: its extension when that is three digits, else -1.
int EntryNumber(const std::string& name) {
    // The distance from the last dot to the end counts the dot itself, so three digits make 4:
    // "00000app.012" has its dot at 8 and size 12, and gives 12. The -1 for other names stays
    // distinct from 0, the setup file's number.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) return -1;
    int number = 0;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

} // namespace

// Characters other than letters, digits and "_" are dropped before the length is judged.
// "MyApplication.exe" with number 3 becomes "MyAppl~1.003", and "app.exe" with 12 becomes
// "00000app.012". The stem is not unique: "readme_en.txt" and "readme_fr.txt" both give
// "readme~1", and the number keeps them apart.
std::string ShortEntryName(const std::string& name, unsigned number) {
    std::string stem;
    for (char c : name.substr(0, name.rfind('.')))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') stem += c;
    if (stem.size() > 8) stem = stem.substr(0, 6) + "~1";
    while (stem.size() < 8) stem.insert(stem.begin(), '0');
    char digits[8];
    // The remainder keeps the extension at three digits, which EntryNumber needs to read it back.
    std::snprintf(digits, sizeof(digits), ".%03u", number % 1000);
    return stem + digits;
}

bool WritePackage(const Package& package, std::vector<uint8_t>& cabinet, std::string& error) {
    // Numbers start at 1 because 0 is the setup file's, so the highest number given out here is
    // 998.
    if (package.files.size() > 998) return Fail(error, "more than 998 files for one package");
    CeSetup setup;
    setup.architecture = package.architecture;
    setup.minMajor = package.minMajor;
    setup.minMinor = package.minMinor;
    setup.appName = package.appName;
    setup.provider = package.provider;
    setup.registry = package.registry;
    for (size_t i = 0; i < package.files.size(); ++i) {
        const PackageFile& file = package.files[i];
        setup.files.push_back({static_cast<uint16_t>(i + 1), file.directory, file.name, file.flags});
    }
    // The setup file takes the first place; its data is written straight into that entry.
    std::vector<CabinetEntry> entries(1);
    entries[0].name = ShortEntryName(package.appName, 0);
    if (!WriteSetup(setup, entries[0].data, error)) return false;
    // Counting down from the size to 1 keeps the unsigned index from wrapping. Three files give
    // entries .000, .003, .002, .001, each with the number that the setup file lists for it.
    for (size_t i = package.files.size(); i > 0; --i)
        entries.push_back(
            {ShortEntryName(package.files[i - 1].name, static_cast<unsigned>(i)), package.files[i - 1].data});
    return WriteCabinet(entries, cabinet, error);
}

bool ReadPackage(const uint8_t* data, size_t size, Package& package, std::string& error) {
    package = Package();
    std::vector<CabinetEntry> entries;
    if (!ReadCabinet(data, size, entries, error)) return false;
    // This points into `entries`, which must not change until the setup file has been read.
    const CabinetEntry* setupEntry = nullptr;
    for (const CabinetEntry& entry : entries) {
        if (EntryNumber(entry.name) != 0) continue;
        if (setupEntry) return Fail(error, "two setup files (.000) in one cabinet");
        setupEntry = &entry;
    }
    if (!setupEntry) return Fail(error, "no setup file (.000): not a CE installation cabinet");
    CeSetup setup;
    if (!ReadSetup(setupEntry->data.data(), setupEntry->data.size(), setup, error)) return false;
    if (!IsX86(setup.architecture))
        return Fail(error, "the package is for processor type " + std::to_string(setup.architecture) + ", not x86");
    package.appName = setup.appName;
    package.provider = setup.provider;
    package.architecture = setup.architecture;
    package.minMajor = setup.minMajor;
    package.minMinor = setup.minMinor;
    package.registry = setup.registry;
    for (const SetupFile& file : setup.files) {
        // Files are matched by number, not by their short names; if two entries share one, the
        // later is taken. Entries that the setup file does not list are left out.
        const CabinetEntry* found = nullptr;
        for (const CabinetEntry& entry : entries)
            if (EntryNumber(entry.name) == file.number) found = &entry;
        // Number 0 would match the setup file itself, so it is refused even though an entry is
        // found.
        if (!found || file.number == 0)
            return Fail(error,
                        "\"" + file.name + "\" (file " + std::to_string(file.number) + ") is not in the cabinet");
        package.files.push_back({file.directory, file.name, found->data, file.flags});
    }
    return true;
}

} // namespace cabinet
