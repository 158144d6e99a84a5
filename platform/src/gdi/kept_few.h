// A few entries kept from one drawing call to the next, the oldest given up
// for a new one. The GDI lock guards them.
#pragma once

#include <array>
#include <cstddef>

namespace ce::gdi {

template <class Entry, std::size_t N>
class KeptFew {
public:
    // The one set of these entries; never destroyed: a thread may draw while
    // the process ends.
    static KeptFew& Instance() {
        static auto* kept = new KeptFew;
        return *kept;
    }

    // The first entry that `match` accepts; null when none does.
    template <class Match>
    Entry* Find(Match match) {
        for (Entry& entry : entries_)
            if (match(entry)) return &entry;
        return nullptr;
    }
    // The entry to fill anew: the oldest.
    Entry& Oldest() {
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % N;
        return entry;
    }

private:
    std::array<Entry, N> entries_{};
    std::size_t next_ = 0;
};

} // namespace ce::gdi
