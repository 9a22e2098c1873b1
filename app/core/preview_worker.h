// The thread that reads and decodes previews off the window's thread. It holds one request at a time:
// a request made while another waits replaces it, so that a run of moves makes only the previews that
// are still wanted when the thread is free.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zuv::app {

class PreviewWorker {
public:
    PreviewWorker();
    // Waits for the request being worked on; one still waiting is dropped.
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Runs `work` on the worker's thread, unless a later request comes first.
    void Request(std::function<void()> work);

private:
    void Serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> waiting_;
    bool closing_ = false;
    std::thread thread_;  // last: started once the members above exist
};

}  // namespace zuv::app
