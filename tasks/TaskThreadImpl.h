// One worker thread that runs posted values, in posting order, through a
// handler: slow work (registry writes) stays off the UI thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>

#include "base/Log.h"

namespace us {

// The two system calls Start makes, replaceable so tests can make them fail.
struct Win32ThreadApi {
    static HANDLE CreateWakeEvent() { return ::CreateEventW(nullptr, FALSE, FALSE, nullptr); }
    static HANDLE CreateWorker(LPTHREAD_START_ROUTINE procedure, void* parameter, DWORD* id) {
        return ::CreateThread(nullptr, 0, procedure, parameter, 0, id);
    }
};

template <typename T, typename Api = Win32ThreadApi>
class TaskThreadImpl {
public:
    using Handler = std::function<void(const T&)>;

    TaskThreadImpl() { ::InitializeCriticalSection(&m_lock); }

    // Stops the worker and waits, without time limit, for its thread to end;
    // values never taken are dropped.
    ~TaskThreadImpl() {
        m_stop = true;  // before the wake, so a worker woken by it does not drain
        if (m_wake) {
            ::SetEvent(m_wake);
            if (m_thread.handle) {
                ::WaitForSingleObject(m_thread.handle, INFINITE);
                ::CloseHandle(m_thread.handle);
                m_thread.handle = nullptr;
            }
            ::CloseHandle(m_wake);
            m_wake = nullptr;
        }
        ::DeleteCriticalSection(&m_lock);
    }

    TaskThreadImpl(const TaskThreadImpl&) = delete;
    TaskThreadImpl& operator=(const TaskThreadImpl&) = delete;

    // Installs the handler and starts the thread; false when the event or the
    // thread cannot be created (or the worker already runs).
    bool Start(const Handler& handler) {
        if (m_wake) return false;
        if (&handler != &m_handler) m_handler = handler;
        m_wake = Api::CreateWakeEvent();
        if (!m_wake) return false;
        m_thread.body = [this] { Run(); };
        m_thread.handle = Api::CreateWorker(&ThreadHolder::Procedure, &m_thread, &m_thread.id);
        if (!m_thread.handle) {
            ::CloseHandle(m_wake);
            m_wake = nullptr;
            return false;
        }
        return true;
    }

    // From any thread, also from inside the handler.
    void PostTask(const T& value) {
        ::EnterCriticalSection(&m_lock);
        try {
            m_queue.push_back(value);
        } catch (...) {
            ::LeaveCriticalSection(&m_lock);
            throw;
        }
        ::LeaveCriticalSection(&m_lock);
        if (m_wake) ::SetEvent(m_wake);
    }

    // The worker thread, for diagnostics (null when not running).
    HANDLE ThreadHandle() const { return m_thread.handle; }

private:
    struct ThreadHolder {
        HANDLE handle = nullptr;
        DWORD id = 0;
        std::function<void()> body;

        static DWORD WINAPI Procedure(void* parameter) {
            auto* holder = static_cast<ThreadHolder*>(parameter);
            if (holder->body) holder->body();
            return 0;
        }
    };

    bool TakeFront(T* value) {
        ::EnterCriticalSection(&m_lock);
        const bool any = !m_queue.empty();
        if (any) {
            *value = std::move(m_queue.front());
            m_queue.pop_front();
        }
        ::LeaveCriticalSection(&m_lock);
        return any;
    }

    void Run() {
        DWORD timeout = 0;  // the first wait only polls: a value posted before it still runs
        while (!m_stop) {
            if (::WaitForSingleObject(m_wake, timeout) == WAIT_OBJECT_0 && !m_stop) {
                T value;
                while (TakeFront(&value)) {
                    if (!m_handler) continue;
                    // No exception may end the thread: the value is lost, the worker goes on.
                    try {
                        m_handler(value);
                    } catch (...) {
                        LogPlain(LOG_ERROR, "task failed with an exception");
                    }
                }
            }
            timeout = INFINITE;
        }
    }

    Handler m_handler;
    ThreadHolder m_thread;
    CRITICAL_SECTION m_lock;
    std::deque<T> m_queue;
    HANDLE m_wake = nullptr;
    std::atomic<bool> m_stop{false};
};

}  // namespace us
