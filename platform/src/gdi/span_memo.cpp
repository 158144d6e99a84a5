#include "gdi/span_memo.h"

#include <array>

namespace ce::gdi::memo {

namespace {

constexpr std::size_t kMaxSpans = 512;

struct Memo {
    std::array<Entry, 8> entries;
    std::size_t next = 0;  // the one replaced next
};

// Never destroyed: a thread may draw while the process ends.
Memo& TheMemo() {
    static auto* memo = new Memo;
    return *memo;
}

} // namespace

Entry& Find(const FigureKey& key, bool& found) {
    Memo& memo = TheMemo();
    for (Entry& entry : memo.entries) {
        if (entry.key == key) {
            found = true;
            return entry;
        }
    }
    found = false;
    Entry& entry = memo.entries[memo.next];
    memo.next = (memo.next + 1) % memo.entries.size();
    entry.key = key;
    entry.spans.clear();
    return entry;
}

void Settle(Entry& entry) {
    if (entry.spans.size() <= kMaxSpans) return;
    entry.key = FigureKey(-1, {});
    std::vector<Span>().swap(entry.spans);
}

} // namespace ce::gdi::memo
