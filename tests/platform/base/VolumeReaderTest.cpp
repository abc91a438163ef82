// Reads of a volume on reader threads: answers and faults come back as they are, a read that
// does not return is given up after the limit while the caller keeps being called back, and
// the threads it leaves behind stay within the bound.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"
#include "platform/base/VolumeReader.h"

namespace {

using namespace std::chrono_literals;

// Reads that wait on it until Open; shared with the reads, which may outlive a test's scope.
struct Gate {
    void Wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void Open() {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

class VolumeReaderTest : public ::testing::Test {
  protected:
    VolumeReaderTest() { services.volumeReadLimitMs = 100; }
    ~VolumeReaderTest() override { gate->Open(); }

    // Waits (bounded) until the reader has no thread held up any more.
    static bool AllReturned(const rb::VolumeReader& reader) {
        for (int i = 0; i < 500 && reader.StuckThreads() > 0; ++i)
            std::this_thread::sleep_for(10ms);
        return reader.StuckThreads() == 0;
    }

    rb::Services services = rb::CurrentServices();
    rb::ScopedServices scope{services};
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(VolumeReaderTest, AnswersAndFaultsComeBackFromTheReaderThread) {
    int waited = 0;
    rb::VolumeReader reader([&waited] { ++waited; });
    const auto caller = std::this_thread::get_id();
    EXPECT_EQ(reader([] { return 42; }), 42);
    EXPECT_NE(reader([] { return std::this_thread::get_id(); }), caller);
    EXPECT_THROW(reader([]() -> int { throw rb::NilObjectException(); }), rb::NilObjectException);
    EXPECT_THROW(reader([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
    // A read slower than a wait slice, well within the limit: answered, with callbacks meanwhile.
    EXPECT_EQ(reader([] {
                  std::this_thread::sleep_for(40ms);
                  return 7;
              }),
              7);
    EXPECT_GT(waited, 0);
    EXPECT_EQ(reader.StuckThreads(), 0);
}

// A read that never returns is given up; its subject is not read again; past the bound nothing
// more is started; threads come back when their reads return.
TEST_F(VolumeReaderTest, StuckReadsAreGivenUpWithinTheBound) {
    rb::VolumeReader reader;
    const auto stuck = [g = gate] {
        g->Wait();
        return 1;
    };
    EXPECT_EQ(reader(QStringLiteral("/v/a"), stuck), std::nullopt);
    EXPECT_EQ(reader.StuckThreads(), 1);
    bool ran = false;
    EXPECT_EQ(reader(QStringLiteral("/v/a"), [&ran] { return ran = true; }), std::nullopt);
    EXPECT_FALSE(ran) << "a subject given up is not read again";
    EXPECT_EQ(reader(QStringLiteral("/v/b"), [] { return 2; }), 2);

    for (int i = 1; i < rb::VolumeReader::kMaxStuckThreads; ++i)
        EXPECT_EQ(reader(stuck), std::nullopt);
    EXPECT_EQ(reader.StuckThreads(), rb::VolumeReader::kMaxStuckThreads);
    std::atomic<bool> started{false};
    EXPECT_EQ(reader([&started] { return started = true; }), std::nullopt);
    EXPECT_FALSE(started) << "nothing is started past the bound";

    gate->Open();
    EXPECT_TRUE(AllReturned(reader));
    EXPECT_EQ(reader(QStringLiteral("/v/c"), [] { return 3; }), 3);
}

// A long read that reports progress (a large folder's listing) is not given up; the limit
// counts from its last progress.
TEST_F(VolumeReaderTest, ProgressKeepsALongReadGoing) {
    rb::VolumeReader reader;
    EXPECT_EQ(reader([] {
                  for (int i = 0; i < 15; ++i) {
                      std::this_thread::sleep_for(20ms);
                      rb::VolumeReadProgress();
                  }
                  return 5;
              }),
              5);
    EXPECT_EQ(reader.StuckThreads(), 0);
}

// A read asked for while another waits (from the waiting callback, as input handled meanwhile
// does) runs on a thread of its own and answers at once.
TEST_F(VolumeReaderTest, ANestedReadDoesNotWaitForTheOuterOne) {
    std::optional<int> inner;
    rb::VolumeReader* self = nullptr;
    rb::VolumeReader reader([&] {
        if (!inner) inner = (*self)([] { return 9; });
    });
    self = &reader;
    const auto stuck = [g = gate] {
        g->Wait();
        return 1;
    };
    EXPECT_EQ(reader(stuck), std::nullopt);
    EXPECT_EQ(inner, 9);
    gate->Open();
    EXPECT_TRUE(AllReturned(reader));
}

}  // namespace
