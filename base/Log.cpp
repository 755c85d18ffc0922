// Process-wide writer slot and the free logging functions.
#include "base/Log.h"

#include <atomic>
#include <cstdarg>

#include "base/FileSystem.h"
#include "base/ModulePath.h"

namespace us {
namespace {

// Created on first use; its destructor at process exit destroys a writer
// still attached then.
struct WriterSlot {
    std::atomic<LogWriter*> writer{nullptr};
    ~WriterSlot() { delete writer.exchange(nullptr); }
};

WriterSlot& Slot() {
    static WriterSlot slot;
    return slot;
}

// Writers are never deleted once detached: another thread may still be in
// one. Each InitLog leaks one small object at most, and the process calls it once.
void Detach() {
    if (LogWriter* old = Slot().writer.exchange(nullptr)) old->Close();
}

}  // namespace

LogWriter* CurrentLogWriter() { return Slot().writer.load(); }

void AttachLogWriter(LogWriter* writer) {
    Detach();
    Slot().writer.store(writer);
}

void InitLog() {
    Detach();
    auto* writer = new LogWriter();
    Slot().writer.store(writer);
    if (!writer->Open(JoinPath(ModuleDirectoryA(), "wxlog").c_str(), "tovrin")) {
        Slot().writer.store(nullptr);
        delete writer;  // never published to another thread: InitLog runs before any starts
    }
}

void UninitLog() { Detach(); }

void LogPlain(unsigned level, const char* format, ...) {
    LogWriter* writer = CurrentLogWriter();
    if (!writer) return;
    va_list args;
    va_start(args, format);
    writer->WriteLine(level, nullptr, format, args);
    va_end(args);
}

void LogTagged(unsigned level, const char* tag, const char* format, ...) {
    LogWriter* writer = CurrentLogWriter();
    if (!writer) return;
    va_list args;
    va_start(args, format);
    writer->WriteLine(level, tag ? tag : "", format, args);
    va_end(args);
}

}  // namespace us
