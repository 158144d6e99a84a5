// The setup file: a 100-byte header of counts and offsets, then the name
// strings, and sections of strings, folders (lists of string numbers),
// files, registry keys (a root and a list of string numbers) and registry
// values, every integer little-endian.
#include "host/cabinet/ce_setup.h"

#include "host/cabinet/byte_io.h"

#include <map>

namespace cabinet {

namespace {

// Turns a CeSetup into the bytes of a setup file and back, and maps folder shortcuts to paths.
// WriteSetup first numbers the directories, registry keys and path parts, then appends the
// sections and fills their offsets into a header reserved at the front. ReadSetup follows those
// offsets and resolves the numbers in order of dependence: strings first, then the folders and
// keys built from them, then the files and values that name those. The numbers are local to one
// setup file, so callers see full paths instead.
const uint32_t kSignature = 0x4543534D; // "MSCE"
const size_t kHeaderBytes = 100;
const size_t kTextLimit = 0xFFFF;

// Empty parts are dropped, so leading, trailing and doubled backslashes make no difference:
// "\Windows\\Fonts" gives "Windows" and "Fonts". A path of nothing but backslashes gives no parts,
// which WriteSetup uses to refuse it.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // When no backslash is left, end is the path's size and start becomes one more than that,
    // which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The string table that the writer builds: each distinct text once.
class StringTable {
public:
    uint16_t Id(const std::string& text) {
        auto found = ids_.find(text);
        if (found != ids_.end()) return found->second;
        // Numbers start at 1 because 0 ends a list of them. The cast could wrap with too many
        // texts, so WriteSetup checks the table's size before it writes any number out.
        uint16_t id = static_cast<uint16_t>(texts_.size() + 1);
        ids_[text] = id;
        texts_.push_back(text);
        return id;
    }
    std::vector<uint16_t> Ids(const std::string& path) {
        std::vector<uint16_t> ids;
        for (const std::string& part : SplitPath(path)) ids.push_back(Id(part));
        return ids;
    }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    std::map<std::string, uint16_t> ids_;
    std::vector<std::string> texts_;
};

void PutIdList(std::vector<uint8_t>& out, const std::vector<uint16_t>& ids) {
    // The length is in bytes and includes the closing 0: two numbers give (2 + 1) * 2 = 6.
    PutU16(out, static_cast<uint32_t>((ids.size() + 1) * 2));
    for (uint16_t id : ids) PutU16(out, id);
    PutU16(out, 0);
}

} // namespace

// Some limits are checked only while sections are being appended, so after false out may hold an
// unfinished file and should be thrown away.
bool WriteSetup(const CeSetup& setup, std::vector<uint8_t>& out, std::string& error) {
    StringTable strings;
    std::vector<std::pair<std::string, uint16_t>> directories;
    // Returns the number of a known directory or adds it under the next one. Paths are compared as
    // written, so "\Windows" and "Windows" get two entries, though with the same list of string
    // numbers.
    auto directoryId = [&](const std::string& path) {
        for (const auto& known : directories)
            if (known.first == path) return known.second;
        uint16_t id = static_cast<uint16_t>(directories.size() + 1);
        directories.push_back({path, id});
        return id;
    };
    std::vector<std::pair<std::pair<uint32_t, std::string>, uint16_t>> hives;
    auto hiveId = [&](uint32_t root, const std::string& key) {
        for (const auto& known : hives)
            if (known.first.first == root && known.first.second == key) return known.second;
        uint16_t id = static_cast<uint16_t>(hives.size() + 1);
        hives.push_back({{root, key}, id});
        return id;
    };
    // This pass registers the directories, and the next one the keys, before anything is written.
    // The later calls of directoryId and hiveId therefore just look numbers up, and the counts in
    // the header stay right.
    for (const SetupFile& file : setup.files) {
        if (file.name.empty() || file.name.size() >= kTextLimit) return Fail(error, "a file without a name");
        if (SplitPath(file.directory).empty()) return Fail(error, "\"" + file.name + "\" has no folder");
        directoryId(file.directory);
    }
    for (const SetupRegistryValue& value : setup.registry) {
        if (SplitPath(value.key).empty()) return Fail(error, "a registry value outside a key");
        hiveId(value.root, value.key);
    }
    // String numbers for every folder and key part, in a first pass.
    std::vector<std::vector<uint16_t>> directoryParts, hiveParts;
    // The parts have to be numbered now because the string section comes before the folder and key
    // sections and must already hold all of their texts.
    for (const auto& directory : directories) directoryParts.push_back(strings.Ids(directory.first));
    for (const auto& hive : hives) hiveParts.push_back(strings.Ids(hive.first.second));
    // Directories and keys need no check of their own: there are at most as many as files and
    // registry values, which are limited here.
    if (strings.Texts().size() > 0xFFFE || setup.files.size() > 0xFFFF || setup.registry.size() > 0xFFFF)
        return Fail(error, "too many entries for a setup file");

    // The header is zeroed and reserved first. Fields that are not set below stay 0, and the
    // section offsets are filled in once out has grown to each section's start.
    out.assign(kHeaderBytes, 0);
    SetU32(out, 0, kSignature);
    SetU32(out, 16, 1);
    SetU32(out, 20, setup.architecture);
    SetU32(out, 24, setup.minMajor);
    SetU32(out, 28, setup.minMinor);
    SetU32(out, 32, setup.maxMajor);
    SetU32(out, 36, setup.maxMinor);
    SetU16(out, 48, static_cast<uint32_t>(strings.Texts().size()));
    SetU16(out, 50, static_cast<uint32_t>(directories.size()));
    SetU16(out, 52, static_cast<uint32_t>(setup.files.size()));
    SetU16(out, 54, static_cast<uint32_t>(hives.size()));
    SetU16(out, 56, static_cast<uint32_t>(setup.registry.size()));

    // Stores where the name starts and its length with the zero, both in 16 bits. The names come
    // straight after the header, so the offsets stay small: "Demo" lies at 100 with length 5, and
    // the provider then starts at 105.
    auto putName = [&](const std::string& text, size_t at) {
        SetU16(out, at, static_cast<uint32_t>(out.size()));
        SetU16(out, at + 2, static_cast<uint32_t>(text.size() + 1));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    };
    if (setup.appName.size() > 255 || setup.provider.size() > 255) return Fail(error, "a name over 255 bytes");
    putName(setup.appName, 84);
    putName(setup.provider, 88);

    SetU32(out, 60, static_cast<uint32_t>(out.size()));
    for (size_t i = 0; i < strings.Texts().size(); ++i) {
        const std::string& text = strings.Texts()[i];
        if (text.size() >= kTextLimit) return Fail(error, "a name over 65534 bytes");
        // Has to be the number that StringTable gave this text, which is its index plus 1.
        PutU16(out, static_cast<uint32_t>(i + 1));
        PutU16(out, static_cast<uint32_t>(text.size() + 1));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    SetU32(out, 64, static_cast<uint32_t>(out.size()));
    for (size_t i = 0; i < directories.size(); ++i) {
        PutU16(out, directories[i].second);
        PutIdList(out, directoryParts[i]);
    }
    SetU32(out, 68, static_cast<uint32_t>(out.size()));
    // A file record has 12 fixed bytes (2 + 2 + 2 + 4 + 2) before the name. ReadSetup steps by the
    // same 12, so a field added here has to be added there as well.
    for (const SetupFile& file : setup.files) {
        PutU16(out, file.number);
        PutU16(out, directoryId(file.directory));
        PutU16(out, file.number);
        PutU32(out, file.flags);
        PutU16(out, static_cast<uint32_t>(file.name.size() + 1));
        out.insert(out.end(), file.name.begin(), file.name.end());
        out.push_back(0);
    }
    SetU32(out, 72, static_cast<uint32_t>(out.size()));
    for (size_t i = 0; i < hives.size(); ++i) {
        PutU16(out, hives[i].second);
        PutU16(out, hives[i].first.first);
        PutU16(out, 0);
        PutIdList(out, hiveParts[i]);
    }
    SetU32(out, 76, static_cast<uint32_t>(out.size()));
    for (size_t i = 0; i < setup.registry.size(); ++i) {
        const SetupRegistryValue& value = setup.registry[i];
        // The length covers the name, its zero and the data together: "Run" with 4 data bytes
        // gives 3 + 1 + 4 = 8. The reader finds the border between them by the zero.
        size_t length = value.name.size() + 1 + value.data.size();
        if (length > 0xFFFF) return Fail(error, "a registry value over 64 KiB");
        PutU16(out, static_cast<uint32_t>(i + 1));
        PutU16(out, hiveId(value.root, value.key));
        PutU16(out, value.substitute ? 1 : 0);
        PutU32(out, value.type);
        PutU16(out, static_cast<uint32_t>(length));
        out.insert(out.end(), value.name.begin(), value.name.end());
        out.push_back(0);
        out.insert(out.end(), value.data.begin(), value.data.end());
    }
    // The sixth section is empty: its count at 58 is still 0 from the zeroed header, and its
    // offset is the end of the file.
    SetU32(out, 80, static_cast<uint32_t>(out.size()));
    // The total length can be set only now that the last section is in place; ReadSetup takes it
    // as the bound for its reads.
    SetU32(out, 8, static_cast<uint32_t>(out.size()));
    return true;
}

namespace {

// A list of string numbers ending in 0, as the path it names: its parts
// joined by "\", rooted at "\" unless it starts with a standard folder.
bool ReadPath(const ByteSpan& span, size_t offset, uint32_t length, const std::map<uint32_t, std::string>& strings,
              bool rooted, std::string& path) {
    // A list holds whole 16-bit numbers and at least its closing 0. Once the full range is checked
    // here, the results of the reads below can be ignored.
    if (length < 2 || length % 2 != 0 || !span.Has(offset, length)) return false;
    path.clear();
    uint32_t id = 0;
    // Stops before the last number, which is tested on its own after the loop. A length of 6 reads
    // parts at 0 and 2 and leaves the closing 0 at 4.
    for (size_t at = 0; at + 2 < length; at += 2) {
        span.U16(offset + at, id);
        auto found = strings.find(id);
        if (found == strings.end()) return false;
        bool first = at == 0;
        // Folders are rooted, so "Windows" and "Fonts" become "\Windows\Fonts", while "%CE1%" and
        // "Demo" become "%CE1%\Demo". Registry keys are not rooted: "Software" and "Demo" give
        // "Software\Demo".
        if (!first || (rooted && found->second.rfind("%CE", 0) != 0)) path += '\\';
        path += found->second;
    }
    span.U16(offset + length - 2, id);
    return id == 0 && !path.empty();
}

} // namespace

// The result is reset at the start and filled along the way, so after false it may hold part of a
// setup.
bool ReadSetup(const uint8_t* data, size_t size, CeSetup& setup, std::string& error) {
    setup = CeSetup();
    ByteSpan whole(data, size);
    uint32_t signature = 0, length = 0;
    if (!whole.U32(0, signature) || signature != kSignature) return Fail(error, "the setup file has no MSCE signature");
    if (!whole.Has(0, kHeaderBytes)) return Fail(error, "the setup file's header is cut short");
    whole.U32(8, length);
    // The stated length may be smaller than the buffer, in which case the rest is ignored, but it
    // has to cover the header. That is why the reads of header fields below need no check.
    if (length > size || length < kHeaderBytes)
        return Fail(error, "the setup file says " + std::to_string(length) + " bytes and has " + std::to_string(size));
    ByteSpan span(data, length);
    uint32_t counts[6] = {}, offsets[6] = {};
    // Six 16-bit counts lie at 48 to 58 and six 32-bit offsets at 60 to 80, in the same section
    // order. The first five sections are read below.
    for (int i = 0; i < 6; ++i) {
        span.U16(48 + 2 * i, counts[i]);
        span.U32(60 + 4 * i, offsets[i]);
    }
    span.U32(20, setup.architecture);
    span.U32(24, setup.minMajor);
    span.U32(28, setup.minMinor);
    span.U32(32, setup.maxMajor);
    span.U32(36, setup.maxMinor);
    uint32_t appAt = 0, providerAt = 0, limit = 0;
    span.U16(84, appAt);
    span.U16(86, limit);
    if (!span.Text(appAt, limit, setup.appName)) return Fail(error, "the setup file's application name is damaged");
    span.U16(88, providerAt);
    span.U16(90, limit);
    if (!span.Text(providerAt, limit, setup.provider)) return Fail(error, "the setup file's provider is damaged");

    std::map<uint32_t, std::string> strings;
    size_t at = offsets[0];
    for (uint32_t i = 0; i < counts[0]; ++i) {
        uint32_t id = 0, textLength = 0;
        std::string text;
        if (!span.U16(at, id) || !span.U16(at + 2, textLength) || !span.Text(at + 4, textLength, text))
            return Fail(error, "the setup file's strings are damaged");
        // If a number occurs twice, the later text replaces the earlier one; folders and keys are
        // stored in the same way.
        strings[id] = text;
        // Steps by the stated length and not by the text's own, so bytes between the text's zero
        // and the end of its record are skipped.
        at += 4 + textLength;
    }
    std::map<uint32_t, std::string> directories;
    at = offsets[1];
    for (uint32_t i = 0; i < counts[1]; ++i) {
        uint32_t id = 0, listLength = 0;
        std::string path;
        if (!span.U16(at, id) || !span.U16(at + 2, listLength) ||
            !ReadPath(span, at + 4, listLength, strings, true, path))
            return Fail(error, "the setup file's folders are damaged");
        directories[id] = path;
        at += 4 + listLength;
    }
    at = offsets[2];
    for (uint32_t i = 0; i < counts[2]; ++i) {
        SetupFile file;
        uint32_t number = 0, directory = 0, nameLength = 0;
        // The 16-bit field at 4 is passed over; the writer puts the file's number there a second
        // time.
        if (!span.U16(at, number) || !span.U16(at + 2, directory) || !span.U32(at + 6, file.flags) ||
            !span.U16(at + 10, nameLength) || !span.Text(at + 12, nameLength, file.name) || file.name.empty())
            return Fail(error, "the setup file's file list is damaged");
        auto found = directories.find(directory);
        if (found == directories.end()) return Fail(error, "\"" + file.name + "\" names a folder that is not listed");
        file.number = static_cast<uint16_t>(number);
        file.directory = found->second;
        setup.files.push_back(file);
        at += 12 + nameLength;
    }
    std::map<uint32_t, std::pair<uint32_t, std::string>> hives;
    at = offsets[3];
    for (uint32_t i = 0; i < counts[3]; ++i) {
        uint32_t id = 0, root = 0, listLength = 0;
        std::string key;
        // The root has to lie in the range from kRootClassesRoot to kRootUsers, or the whole file
        // is refused. The two bytes at 4, which the writer sets to 0, are not looked at.
        if (!span.U16(at, id) || !span.U16(at + 2, root) || !span.U16(at + 6, listLength) ||
            !ReadPath(span, at + 8, listLength, strings, false, key) || root < kRootClassesRoot || root > kRootUsers)
            return Fail(error, "the setup file's registry keys are damaged");
        hives[id] = {root, key};
        at += 8 + listLength;
    }
    at = offsets[4];
    for (uint32_t i = 0; i < counts[4]; ++i) {
        SetupRegistryValue value;
        uint32_t hive = 0, substitute = 0, entryLength = 0;
        // The value's own number at 0 is not read. Text has to find the name's zero within the
        // entry, so the data start worked out below cannot lie past the entry's end.
        if (!span.U16(at + 2, hive) || !span.U16(at + 4, substitute) || !span.U32(at + 6, value.type) ||
            !span.U16(at + 10, entryLength) || !span.Has(at + 12, entryLength) ||
            !span.Text(at + 12, entryLength, value.name))
            return Fail(error, "the setup file's registry values are damaged");
        auto found = hives.find(hive);
        if (found == hives.end()) return Fail(error, "a registry value names a key that is not listed");
        value.root = found->second.first;
        value.key = found->second.second;
        value.substitute = substitute != 0;
        // With the name "Run" and an entry length of 8, the data starts 4 bytes into the entry and
        // is 4 bytes long. A name that fills the entry up to its zero leaves no data.
        const uint8_t* valueData = span.Data() + at + 12 + value.name.size() + 1;
        value.data.assign(valueData, span.Data() + at + 12 + entryLength);
        setup.registry.push_back(value);
        at += 12 + entryLength;
    }
    return true;
}

// Takes the number out of a shortcut and uses it as a position in the table, counted from 1:
// "%CE11%" gives "\Windows\Start Menu\Programs". The order of the table is therefore its meaning,
// and a new folder can only go at the end, with the limit of 17 raised to match.
std::string StandardFolder(const std::string& shortcut) {
    static const char* const kFolders[] = {"\\Program Files",
                                           "\\Windows",
                                           "\\Windows\\Desktop",
                                           "\\Windows\\StartUp",
                                           "\\My Documents",
                                           "\\Program Files\\Accessories",
                                           "\\Program Files\\Communications",
                                           "\\Program Files\\Games",
                                           "\\Program Files\\Pocket Outlook",
                                           "\\Program Files\\Office",
                                           "\\Windows\\Start Menu\\Programs",
                                           "\\Windows\\Start Menu\\Accessories",
                                           "\\Windows\\Start Menu\\Communications",
                                           "\\Windows\\Start Menu\\Games",
                                           "\\Windows\\Fonts",
                                           "\\Windows\\Recent",
                                           "\\Windows\\Start Menu"};
    // The shortest form, "%CE1%", has 5 characters. This test also keeps the subtraction of 4
    // below from wrapping.
    if (shortcut.size() < 5 || shortcut.compare(0, 3, "%CE") != 0 || shortcut.back() != '%') return "";
    // The 4 taken off are "%CE" and the closing "%", so "%CE11%" with 6 characters leaves the 2
    // digits "11".
    std::string digits = shortcut.substr(3, shortcut.size() - 4);
    // With one or two plain digits left, stoi can neither throw nor overflow. A leading zero is
    // accepted: "%CE01%" means the same as "%CE1%".
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return "";
    int number = std::stoi(digits);
    if (number < 1 || number > 17) return "";
    return kFolders[number - 1];
}

} // namespace cabinet
