// Items worked through on several threads at once while their results are taken in order, as
// `zuv diff` and `zuv grep` print what they find in the order of the table, whatever the threads.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "zuv/common/worker_pool.h"

namespace zuv::cli {

// For each index in 0 .. count - 1: `prepare(index, item)` on this thread, `work(item)` on a worker,
// then `conclude(item)` on this thread, in index order. At most a few items per thread wait to be
// concluded, so that what they hold stays bounded. `Item` has a `bool done` (worker_pool.h).
template <typename Item, typename Prepare, typename Work, typename Conclude>
void WorkInOrder(std::size_t count, unsigned threads, Prepare&& prepare, Work&& work, Conclude&& conclude) {
    if (threads <= 1) {
        for (std::size_t index = 0; index < count; ++index) {
            Item item;
            prepare(index, item);
            work(item);
            conclude(item);
        }
        return;
    }
    const std::size_t ahead = std::size_t{8} * threads;
    std::deque<Item> waiting;  // outlives the pool, whose threads hold its items
    std::optional<WorkerPool<Item>> pool;
    pool.emplace(threads, [&work] { return [&work](Item& item) { work(item); }; });
    auto concludeFront = [&] {
        pool->Await(waiting.front());
        conclude(waiting.front());
        waiting.pop_front();
    };
    for (std::size_t index = 0; index < count; ++index) {
        prepare(index, waiting.emplace_back());
        pool->Post(waiting.back());
        if (waiting.size() > ahead) concludeFront();
    }
    while (!waiting.empty()) concludeFront();
}

}  // namespace zuv::cli
