// Reading models on one thread while another draws those read before: the
// batches go from the reader to the drawer in order, at most two waiting, so
// that the memory they hold stays small.
//
// Whatever either thread throws ends both: the drawer is always joined, and
// the first exception reaches the caller, so that it can report it and its
// own objects are destroyed as usual (the page's temporary file is then
// discarded, never left behind).
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace sideview {

// Thrown by give() and waitUntilDrawn() once the drawer has stopped on an
// exception of its own: nothing more will be drawn, so reading stops too.
struct DrawingStopped {};

template <typename Batch>
class Handover {
public:
    // Waits while two batches wait, then hands `batch` over.
    void give(Batch&& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < 2 || stopped_; });
        if (stopped_) throw DrawingStopped{};
        waiting_.push_back(std::move(batch));
        changed_.notify_all();
    }
    // Waits until every batch handed over is drawn.
    void waitUntilDrawn() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return (waiting_.empty() && !drawing_) || stopped_; });
        if (stopped_) throw DrawingStopped{};
    }
    // No batch follows.
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    // The next batch, or false when there is none left. The batch taken
    // before counts as drawn.
    bool take(Batch& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        drawing_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !waiting_.empty() || finished_; });
        if (waiting_.empty()) return false;
        batch = std::move(waiting_.front());
        waiting_.pop_front();
        drawing_ = true;
        changed_.notify_all();
        return true;
    }
    // The drawer has stopped: the batches waiting are dropped and the
    // reader is woken, to stop as well.
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        waiting_.clear();
        drawing_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    bool drawing_ = false;
    bool finished_ = false;
    bool stopped_ = false;
};

// Calls `read(handover)` on this thread, which hands batches over with
// give(), and `draw(batch)` on another thread for each batch, in order. Returns
// once every batch is drawn. An exception from `draw` stops the reader at its
// next give() and is rethrown here; one from `read` is rethrown here once the
// batches handed over before it are drawn.
template <typename Batch, typename Read, typename Draw>
void readAndDraw(Read&& read, Draw&& draw) {
    Handover<Batch> handover;
    std::exception_ptr drawFailure;
    std::thread drawer([&handover, &draw, &drawFailure] {
        try {
            Batch batch;
            while (handover.take(batch)) draw(batch);
        } catch (...) {
            drawFailure = std::current_exception();
            handover.stop();
        }
    });
    std::exception_ptr readFailure;
    try {
        read(handover);
    } catch (...) {
        readFailure = std::current_exception();
    }
    handover.finish();
    drawer.join();
    // The drawer's failure first: the reader's is then only DrawingStopped.
    if (drawFailure) std::rethrow_exception(drawFailure);
    if (readFailure) std::rethrow_exception(readFailure);
}

}  // namespace sideview
