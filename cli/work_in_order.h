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

// For each index in 0 .. count - 1: `prepare(index, item)` on this thread, `work(item)` where prepare
// returned true, then `conclude(item)` on this thread, in index order. `threads` is the number of
// threads in all: this one and threads - 1 workers, and this one takes its share of the work. Items
// are worked in batches, since most take less time than handing one over, and a batch with no work is
// never handed over; at most a few batches per thread wait to be concluded, so that what they hold
// stays bounded.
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
    auto workBatch = [&work](Batch& batch) {
        for (std::size_t i = 0; i < batch.items.size(); ++i) {
            if (batch.toWork[i]) work(batch.items[i]);
        }
    };
    std::optional<WorkerPool<Batch>> pool;
    pool.emplace(threads - 1, [&workBatch] { return workBatch; });
    std::size_t batchesWithWork = 0;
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
        if (anyWork && batchesWithWork++ % threads != threads - 1) {
            pool->Post(batch);
        } else {
            // Every threads-th batch with work is this thread's own. Either way nothing goes to the
            // pool, and Await returns at once.
            if (anyWork) workBatch(batch);
            batch.done = true;
        }
        if (waiting.size() > ahead) concludeFront();
    }
    while (!waiting.empty()) concludeFront();
}

}  // namespace zuv::cli
