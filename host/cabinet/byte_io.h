// Little-endian integers in byte buffers, for the cabinet formats: appended
// to a vector, and read within bounds from a span; and the one way their
// readers and writers refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cabinet {

// Sets the reader's or writer's message and answers false.
inline bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

inline void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

inline void SetU32(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void SetU16(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
    out[offset] = static_cast<uint8_t>(value);
    out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A bounded view of bytes. Every read checks that it lies inside.
class ByteSpan {
public:
    ByteSpan(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    bool Has(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }

    bool U16(size_t offset, uint32_t& value) const {
        if (!Has(offset, 2)) return false;
        value = data_[offset] | (data_[offset + 1] << 8);
        return true;
    }
    bool U32(size_t offset, uint32_t& value) const {
        uint32_t low = 0, high = 0;
        if (!U16(offset, low) || !U16(offset + 2, high)) return false;
        value = low | (high << 16);
        return true;
    }
    // The text that ends at the first zero byte before `limit` bytes from
    // offset; false when there is no zero byte there.
    bool Text(size_t offset, size_t limit, std::string& text) const {
        if (offset > size_) return false;
        size_t end = size_ - offset < limit ? size_ - offset : limit;
        for (size_t i = 0; i < end; ++i) {
            if (data_[offset + i] == 0) {
                text.assign(reinterpret_cast<const char*>(data_ + offset), i);
                return true;
            }
        }
        return false;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace cabinet
