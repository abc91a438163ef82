#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace scans {

// How many of the next queued items have the `file` tool started for them: with two, one
// slow run still finishes before its tick comes.
inline constexpr std::size_t kRunsAhead = 2;

// Calls `start` for each of the last kRunsAhead elements of `queue` (the next the ticks take)
// that was not among them at the previous call; `covered` remembers them by `identity`.
template <class Queue, class Identity, class Start>
void StartRunsAhead(const Queue& queue, std::vector<const void*>& covered, Identity identity,
                    Start start) {
    std::vector<const void*> next;
    for (auto it = queue.rbegin(); it != queue.rend() && next.size() < kRunsAhead; ++it) {
        const void* id = identity(*it);
        next.push_back(id);
        if (std::find(covered.begin(), covered.end(), id) == covered.end()) start(*it);
    }
    covered = std::move(next);
}

}  // namespace scans
