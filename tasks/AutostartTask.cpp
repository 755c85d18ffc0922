// Autostart registration in HKCU\...\Run.
#include "tasks/AutostartTask.h"

#include <windows.h>

#include "base/Log.h"
#include "base/ModulePath.h"
#include "base/ScopedHandle.h"

namespace us {

std::string AutostartCommand(const std::string& executablePath) { return "\"" + executablePath + "\""; }

void AutostartTask::Run(int value) const {
    Log(LOG_INFO, "on task");
    UniqueRegKey key;
    const LONG opened = ::RegOpenKeyExA(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_ALL_ACCESS, key.Put());
    if (opened != ERROR_SUCCESS) {
        LogPlain(LOG_ERROR, "oepn SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run failed. error:%d",
                 static_cast<int>(opened));
        return;
    }
    if (value == 1) {
        const std::string path = ModulePathA();
        // An unusable path is written as empty text rather than as a bare pair of quotes.
        const std::string data = path.empty() ? std::string() : AutostartCommand(path);
        ::RegSetValueExA(key.Get(), kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>(data.size() + 1));
    } else {
        ::RegDeleteValueA(key.Get(), kRunValueName);
    }
    Log(LOG_INFO, "on task end");
}

}  // namespace us
