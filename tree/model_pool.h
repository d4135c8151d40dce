// Reads the models of folders on several threads, ahead of their report:
// folders are handed over in the order they are to be reported, their models
// are taken up in that order, and each folder is handed back whole, in the
// same order, once every model of it is checked. What is read ahead is
// bounded by a number of models and a number of bytes held (the side files'
// bytes and the models kept), so that memory stays small whatever the tree:
// beyond either, no model but those of the oldest folder is taken up until
// the oldest is handed back.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tree/model_check.h"
#include "tree/tree_walk.h"

namespace tree {

struct ReadAhead {
    std::size_t models = 4096;     // models handed over and not yet handed back
    std::size_t bytes = 64 << 20;  // held by the checks made and not yet handed back
};

// A folder handed back: its models' checks, in the order of its models.
struct ReadFolder {
    ModelFolder folder;
    std::vector<ModelCheck> checks;
};

class ModelPool {
public:
    // `threads` in all, the caller's among them, as many as the system
    // gives: with one, the caller reads every model when it takes a folder.
    // `keep`: what each check keeps beside its verdict.
    ModelPool(std::size_t threads, ReadAhead limits, Keep keep);
    // Stops the threads once each has finished the model it reads.
    ~ModelPool();
    ModelPool(const ModelPool&) = delete;
    ModelPool& operator=(const ModelPool&) = delete;

    std::size_t threads() const { return threads_.size() + 1; }

    // Hands a folder over; its models are read from now on.
    void add(ModelFolder folder);
    // True when no folder handed over waits to be taken.
    bool empty();
    // True when the oldest folder should be taken now: it is read, or more
    // than the limits allow is ahead.
    bool oldestDue();
    // Hands back the oldest folder once every model of it is read, reading
    // models meanwhile. A check that threw (CheckFailed) throws here.
    ReadFolder takeOldest();

private:
    struct Pending {
        ModelFolder folder;
        std::vector<ModelCheck> checks;
        std::size_t started = 0;  // the models taken up
        std::size_t done = 0;     // the checks made
        std::size_t held = 0;     // the bytes they hold
        std::exception_ptr failure;
    };
    struct Job {
        Pending* folder = nullptr;
        std::size_t index = 0;
    };

    void serve();
    // The next model to take up, if the limits allow one: the oldest
    // folder's always. Called with the lock held.
    bool nextJob(Job& job);
    // Checks the model of `job` with `reader`; called without the lock,
    // takes it to note the check done.
    void run(const Job& job, ModelReader& reader, std::unique_lock<std::mutex>& lock);
    // Takes up the next model with `reader`, or, when there is none, waits on
    // `wake`; called and returns with the lock held.
    void workOrWait(ModelReader& reader, std::unique_lock<std::mutex>& lock, std::condition_variable& wake);

    ReadAhead limits_;
    Keep keep_;
    std::vector<std::thread> threads_;
    ModelReader callerReader_;  // the caller's, when it reads while it waits
    std::mutex mutex_;
    std::condition_variable work_;  // a model to take up, or stop
    std::condition_variable done_;  // a check made
    std::deque<std::unique_ptr<Pending>> pending_;
    std::size_t aheadModels_ = 0;
    std::size_t heldBytes_ = 0;
    bool stop_ = false;
};

}  // namespace tree
