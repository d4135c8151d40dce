/*
 * Checks queued models on worker threads and on the caller's own, with one mutex guarding the
 * queue and its counters. Workers and a caller waiting in takeOldest share one step: claim a model
 * under the lock, check it unlocked, book the result under the lock. takeOldest reads the front of
 * the queue untested, so a folder must be waiting there.
 */
#include "tree/model_pool.h"

#include <new>
#include <system_error>
#include <utility>

namespace tree {

ModelPool::ModelPool(std::size_t threads, ReadAhead limits, Keep keep) : limits_(limits), keep_(keep) {
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // The system gives no more threads (or no memory for their
            // stacks): the pool works with those it has, the caller's at least.
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

ModelPool::~ModelPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a worker cannot test the flag, miss the notice and then
        // sleep for good.
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool ModelPool::nextJob(Job& job) {
    for (const std::unique_ptr<Pending>& pending : pending_) {
        if (pending->started == pending->checks.size()) continue;
        const bool oldest = pending.get() == pending_.front().get();
        // The oldest folder is exempt: only handing it back lowers heldBytes_, so holding back its
        // models too would leave takeOldest waiting forever.
        if (!oldest && heldBytes_ >= limits_.bytes) return false;
        job.folder = pending.get();
        job.index = pending->started++;
        return true;
    }
    return false;
}

void ModelPool::run(const Job& job, ModelReader& reader, std::unique_lock<std::mutex>& lock) {
    std::exception_ptr failure;
    std::size_t held = 0;
    // Written without the lock: nextJob gives each index out once, and takeOldest moves the
    // results only when all are done.
    ModelCheck& check = job.folder->checks[job.index];
    try {
        check = checkModel(job.folder->folder.path, job.folder->folder.models[job.index], reader, keep_);
        held = heldBy(check);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure && !job.folder->failure) job.folder->failure = failure;
    job.folder->held += held;
    heldBytes_ += held;
    // A failed check counts as done too, or takeOldest would never stop waiting for this folder.
    ++job.folder->done;
    done_.notify_all();
}

void ModelPool::serve() {
    // The thread's own file and loader, kept from model to model.
    ModelReader reader;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) workOrWait(reader, lock, work_);
}

void ModelPool::workOrWait(ModelReader& reader, std::unique_lock<std::mutex>& lock, std::condition_variable& wake) {
    Job job;
    if (nextJob(job)) {
        lock.unlock();
        run(job, reader, lock);
    } else {
        wake.wait(lock);
    }
}

void ModelPool::add(ModelFolder folder) {
    auto pending = std::make_unique<Pending>();
    pending->folder = std::move(folder);
    pending->checks.resize(pending->folder.models.size());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        aheadModels_ += pending->checks.size();
        pending_.push_back(std::move(pending));
    }
    work_.notify_all();
}

bool ModelPool::empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty();
}

bool ModelPool::oldestDue() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) return false;
    const Pending& oldest = *pending_.front();
    // A folder without models is due at once (0 of 0). With a limit of 4096, 4097 models ahead
    // make the oldest due, 4096 do not.
    return oldest.done == oldest.checks.size() || aheadModels_ > limits_.models || heldBytes_ >= limits_.bytes;
}

ReadFolder ModelPool::takeOldest() {
    std::unique_lock<std::mutex> lock(mutex_);
    Pending& oldest = *pending_.front();
    while (oldest.done < oldest.checks.size()) workOrWait(callerReader_, lock, done_);
    std::unique_ptr<Pending> taken = std::move(pending_.front());
    pending_.pop_front();
    aheadModels_ -= taken->checks.size();
    heldBytes_ -= taken->held;
    lock.unlock();
    work_.notify_all();
    // Thrown only after the folder has left the queue and the counters, so the next call gets the
    // folder behind it.
    if (taken->failure) std::rethrow_exception(taken->failure);
    return ReadFolder{std::move(taken->folder), std::move(taken->checks)};
}

}  // namespace tree
