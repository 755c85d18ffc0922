// The process-wide log: entry points usable from any thread, and its set-up.
#pragma once
#include "base/LogWriter.h"

namespace us {

// A line without a tag field.
void LogPlain(unsigned level, const char* format, ...) __attribute__((format(ms_printf, 2, 3)));
// A line with an explicit tag ("" gives an empty tag field).
void LogTagged(unsigned level, const char* tag, const char* format, ...) __attribute__((format(ms_printf, 3, 4)));

// Opens "wxlog" beside the executable and attaches the writer; without a
// file the process runs unlogged. A writer already attached is closed and
// detached first.
void InitLog();
// Closes the file and detaches the writer; later lines are dropped.
void UninitLog();

// The attached writer or null. A detached writer stays alive, so a thread
// that read the pointer just before UninitLog still holds a valid object.
LogWriter* CurrentLogWriter();

// Attaches a writer opened elsewhere (tests); the writer must stay alive.
void AttachLogWriter(LogWriter* writer);

}  // namespace us
