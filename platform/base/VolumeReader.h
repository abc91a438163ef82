#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace rb {

// What stands between the program and the Mac volume: told the native path before each read
// of it (a listing, a status, an attribute, a file's bytes). The real volume needs nothing
// here (Services::volumeReads left empty); a test's stand-in may hold a read up, as a network
// share that went away does.
class VolumeReads {
  public:
    virtual ~VolumeReads() = default;
    virtual void WillRead(const QByteArray& nativePath) = 0;
};

// How often a wait for a read of the volume lets its caller's `waiting` run: well within a frame.
inline constexpr std::chrono::milliseconds kVolumeWaitSlice{4};

// Tells the installed VolumeReads, if any, of a read of `nativePath`.
void WillReadVolume(const QByteArray& nativePath);

// How long a read may go without progress before it is given up (Services::volumeReadLimitMs,
// else 3 s).
std::chrono::milliseconds VolumeReadLimit();

// Called now and then by a long read that runs on a VolumeReader (a folder's listing): it is
// still moving, so its limit counts from now. Does nothing on other threads.
void VolumeReadProgress();

// Reads of one volume done on reader threads of their own, so that a read that never returns
// cannot hold up the thread that asks. Read waits for the answer, calling `waiting` every few
// milliseconds meanwhile, and gives the read up after VolumeReadLimit() without progress: the
// answer is then nothing, and the thread stays behind until the read returns. Once
// kMaxStuckThreads threads are held up so, further reads give nothing at once, without
// starting anything. Reads may nest (from `waiting`); each waiting read has a thread of its own.
// One thread uses the object; the reads themselves must not share objects with it.
class VolumeReader {
  public:
    static constexpr int kMaxStuckThreads = 4;

    explicit VolumeReader(std::function<void()> waiting = {});
    // Idle threads end; threads still held up end when their read returns.
    ~VolumeReader();
    VolumeReader(const VolumeReader&) = delete;
    VolumeReader& operator=(const VolumeReader&) = delete;

    // `read()` done on a reader thread: its result, nullopt when it was given up or the reader
    // has too many held-up threads. What `read` raises is raised here. `read` is copied to the
    // thread and must own what it uses (items by value, shared pointers), as it may outlive
    // the call.
    template <class Read>
    auto operator()(Read read) -> std::optional<std::invoke_result_t<Read&>> {
        return (*this)(QString(), std::move(read));
    }
    // The same for a read of `subject` (an item's path): once a read of it was given up, later
    // reads of it give nothing at once, so one stuck item holds up one thread at most.
    template <class Read>
    auto operator()(const QString& subject, Read read)
        -> std::optional<std::invoke_result_t<Read&>> {
        using Result = std::invoke_result_t<Read&>;
        struct Answer {
            std::optional<Result> value;
            std::exception_ptr error;
        };
        auto answer = std::make_shared<Answer>();
        const bool done = Run(subject, [answer, read = std::move(read)]() mutable {
            try {
                answer->value.emplace(read());
            } catch (...) {
                answer->error = std::current_exception();
            }
        });
        if (!done) return std::nullopt;
        if (answer->error) std::rethrow_exception(answer->error);
        return std::move(answer->value);
    }

    // Threads of this reader held up by a read that was given up and has not returned yet.
    int StuckThreads() const;

  private:
    struct Shared;
    struct Worker;
    bool Run(const QString& subject, std::function<void()> job);

    std::function<void()> waiting_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::shared_ptr<Worker>> workers_;  // neither held up nor ended
    QSet<QString> givenUp_;                         // subjects of reads given up
};

}  // namespace rb
