// Application start hook and exit hook.
#include "app/VelkorOLUpdate.h"

#include <commctrl.h>
#include <ole2.h>

#include "app/ServerSetting.h"
#include "app/UIInterface.h"
#include "base/CrashDump.h"
#include "base/Log.h"
#include "toolkit/CPaintManagerUI.h"

namespace app {

// This flag makes the base InitInstance register for restart with the current arguments.
VelkorOLUpdate::VelkorOLUpdate() { m_dwRestartManagerSupportFlags = RESTART_SUPPORT_RESTART; }

BOOL VelkorOLUpdate::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
    // Hosting ActiveX controls needs no framework switch here: the toolkit's
    // browser control is its own container.
    CWinApp::InitInstance();
    // The UI thread becomes a single-threaded apartment for the browser control.
    ::OleInitialize(nullptr);
    // Installed before the log starts, so a crash while the log is being set up is dumped too.
    us::InstallCrashFilter();

    us::InitLog();
    us::LogPlain(us::LOG_STARTUP,
                 "*******************tovrin start*************************************************************************************");

    // GetLastError is read right after CreateMutexW, which returns a handle and sets
    // ERROR_ALREADY_EXISTS when the name is taken.
    m_hMutex = ::CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        us::LogPlain(us::LOG_INFO, "Process is already running,will exit");
        // RunApplication still calls ExitInstance, so the stop line is written for this exit too.
        return FALSE;
    }

    const ServerSetting server = ReadServerSetting(::GetCommandLineW(), TOVRIN_DEFAULT_SERVER);
    if (server.refused)
        us::LogPlain(us::LOG_ERROR, "Invalid server setting --server=%s, using %s", server.refusedValue.c_str(),
                     server.baseAddress.c_str());
    // Set before InitUI, which reads ServerBaseAddress for the size query.
    SetServerBaseAddress(server.baseAddress);

    InitUI(m_hInstance);
    // Blocks until the loop ends; only then does InitInstance return TRUE.
    tk::CPaintManagerUI::MessageLoop();
    return TRUE;
}

int VelkorOLUpdate::ExitInstance() {
    us::LogPlain(us::LOG_SHUTDOWN,
                 "*******************stop**************************************************************************************");
    us::LogTagged(us::LOG_INFO, "UIInterface", "Uninit UI");
    us::UninitLog();
    // Done after the log is closed; when there was no earlier filter, CrashFilter stays installed.
    us::RestorePreviousCrashFilter();
    return 0;
}

}  // namespace app
