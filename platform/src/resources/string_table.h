// Looking a string up in a module's resource image.
#pragma once

#include <ceplatform/resource_image.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ce::resources {

enum class StringLookup { Found, NoStringTable, NoSuchBlock };

struct StringResource {
    StringLookup result;
    // The resource's own text, not terminated; the unit before it is its
    // length. Empty for an id that its block leaves out.
    std::u16string_view text;
};

// Only the low 16 bits of the id count, as resource ids are 16-bit. A block
// whose counted strings run past its end is treated as missing.
StringResource FindString(const CeResourceImage& image, std::uint32_t id);

} // namespace ce::resources
