// The task worker: order, the first poll, stopping and a failed start.
#include "tasks/TaskThreadImpl.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Values are added on the worker thread and read on the test thread, so both go through the mutex;
// Values returns a copy that cannot change under the caller.
class Recorder {
public:
    void Add(int v) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values.push_back(v);
    }
    std::vector<int> Values() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_values;
};

// Thread API policy whose wake event is created normally while creating the worker thread fails,
// so Start takes its failed-thread path.
struct FailingThreadApi {
    static HANDLE CreateWakeEvent() { return ::CreateEventW(nullptr, FALSE, FALSE, nullptr); }
    static HANDLE CreateWorker(LPTHREAD_START_ROUTINE, void*, DWORD*) { return nullptr; }
};

// The reverse case: creating the wake event fails while creating the thread would succeed.
struct FailingEventApi {
    static HANDLE CreateWakeEvent() { return nullptr; }
    static HANDLE CreateWorker(LPTHREAD_START_ROUTINE p, void* a, DWORD* id) { return ::CreateThread(nullptr, 0, p, a, 0, id); }
};

// Kernel plus user time in 100 ns units, each FILETIME joined into 64 bits; e.g. high 1 and low 5
// give 4294967301.
ULONGLONG ThreadCpu100ns(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(thread, &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return ticks(kernel) + ticks(user);
}

}  // namespace

// The value is posted right after Start, possibly before the worker first waits, and must still be
// handled.
TEST(TaskThread, ValuePostedBeforeTheFirstWaitRuns) {
    Recorder seen;
    us::TaskThreadImpl<int> worker;
    ASSERT_TRUE(worker.Start([&](const int& v) { seen.Add(v); }));
    worker.PostTask(7);
    EXPECT_TRUE(WaitFor([&] { return seen.Values().size() == 1; }, 5000));
    EXPECT_EQ(seen.Values(), std::vector<int>{7});
}

TEST(TaskThread, ValuesRunInPostingOrderEachOnce) {
    Recorder seen;
    {
        us::TaskThreadImpl<int> worker;
        ASSERT_TRUE(worker.Start([&](const int& v) { seen.Add(v); }));
        // Fifty rounds of 1, 0, 1 give 150 values in which exactly the indexes with i % 3 == 1,
        // e.g. 1, 4, 7, hold 0.
        for (int round = 0; round < 50; ++round) {
            worker.PostTask(1);
            worker.PostTask(0);
            worker.PostTask(1);
        }
        // The wait happens inside the scope so destruction cannot drop values still queued.
        ASSERT_TRUE(WaitFor([&] { return seen.Values().size() == 150; }, 10000));
    }
    const std::vector<int> values = seen.Values();
    ASSERT_EQ(values.size(), 150u);
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], i % 3 == 1 ? 0 : 1) << i;
}

TEST(TaskThread, HandlerMayPostMoreValues) {
    Recorder seen;
    us::TaskThreadImpl<int> worker;
    ASSERT_TRUE(worker.Start([&](const int& v) {
        seen.Add(v);
        // Posting from inside the handler, on the worker thread, counts down 3, 2, 1, 0 and stops
        // at 0.
        if (v > 0) worker.PostTask(v - 1);
    }));
    worker.PostTask(3);
    EXPECT_TRUE(WaitFor([&] { return seen.Values().size() == 4; }, 5000));
    EXPECT_EQ(seen.Values(), (std::vector<int>{3, 2, 1, 0}));
}

TEST(TaskThread, DestructionWaitsForTheDrainUnderWay) {
    Recorder seen;
    // Manual-reset, so the event stays signalled after the handler sets it, even though it sets it
    // once per value.
    HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        us::TaskThreadImpl<int> worker;
        ASSERT_TRUE(worker.Start([&](const int& v) {
            ::SetEvent(started);
            ::Sleep(300);
            seen.Add(v);
        }));
        worker.PostTask(1);
        worker.PostTask(2);
        // Leaving the scope only after the first handler call has begun puts the destructor in the
        // middle of a drain; at 300 ms per value both 1 and 2 must still be recorded.
        ASSERT_EQ(::WaitForSingleObject(started, 5000), WAIT_OBJECT_0);
    }  // the destructor blocks here
    EXPECT_EQ(seen.Values(), (std::vector<int>{1, 2})) << "the whole drain finished before destruction returned";
    ::CloseHandle(started);
}

TEST(TaskThread, ValuesStillQueuedAtDestructionAreDiscarded) {
    Recorder seen;
    auto worker = std::make_unique<us::TaskThreadImpl<int>>();
    ASSERT_TRUE(worker->Start([&](const int& v) { seen.Add(v); }));
    ::Sleep(200);  // past its first poll, into the wait without time-out
    HANDLE thread = worker->ThreadHandle();
    // Suspending the worker keeps it from seeing the two posts before destruction begins;
    // SuspendThread returns (DWORD)-1 on failure.
    ASSERT_NE(::SuspendThread(thread), static_cast<DWORD>(-1));
    worker->PostTask(1);
    worker->PostTask(2);
    // Let the worker go only once the stop flag is set.
    std::thread resume([thread] {
        ::Sleep(300);
        ::ResumeThread(thread);
    });
    // The destructor runs here while the resume thread frees the worker 300 ms later; the
    // expectation is that the worker finds the stop flag and handles neither value.
    worker.reset();
    resume.join();
    EXPECT_TRUE(seen.Values().empty());
}

TEST(TaskThread, AfterAFailedStartPostingIsSilentAndDestructionImmediate) {
    Recorder seen;
    {
        // Without a thread, the handle is expected to be null, PostTask to do nothing and the
        // destructor to return without waiting.
        us::TaskThreadImpl<int, FailingThreadApi> worker;
        EXPECT_FALSE(worker.Start([&](const int& v) { seen.Add(v); }));
        EXPECT_EQ(worker.ThreadHandle(), nullptr);
        worker.PostTask(1);
    }
    {
        us::TaskThreadImpl<int, FailingEventApi> worker;
        EXPECT_FALSE(worker.Start([&](const int& v) { seen.Add(v); }));
        worker.PostTask(1);
    }
    EXPECT_TRUE(seen.Values().empty());
}

TEST(TaskThread, IdleWorkerUsesNoProcessorTime) {
    Recorder seen;
    us::TaskThreadImpl<int> worker;
    ASSERT_TRUE(worker.Start([&](const int& v) { seen.Add(v); }));
    worker.PostTask(1);
    ASSERT_TRUE(WaitFor([&] { return !seen.Values().empty(); }, 5000));
    const ULONGLONG before = ThreadCpu100ns(worker.ThreadHandle());
    ::Sleep(500);
    // 20 ms is 200000 units of 100 ns, which is 20u * 10000u.
    EXPECT_LT(ThreadCpu100ns(worker.ThreadHandle()) - before, 20u * 10000u) << "under 20 ms in half a second idle";
}
