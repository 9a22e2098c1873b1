/*
 * One thread serves a one-slot mailbox. Request overwrites the slot under the mutex and wakes
 * Serve, which empties the slot and runs the work unlocked.
 */
#include "app/core/preview_worker.h"

#include <utility>

namespace zuv::app {

PreviewWorker::PreviewWorker() : thread_([this] { Serve(); }) {}

PreviewWorker::~PreviewWorker() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        waiting_ = nullptr;
    }
    wake_.notify_one();
    thread_.join();
}

void PreviewWorker::Request(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(work);
    }
    wake_.notify_one();
}

void PreviewWorker::Serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return closing_ || waiting_; });
        if (closing_) return;
        // Emptying the slot before unlocking lets a Request made during the work wait for the next
        // pass instead of being lost or run twice.
        const std::function<void()> work = std::exchange(waiting_, nullptr);
        lock.unlock();
        work();
        lock.lock();
    }
}

}  // namespace zuv::app
