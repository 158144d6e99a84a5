// Records the array allocations (new[]) and releases (delete[]) that the
// calling thread makes while an AllocationLog is alive, so that tests can
// check which blocks a string makes and how large they are.
#pragma once

#include <cstddef>
#include <vector>

class AllocationLog {
public:
    AllocationLog();
    ~AllocationLog();
    AllocationLog(const AllocationLog&) = delete;
    AllocationLog& operator=(const AllocationLog&) = delete;

    // Bytes asked for by each new[], in order.
    const std::vector<std::size_t>& Sizes() const { return sizes_; }
    // Number of delete[] of a non-null block.
    std::size_t Releases() const { return releases_; }

    // Called by the replaced allocation operators.
    static void NoteAllocation(std::size_t bytes);
    static void NoteRelease();

private:
    std::vector<std::size_t> sizes_;
    std::size_t releases_ = 0;
    AllocationLog* previous_;
};
