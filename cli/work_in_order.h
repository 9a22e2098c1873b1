// Items worked through on several threads at once while their results are taken in order, as
// `zuv diff` and `zuv grep` print what they find in the order of the table, whatever the threads.
#pragma once

#include <cstddef>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "zuv/common/worker_pool_internal.h"

namespace zuv::cli {

// For each index in 0 .. count - 1: `prepare(index, item)` on this thread, `work(item)` on a worker
// where prepare returned true, then `conclude(item)` on this thread, in index order. Items go to the
// workers in batches, since most take less time than handing one over, and a batch with no work never
// goes to them; at most a few batches per thread wait to be concluded, so that what they hold stays
// bounded.
template <typename Item, typename Prepare, typename Work, typename Conclude>
void WorkInOrder(std::size_t count, unsigned threads, Prepare&& prepare, Work&& work, Conclude&& conclude) {
    if (threads <= 1) {
        Item item;
        for (std::size_t index = 0; index < count; ++index) {
            item = Item{};
            if (prepare(index, item)) work(item);
            conclude(item);
        }
        return;
    }
    struct Batch {
        std::vector<Item> items;
        std::vector<bool> toWork;
        bool done = false;
    };
    constexpr std::size_t BatchSize = 32;
    const std::size_t ahead = std::size_t{4} * threads;
    std::deque<Batch> waiting;  // outlives the pool, whose threads hold its batches
    std::optional<WorkerPool<Batch>> pool;
    pool.emplace(threads, [&work] {
        return [&work](Batch& batch) {
            for (std::size_t i = 0; i < batch.items.size(); ++i) {
                if (batch.toWork[i]) work(batch.items[i]);
            }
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
        batch.toWork.resize(batch.items.size());
        bool anyWork = false;
        for (std::size_t i = 0; i < batch.items.size(); ++i) {
            batch.toWork[i] = prepare(start + i, batch.items[i]);
            anyWork = anyWork || batch.toWork[i];
        }
        if (anyWork) {
            pool->Post(batch);
        } else {
            batch.done = true;  // nothing for the pool: Await returns at once
        }
        if (waiting.size() > ahead) concludeFront();
    }
    while (!waiting.empty()) concludeFront();
}

}  // namespace zuv::cli
