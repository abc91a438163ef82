#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace scans {

// The `file` tool is run ahead of the ticks, for several items at once: one run for eight
// costs about a third of eight runs, and fewer processes beside the ticks keep them short.
// A new run starts once fewer than kRunsAhead of the next items have one, so that it has a
// few ticks to finish before its first item is taken.
inline constexpr std::size_t kRunsAhead = 4;
inline constexpr std::size_t kRunBatch = 8;

// How long a tick waits for the description of the item it is to take. A run that takes
// longer leaves the item queued for a later tick, so that the window keeps answering while
// the tool reads a slow or stuck volume (the tool's own limit ends such a run).
inline constexpr std::chrono::milliseconds kTickPatience{5};

// Looks at the next kRunBatch elements of `queue` (its end, which the ticks take first). When
// one of the next kRunsAhead has no run started, calls `start` once with every one of them
// that has none (pointers into `queue`, next first). `covered` remembers, by `identity`, the
// elements a run was started for.
template <class Queue, class Identity, class Start>
void StartRunsAhead(const Queue& queue, std::vector<const void*>& covered, Identity identity,
                    Start start) {
    std::vector<const void*> next;
    std::vector<const typename Queue::value_type*> fresh;
    bool soon = false;
    for (auto it = queue.rbegin(); it != queue.rend() && next.size() < kRunBatch; ++it) {
        const void* id = identity(*it);
        if (std::find(covered.begin(), covered.end(), id) == covered.end()) {
            fresh.push_back(&*it);
            soon = soon || next.size() < kRunsAhead;
        }
        next.push_back(id);
    }
    if (soon) {
        start(fresh);
        covered = std::move(next);
    } else {
        // Forget what left the look-ahead, so that a later element at a reused address is
        // not taken for it.
        std::erase_if(covered, [&](const void* id) {
            return std::find(next.begin(), next.end(), id) == next.end();
        });
    }
}

}  // namespace scans
