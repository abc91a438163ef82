#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/base/VolumeReader.h"

// A Mac volume whose reads of chosen paths never return, as a network share that went away:
// a read of a path that contains one of the stuck parts is held until Release (or the object
// goes). A read held on the main thread is let go after a second, so that code that reads
// there shows as a failure (HeldOnMainThread) instead of a test that never ends.
class StuckVolumeReads : public rb::VolumeReads {
  public:
    StuckVolumeReads() = default;
    ~StuckVolumeReads() override {
        Release();
        std::unique_lock lock(mutex_);
        left_.wait(lock, [this] { return held_ == 0; });
    }
    StuckVolumeReads(const StuckVolumeReads&) = delete;
    StuckVolumeReads& operator=(const StuckVolumeReads&) = delete;

    // Called on the holding thread each time a read begins to be held.
    std::function<void()> onHold;

    // Reads of paths that contain `part` are held from now on.
    void StickAt(const QByteArray& part) {
        const std::lock_guard lock(mutex_);
        parts_.push_back(part);
    }

    void WillRead(const QByteArray& nativePath) override {
        const bool onMain = QCoreApplication::instance() != nullptr &&
                            QThread::currentThread() == QCoreApplication::instance()->thread();
        std::unique_lock lock(mutex_);
        bool stuck = false;
        for (const QByteArray& part : parts_) stuck = stuck || nativePath.contains(part);
        if (!stuck || released_) return;
        ++held_;
        if (onMain) ++heldOnMain_;
        lock.unlock();
        if (onHold) onHold();
        lock.lock();
        if (onMain)
            left_.wait_for(lock, std::chrono::seconds(1), [this] { return released_; });
        else
            left_.wait(lock, [this] { return released_; });
        --held_;
        left_.notify_all();
    }

    // Lets every held read go on, and the reads to come.
    void Release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        left_.notify_all();
    }
    // Reads held now.
    int Held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    // Reads that were held on the main thread, ever.
    int HeldOnMainThread() const {
        const std::lock_guard lock(mutex_);
        return heldOnMain_;
    }

  private:
    std::vector<QByteArray> parts_;
    mutable std::mutex mutex_;
    std::condition_variable left_;
    bool released_ = false;
    int held_ = 0;
    int heldOnMain_ = 0;
};
