// Items worked through on several threads at once while their results are taken in order, as
// `zuv diff` and `zuv grep` print what they find in the order of the table, whatever the threads.
#pragma once

#include <cstddef>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "zuv/common/worker_pool.h"

namespace zuv::cli {

// For each index in 0 .. count - 1: `prepare(index, item)` on this thread, `work(item)` on a worker,
// then `conclude(item)` on this thread, in index order. Items go to the workers in batches, since most
// take less time than handing one over; at most a few batches per thread wait to be concluded, so
// that what they hold stays bounded.
template <typename Item, typename Prepare, typename Work, typename Conclude>
void WorkInOrder(std::size_t count, unsigned threads, Prepare&& prepare, Work&& work, Conclude&& conclude) {
    if (threads <= 1) {
        Item item;
        for (std::size_t index = 0; index < count; ++index) {
            item = Item{};
            prepare(index, item);
            work(item);
            conclude(item);
        }
        return;
    }
    struct Batch {
        std::vector<Item> items;
        bool done = false;
    };
    constexpr std::size_t BatchSize = 32;
    const std::size_t ahead = std::size_t{4} * threads;
    std::deque<Batch> waiting;  // outlives the pool, whose threads hold its batches
    std::optional<WorkerPool<Batch>> pool;
    pool.emplace(threads, [&work] {
        return [&work](Batch& batch) {
            for (Item& item : batch.items) work(item);
        };
    });
    auto concludeFront = [&] {
        pool->Await(waiting.front());
        for (Item& item : waiting.front().items) conclude(item);
        waiting.pop_front();
    };
    for (std::size_t start = 0; start < count; start += BatchSize) {
        Batch& batch = waiting.emplace_back();
        batch.items.resize(std::min(BatchSize, count - start));
        for (std::size_t i = 0; i < batch.items.size(); ++i) prepare(start + i, batch.items[i]);
        pool->Post(batch);
        if (waiting.size() > ahead) concludeFront();
    }
    while (!waiting.empty()) concludeFront();
}

}  // namespace zuv::cli
