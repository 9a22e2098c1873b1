// Threads that work through the items posted to them, each as soon as a thread is free, while the
// thread that posted them waits for each one in its own turn: how unpacking writes files and making a
// package compresses pieces on several threads, with results taken in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zuv {

// `Item` has a `bool done`, which the pool sets, under its lock, once the item's work has returned.
template <typename Item>
class WorkerPool {
public:
    // `perThread` is called once on each thread, for that thread's own worker (its own buffers, its
    // own compressor); the worker must not throw.
    WorkerPool(unsigned count, std::function<std::function<void(Item&)>()> perThread)
        : perThread_(std::move(perThread)) {
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
    }
    // Items still waiting stay undone: a run that ends early leaves them.
    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(Item& item) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(&item);
            wake = idle_ > 0;
        }
        if (wake) wake_.notify_one();
    }

    // Waits until `item` is done; `meanwhile`, where given, is called every `every` while it waits. One
    // thread awaits at a time: the one that posts.
    void Await(Item& item, const std::function<void()>& meanwhile = {},
               std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
        std::unique_lock lock(mutex_);
        while (!item.done) {
            awaited_ = &item;
            if (!meanwhile) {
                done_.wait(lock, [&item] { return item.done; });
                break;
            }
            done_.wait_for(lock, every);
            lock.unlock();
            meanwhile();
            lock.lock();
        }
        awaited_ = nullptr;
    }

    // Waits until `item` is done, or for `limit` at most: whether it is done.
    bool AwaitFor(Item& item, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        awaited_ = &item;
        const bool done = done_.wait_for(lock, limit, [&item] { return item.done; });
        awaited_ = nullptr;
        return done;
    }

private:
    void Serve() {
        const std::function<void(Item&)> work = perThread_();
        std::unique_lock lock(mutex_);
        while (true) {
            if (!closing_ && pending_.empty()) {
                ++idle_;
                wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
                --idle_;
            }
            if (closing_) return;
            Item* item = pending_.front();
            pending_.pop_front();
            lock.unlock();
            work(*item);
            lock.lock();
            item->done = true;
            // Only the item awaited wakes the waiter: a wake for each item costs more than small
            // items take.
            if (item == awaited_) done_.notify_one();
        }
    }

    std::function<std::function<void(Item&)>()> perThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Item*> pending_;
    const Item* awaited_ = nullptr;
    unsigned idle_ = 0;  // threads waiting for an item
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zuv
