// The cabinet container: an uncompressed MS-CAB with one folder, written
// and read in memory. The reader takes any cabinet of stored (uncompressed)
// folders and refuses, with a message, whatever it cannot read safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cabinet {

struct CabinetEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// The cabinet of the entries, in their order. The names are stored as given
// (at most 255 bytes each); false and a message when an entry cannot be
// stored (a name too long, more than 65,535 entries, a cabinet over 2 GiB).
bool WriteCabinet(const std::vector<CabinetEntry>& entries, std::vector<uint8_t>& out, std::string& error);

// The entries of a cabinet image; false and a message when it is not a
// cabinet, is truncated or damaged, spans several cabinets or is compressed.
bool ReadCabinet(const uint8_t* data, size_t size, std::vector<CabinetEntry>& entries, std::string& error);

} // namespace cabinet
