// MS-CAB: a 36-byte header, the folders (8 bytes each), the files (16 bytes
// and a name each), then each folder's data blocks (8 bytes and at most
// 32 KiB of data each). Stored data needs no decoder: a block's packed and
// unpacked sizes are equal. Block checksums are written as 0 ("none").
#include "host/cabinet/cabinet_file.h"

#include "host/cabinet/byte_io.h"

namespace cabinet {

namespace {

// Packs files into a stored cabinet in memory and unpacks such cabinets again. WriteCabinet works
// out the full size first, because the header holds the total and the data offset, and then
// appends header, folder record, file records and data blocks in that order. ReadCabinet goes the
// other way: it checks the header, gathers the folders' blocks into contiguous buffers, and cuts
// the files out of them by offset and length. Both report a refusal through Fail, and reads of the
// image go through ByteSpan or follow a bounds check of their own.
const uint32_t kSignature = 0x4643534D; // "MSCF"
const size_t kHeaderBytes = 36;
const size_t kFolderBytes = 8;
const size_t kFileBytes = 16;
const size_t kBlockHeaderBytes = 8;
const size_t kBlockData = 32768;
// The limit counts the terminator, so the writer refuses a name of 256 bytes with >=, and the
// reader looks for the zero within 256 bytes.
const size_t kNameLimit = 256; // 255 bytes and the terminator
const uint32_t kFlagPrevious = 0x0001;
const uint32_t kFlagNext = 0x0002;
const uint32_t kFlagReserve = 0x0004;
const uint32_t kCompressionMask = 0x000F;
const uint32_t kAttributeArchive = 0x20;
// 1 January 2004, 00:00, in the MS-DOS date and time fields.
const uint32_t kDosDate = ((2004 - 1980) << 9) | (1 << 5) | 1;

// One folder as the reader found it: where its blocks start, how many.
struct Folder {
    uint32_t firstBlock;
    uint32_t blocks;
    uint32_t compression;
};

} // namespace

// The limits are checked before out is touched, so a refused call leaves its old contents in
// place.
bool WriteCabinet(const std::vector<CabinetEntry>& entries, std::vector<uint8_t>& out, std::string& error) {
    if (entries.size() > 0xFFFF) return Fail(error, "more than 65535 files for one cabinet");
    size_t filesBytes = 0;
    uint64_t folderBytes = 0;
    for (const CabinetEntry& entry : entries) {
        if (entry.name.empty() || entry.name.size() >= kNameLimit || entry.name.find('\0') != std::string::npos)
            return Fail(error, "a file name of 1 to 255 bytes is needed, not \"" + entry.name + "\"");
        // A file record is 16 bytes, the name and its zero: "a.txt" takes 16 + 5 + 1 = 22.
        filesBytes += kFileBytes + entry.name.size() + 1;
        folderBytes += entry.data.size();
    }
    // Rounds up to whole blocks: 70000 bytes need 3, of 32768, 32768 and 4464 bytes. No data at
    // all needs none.
    uint64_t blocks = (folderBytes + kBlockData - 1) / kBlockData;
    // This has to equal what is appended below, as it goes into the header before the rest exists.
    // One file "a.txt" of 10 bytes gives 36 + 8 + 22 + 8 + 10 = 84.
    uint64_t total = kHeaderBytes + kFolderBytes + filesBytes + blocks * kBlockHeaderBytes + folderBytes;
    // The block count is stored in 16 bits. The size limit also lets the casts to 32 bits below
    // keep their values.
    if (blocks > 0xFFFF || total > 0x7FFFFFFF) return Fail(error, "the files are too large for one cabinet");

    out.clear();
    out.reserve(static_cast<size_t>(total));
    PutU32(out, kSignature);
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(total));
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(kHeaderBytes + kFolderBytes)); // the first file entry
    PutU32(out, 0);
    out.push_back(3); // format 1.3
    out.push_back(1);
    PutU16(out, 1); // folders
    PutU16(out, static_cast<uint32_t>(entries.size()));
    PutU16(out, 0); // flags
    PutU16(out, 0); // set identifier
    PutU16(out, 0); // this cabinet's number in the set

    // The data starts right behind the file records; in the 84-byte example that is 36 + 8 + 22 =
    // 66.
    PutU32(out, static_cast<uint32_t>(kHeaderBytes + kFolderBytes + filesBytes));
    PutU16(out, static_cast<uint32_t>(blocks));
    PutU16(out, 0); // stored

    // A file's position is counted in the folder's unpacked data, without block headers, so a file
    // may begin in one block and end in another.
    uint32_t offset = 0;
    for (const CabinetEntry& entry : entries) {
        PutU32(out, static_cast<uint32_t>(entry.data.size()));
        PutU32(out, offset);
        // Index of the folder, which is 0 because one folder is written.
        PutU16(out, 0);
        PutU16(out, kDosDate);
        PutU16(out, 0);
        PutU16(out, kAttributeArchive);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        offset += static_cast<uint32_t>(entry.data.size());
    }

    // The folder's data is the files one after another, cut into blocks.
    std::vector<uint8_t> folder;
    folder.reserve(static_cast<size_t>(folderBytes));
    for (const CabinetEntry& entry : entries) folder.insert(folder.end(), entry.data.begin(), entry.data.end());
    for (size_t start = 0; start < folder.size(); start += kBlockData) {
        size_t length = folder.size() - start < kBlockData ? folder.size() - start : kBlockData;
        PutU32(out, 0);
        PutU16(out, static_cast<uint32_t>(length));
        PutU16(out, static_cast<uint32_t>(length));
        out.insert(out.end(), folder.begin() + start, folder.begin() + start + length);
    }
    return true;
}

// The entries are cleared at the start and filled one by one, so after false the list may hold the
// files that came before the damage.
bool ReadCabinet(const uint8_t* data, size_t size, std::vector<CabinetEntry>& entries, std::string& error) {
    entries.clear();
    ByteSpan whole(data, size);
    uint32_t signature = 0, total = 0, firstFile = 0, version = 0, folders = 0, files = 0, flags = 0;
    // The signature is tested before the header's length, so a short file of another kind is
    // called "not a cabinet" and not "truncated".
    if (!whole.U32(0, signature) || signature != kSignature) return Fail(error, "not a cabinet (no MSCF signature)");
    if (!whole.Has(0, kHeaderBytes)) return Fail(error, "truncated cabinet: its header is cut short");
    // The results of these reads can be ignored, because the header's 36 bytes were just checked.
    whole.U32(8, total);
    whole.U32(16, firstFile);
    whole.U16(24, version);
    whole.U16(26, folders);
    whole.U16(28, files);
    whole.U16(30, flags);
    if (total > size)
        return Fail(error,
                    "truncated cabinet: " + std::to_string(size) + " of its " + std::to_string(total) + " bytes");
    // The major version is the high byte: the writer's bytes 3 and 1 read as 0x0103, which gives
    // 1.
    if ((version >> 8) != 1)
        return Fail(error, "cabinet format version " + std::to_string(version >> 8) + " is unknown");
    if (flags & (kFlagPrevious | kFlagNext)) return Fail(error, "a cabinet of a multi-part set is not supported");
    // From here on the bounds are the cabinet's own stated size, so bytes that follow it in the
    // buffer are not read.
    ByteSpan cab(data, total);

    size_t offset = kHeaderBytes;
    uint32_t folderReserve = 0, blockReserve = 0;
    if (flags & kFlagReserve) {
        uint32_t headerReserve = 0;
        // The check of four bytes also covers the two single bytes at 38 and 39, which are taken
        // from Data() without a check of their own.
        if (!cab.Has(36, 4) || !cab.U16(36, headerReserve))
            return Fail(error, "damaged cabinet: its reserve sizes are cut short");
        folderReserve = cab.Data()[38];
        blockReserve = cab.Data()[39];
        // The folder list moves behind the reserve: with 20 reserved header bytes it starts at 60,
        // not 36.
        offset = 40 + headerReserve;
    }
    if (folders == 0 && files != 0) return Fail(error, "damaged cabinet: files but no folder");

    std::vector<Folder> folderList;
    for (uint32_t i = 0; i < folders; ++i, offset += kFolderBytes + folderReserve) {
        Folder folder = {};
        if (!cab.U32(offset, folder.firstBlock) || !cab.U16(offset + 4, folder.blocks) ||
            !cab.U16(offset + 6, folder.compression))
            return Fail(error, "damaged cabinet: its folder list is cut short");
        // The low four bits hold the compression type, and 0 means stored.
        if ((folder.compression & kCompressionMask) != 0)
            return Fail(error, "a compressed cabinet is not supported (only stored files)");
        folderList.push_back(folder);
    }

    // Each folder's data, gathered from its blocks.
    std::vector<std::vector<uint8_t>> folderData(folderList.size());
    for (size_t i = 0; i < folderList.size(); ++i) {
        size_t block = folderList[i].firstBlock;
        for (uint32_t b = 0; b < folderList[i].blocks; ++b) {
            uint32_t packed = 0, unpacked = 0;
            if (!cab.U16(block + 4, packed) || !cab.U16(block + 6, unpacked))
                return Fail(error, "damaged cabinet: a data block lies outside the cabinet");
            size_t start = block + kBlockHeaderBytes + blockReserve;
            if (packed != unpacked || unpacked > kBlockData)
                return Fail(error, "damaged cabinet: a stored data block of " + std::to_string(packed) +
                                       " bytes unpacks to " + std::to_string(unpacked));
            if (!cab.Has(start, packed))
                return Fail(error, "damaged cabinet: a data block runs past the cabinet's end");
            folderData[i].insert(folderData[i].end(), cab.Data() + start, cab.Data() + start + packed);
            // Blocks carry no offset of their own; the next one begins where this one's data ends,
            // so one wrong size would misplace those after it.
            block = start + packed;
        }
    }

    // Files that share their folder's bytes would let a small cabinet
    // unpack to far more than it holds: at most the folders' data is taken.
    uint64_t available = 0, taken = 0;
    for (const std::vector<uint8_t>& bytes : folderData) available += bytes.size();
    offset = firstFile;
    for (uint32_t i = 0; i < files; ++i) {
        uint32_t length = 0, start = 0, folder = 0;
        std::string name;
        if (!cab.U32(offset, length) || !cab.U32(offset + 4, start) || !cab.U16(offset + 8, folder))
            return Fail(error, "damaged cabinet: its file list is cut short");
        if (!cab.Text(offset + kFileBytes, kNameLimit, name) || name.empty())
            return Fail(error, "damaged cabinet: a file name without its end");
        // The format keeps the highest index values for files continued from or into another
        // cabinet, which is why the message names that case too.
        if (folder >= folderList.size())
            return Fail(error,
                        "damaged cabinet: \"" + name + "\" lies in a folder that is not there (or in another cabinet)");
        const std::vector<uint8_t>& source = folderData[folder];
        // Comparing with the remainder avoids an overflowing sum, and start is tested first so
        // that the subtraction cannot wrap. With 100 bytes of data and start 90, a length of 20 is
        // refused because 20 > 10.
        if (start > source.size() || length > source.size() - start)
            return Fail(error, "damaged cabinet: \"" + name + "\" runs past its folder's data");
        taken += length;
        // With one folder of 100 bytes, two files that both claim bytes 0 to 99 bring the sum to
        // 200, and the second is refused before it is copied.
        if (taken > available) return Fail(error, "damaged cabinet: its files overlap");
        entries.push_back({name, std::vector<uint8_t>(source.begin() + start, source.begin() + start + length)});
        offset += kFileBytes + name.size() + 1;
    }
    return true;
}

} // namespace cabinet
