/*
 * Turns the rows' settings into one block of bytes for the cache file and back, and moves a COM
 * object's persisted state into and out of a byte vector. WriteRowCache encodes and then writes;
 * ReadRowCache fetches the file and leaves every check of its contents to ParseRowCache.
 * EncodeRowCache's order of fields and ParseRowCache's order of reads must change together.
 * SaveRow and LoadRow know nothing of that format and use a memory stream for each call.
 */
#include "host/home/row_cache.h"

#include "host/common/guarded_file.h"

#include <cstring>

namespace home {

namespace {

const char kMagic[8] = {'Q', 'T', 'P', 'H', 'O', 'M', 'E', 'C'};
// Raise this with a change of the record layout: a cache with another number is ignored as a whole
// instead of being misread.
const DWORD kVersion = 1;
// A row's record is a few hundred bytes; anything near this is damage.
const DWORD kLargestRecord = 1 << 20;

// Lowest byte first on any machine: 0x00000102 is stored as 02 01 00 00.
void Put32(std::string* out, DWORD value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A cursor over a string it does not own, which must outlive it. A Take that fails moves nothing
// and leaves its target alone.
class Reader {
public:
    explicit Reader(const std::string& data) : data_(data) {}
    bool Take(void* into, std::size_t count) {
        // at_ never passes the size, so the subtraction cannot wrap, while at_ + count could.
        if (data_.size() - at_ < count) return false;
        std::memcpy(into, data_.data() + at_, count);
        at_ += count;
        return true;
    }
    bool Take32(DWORD* value) {
        unsigned char b[4];
        if (!Take(b, 4)) return false;
        *value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
        return true;
    }
    bool AtEnd() const { return at_ == data_.size(); }

private:
    const std::string& data_;
    std::size_t at_ = 0;
};

} // namespace

CacheRead ReadRowCache(const std::string& path, std::vector<CachedRow>* rows, std::string* why) {
    guarded::ReadResult file = guarded::ReadWhole(path);
    if (file.found == guarded::Found::Absent) return CacheRead::Absent;
    if (file.found == guarded::Found::Refused) {
        *why = file.why;
        return CacheRead::Ignored;
    }
    return ParseRowCache(file.bytes, rows, why);
}

CacheRead ParseRowCache(const std::string& data, std::vector<CachedRow>* rows, std::string* why) {
    Reader reader(data);
    char magic[8];
    DWORD version = 0, count = 0;
    if (!reader.Take(magic, 8) || std::memcmp(magic, kMagic, 8) != 0) {
        *why = "it is not a settings cache of this emulator";
        return CacheRead::Ignored;
    }
    if (!reader.Take32(&version) || version != kVersion) {
        *why = "it is from another version (" + std::to_string(version) + ", this emulator writes " +
               std::to_string(kVersion) + ")";
        return CacheRead::Ignored;
    }
    // Rows gather here and reach the caller only after the last check, so an ignored cache leaves
    // `*rows` as it was.
    std::vector<CachedRow> read;
    bool whole = reader.Take32(&count);
    for (DWORD i = 0; whole && i < count; ++i) {
        CachedRow row;
        DWORD size = 0;
        // The order of the reads is the order in the file. The size is held to the limit before
        // the resize, so a damaged length cannot demand gigabytes.
        whole = reader.Take32(&row.row) && reader.Take(&row.clsid, sizeof row.clsid) && reader.Take32(&size) &&
                size <= kLargestRecord;
        if (!whole) break;
        row.bytes.resize(size);
        whole = size == 0 || reader.Take(row.bytes.data(), size);
        read.push_back(std::move(row));
    }
    if (!whole || !reader.AtEnd()) {
        *why = whole ? "it has bytes after its last row" : "it is truncated";
        return CacheRead::Ignored;
    }
    *rows = std::move(read);
    return CacheRead::Loaded;
}

std::string EncodeRowCache(const std::vector<CachedRow>& rows) {
    std::string data(kMagic, sizeof kMagic);
    Put32(&data, kVersion);
    Put32(&data, static_cast<DWORD>(rows.size()));
    for (const CachedRow& row : rows) {
        Put32(&data, row.row);
        // The id is copied as it lies in memory, not through Put32; the parser reads it back the
        // same way.
        data.append(reinterpret_cast<const char*>(&row.clsid), sizeof row.clsid);
        Put32(&data, static_cast<DWORD>(row.bytes.size()));
        data.append(reinterpret_cast<const char*>(row.bytes.data()), row.bytes.size());
    }
    return data;
}

bool WriteRowCache(const std::string& path, const std::vector<CachedRow>& rows, std::string* error) {
    std::string data = EncodeRowCache(rows);
    if (guarded::WriteBeside(path, data, error)) return true;
    *error = "cannot write the settings cache: " + *error;
    return false;
}

HRESULT SaveRow(IUnknown* row, std::vector<BYTE>* bytes) {
    IPersistStream* persist = nullptr;
    HRESULT hr = row->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    IStream* stream = nullptr;
    // TRUE makes the stream free its memory on its last Release.
    hr = CreateStreamOnHGlobal(NULL, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
    persist->Release();
    if (FAILED(hr)) {
        if (stream) stream->Release();
        return hr;
    }
    // The end position gives the length of what was saved. Without the seek back to the start, the
    // read would begin after the data and find nothing.
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER end = {};
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    bytes->assign(static_cast<std::size_t>(end.QuadPart), 0);
    ULONG read = 0;
    if (!bytes->empty()) stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read);
    // Keeps just the bytes that the read delivered.
    bytes->resize(read);
    stream->Release();
    return hr;
}

HRESULT LoadRow(IUnknown* row, const std::vector<BYTE>& bytes) {
    IPersistStream* persist = nullptr;
    HRESULT hr = row->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    IStream* stream = nullptr;
    hr = CreateStreamOnHGlobal(NULL, TRUE, &stream);
    if (SUCCEEDED(hr)) {
        ULONG written = 0;
        if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        LARGE_INTEGER zero = {};
        // Writing leaves the position behind the data, so Load needs the rewind. With no bytes,
        // Load is still called, on an empty stream.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        hr = persist->Load(stream);
        stream->Release();
    }
    persist->Release();
    return hr;
}

} // namespace home
