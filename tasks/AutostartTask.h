// Registers the client to start at logon, or removes that registration: one
// value under the current user's Run key.
#pragma once
#include <string>

#include "base/ModuleLog.h"

namespace us {

constexpr char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunValueName[] = "tovrin";

// The Run value's data for an executable path: the path in double quotes, so
// that Windows cannot split it at a space and start something else.
std::string AutostartCommand(const std::string& executablePath);

class AutostartTask : private ModuleLog {
public:
    // Lines carry the main window's module name: the task is its work.
    AutostartTask() : ModuleLog("DlgMain") {}

    // 1 registers, any other value removes. Runs on the worker thread.
    void Run(int value) const;
};

}  // namespace us
