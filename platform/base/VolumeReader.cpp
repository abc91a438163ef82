/*
 * Runs each volume read on a detached worker thread while the caller waits on a condition variable
 * in short slices, calling waiting_ between them. Run reuses an idle worker or starts one, and the
 * worker runs the job outside the lock, clears busy and wakes the caller. Workers and the shared
 * mutex, condition variable and stuck count are held by shared pointers, so threads left behind
 * after a give-up outlive the reader.
 */
#include "platform/base/VolumeReader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/Services.h"
#include "platform/base/SignalStack.h"

namespace rb {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDefaultLimit{3000};

}  // namespace

void WillReadVolume(const QByteArray& nativePath) {
    if (VolumeReads* reads = CurrentServices().volumeReads) reads->WillRead(nativePath);
}

std::chrono::milliseconds VolumeReadLimit() {
    const int ms = CurrentServices().volumeReadLimitMs;
    // A zero or negative setting falls back to 3000 ms.
    return ms > 0 ? std::chrono::milliseconds(ms) : kDefaultLimit;
}

struct VolumeReader::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    // Abandoned workers still in their read: raised by Run on a give-up, lowered by the worker
    // when the read ends.
    int stuck = 0;
};

struct VolumeReader::Worker {
    std::function<void()> job;  // set while a read waits to be done
    bool busy = false;          // from handing out a job until it is done
    bool abandoned = false;     // given up: ends once its read returns
    bool quit = false;
    // Steady-clock ticks of the last hand-out or VolumeReadProgress call; atomic because the
    // worker writes it without the mutex while Run reads it.
    std::atomic<SteadyClock::rep> lastProgress{0};
};

namespace {

// The worker whose read runs on this thread, for VolumeReadProgress.
thread_local std::atomic<SteadyClock::rep>* currentProgress = nullptr;

}  // namespace

void VolumeReadProgress() {
    if (currentProgress != nullptr)
        currentProgress->store(SteadyClock::now().time_since_epoch().count());
}

VolumeReader::VolumeReader(std::function<void()> waiting)
    : waiting_(std::move(waiting)), shared_(std::make_shared<Shared>()) {}

VolumeReader::~VolumeReader() {
    const std::lock_guard lock(shared_->mutex);
    // Only workers still listed are told to quit: idle ones end at once, busy ones after their
    // read.
    for (const auto& worker : workers_) worker->quit = true;
    shared_->changed.notify_all();
}

int VolumeReader::StuckThreads() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->stuck;
}

bool VolumeReader::Run(const QString& subject, std::function<void()> job) {
    if (!subject.isEmpty() && givenUp_.contains(subject)) return false;
    std::unique_lock lock(shared_->mutex);
    if (shared_->stuck >= kMaxStuckThreads) return false;
    std::shared_ptr<Worker> worker;
    // Busy workers are skipped, so a nested Run from waiting_ gets a thread of its own.
    for (const auto& w : workers_)
        if (!w->busy) worker = w;
    if (!worker) {
        worker = std::make_shared<Worker>();
        std::thread thread;
        try {
            thread = std::thread(WithSignalStack([shared = shared_, worker] {
                currentProgress = &worker->lastProgress;
                std::unique_lock guard(shared->mutex);
                for (;;) {
                    shared->changed.wait(guard, [&] { return worker->job || worker->quit; });
                    if (!worker->job) return;
                    std::function<void()> work = std::move(worker->job);
                    // A moved-from std::function is left unspecified, so it is emptied to keep the
                    // wait predicate false until the next job.
                    worker->job = nullptr;
                    guard.unlock();
                    work();
                    work = nullptr;  // what the read held goes here, not under the lock
                    guard.lock();
                    worker->busy = false;
                    // An abandoned worker is already out of workers_, so it ends here rather than
                    // waiting for another job.
                    if (worker->abandoned) {
                        --shared->stuck;
                        return;
                    }
                    shared->changed.notify_all();
                }
            }));
        } catch (const std::system_error&) {
            return false;  // no thread to be had (a limit reached): nothing can be read
        }
        thread.detach();
        workers_.push_back(worker);
    }
    worker->busy = true;
    worker->job = std::move(job);
    worker->lastProgress.store(SteadyClock::now().time_since_epoch().count());
    shared_->changed.notify_all();

    const SteadyClock::duration limit = VolumeReadLimit();
    for (;;) {
        if (shared_->changed.wait_for(lock, kVolumeWaitSlice, [&] { return !worker->busy; }))
            return true;
        const SteadyClock::time_point progress{SteadyClock::duration(worker->lastProgress.load())};
        if (SteadyClock::now() - progress >= limit) {
            worker->abandoned = true;
            ++shared_->stuck;
            // Removed so no later Run reuses it and the destructor does not tell it to quit.
            std::erase(workers_, worker);
            if (!subject.isEmpty()) givenUp_.insert(subject);
            return false;
        }
        if (waiting_) {
            // Runs without the lock, as a nested Run locks the same mutex; a read that finishes
            // meanwhile is caught by the next wait_for.
            lock.unlock();
            waiting_();
            lock.lock();
        }
    }
}

}  // namespace rb
