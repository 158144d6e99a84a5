/*
 * Looks figures up by key, reuses the oldest entry on a miss, and drops span lists too long to
 * keep.
 */
#include "gdi/span_memo.h"

#include "gdi/kept_few.h"

namespace ce::gdi::memo {

namespace {

constexpr std::size_t kMaxSpans = 512;

} // namespace

Entry& Find(const FigureKey& key, bool& found) {
    auto& memo = KeptFew<Entry, 8>::Instance();
    if (Entry* kept = memo.Find([&](const Entry& entry) { return entry.key == key; })) {
        found = true;
        return *kept;
    }
    found = false;
    Entry& entry = memo.Oldest();
    entry.key = key;
    entry.spans.clear();
    return entry;
}

void Settle(Entry& entry) {
    if (entry.spans.size() <= kMaxSpans) return;
    // The key must go along with the spans, or a later lookup would find an empty list and paint
    // nothing.
    entry.key = FigureKey(-1, {});
    std::vector<Span>().swap(entry.spans);
}

} // namespace ce::gdi::memo
