// The rows' settings cache: what each plug-in row saved through
// IPersistStream at the end of a run, restored into the row at the start of
// the next one. The file is the host's own:
//
//   "QTPHOMEC"  8 bytes
//   version     32 bits, little-endian (1)
//   count       32 bits
//   count times: row position (32 bits, from 1), class identifier
//                (16 bytes), byte count (32 bits), the saved bytes
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace home {

struct CachedRow {
    DWORD row = 0;
    CLSID clsid = {};
    std::vector<BYTE> bytes;
};

enum class CacheRead { Absent, Loaded, Ignored };

// Ignored: the file is from another version, truncated or otherwise not a
// cache; `why` says which, and nothing of it is used.
// A file that is not a regular one (a link, a pipe, a folder) or is too
// large is Ignored too, unread.
CacheRead ReadRowCache(const std::string& path, std::vector<CachedRow>* rows, std::string* why);
// The same of the file's bytes; and the bytes of a cache of `rows`.
CacheRead ParseRowCache(const std::string& data, std::vector<CachedRow>* rows, std::string* why);
std::string EncodeRowCache(const std::vector<CachedRow>& rows);
// Written whole under a new name beside it first (never through a link),
// then moved into place.
bool WriteRowCache(const std::string& path, const std::vector<CachedRow>& rows, std::string* error);

// A row's settings, saved into memory; and loaded back into a row.
HRESULT SaveRow(IUnknown* row, std::vector<BYTE>* bytes);
HRESULT LoadRow(IUnknown* row, const std::vector<BYTE>& bytes);

} // namespace home
