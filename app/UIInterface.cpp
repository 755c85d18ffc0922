// Window bootstrap and the size query.
#include "app/UIInterface.h"

#include <json/value.h>

#include <exception>

#include "app/ServerSetting.h"
#include "base/CCUrl.h"
#include "base/Clock.h"
#include "base/JsonHelpers.h"
#include "base/Log.h"
#include "base/StringHelpers.h"
#include "toolkit/CPaintManagerUI.h"
#include "ui/CDlgMain.h"
#include "ui/CDlgPopWindow.h"

std::unique_ptr<ui::wx::CDlgMain> g_pDlgMain;
std::unique_ptr<ui::wx::CDlgPopWindow> g_pDlgPopWindow;

namespace app {
namespace {
// Icon resource given to both windows.
constexpr UINT kIconResourceId = 102;
}  // namespace

std::string WindowSizeUrl(const std::string& baseAddress, int64_t unixTime) {
    // Going through uint64 and uint32 keeps the low 32 bits, and the int32 cast reads them as
    // signed: 4294967301 prints as 5, and 2147483648 prints as -2147483648.
    const int32_t stamp = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(unixTime)));
    return us::FormatString("%s/tovrin-client/getWindowScale.html?time=%d", baseAddress.c_str(), stamp);
}

WindowSize ReadWindowSize(const std::string& reply) {
    // Starts at 990x690; every refusal below returns this default.
    WindowSize size;
    Json::Value root;
    if (!us::ParseJson(reply, root)) return size;
    // The library throws for members of the wrong type or numbers out of the
    // int range: such a reply is as unusable as a missing one.
    try {
        if (!root.isObject()) return size;
        // A reply without "code" reads as 0 and is accepted; {"code":1} gives the default size.
        if (root["code"].asInt() != 0) return size;
        const Json::Value& data = root["data"];
        // A data member of another type, such as an array, is refused; a missing one gives 0x0.
        if (!data.isNull() && !data.isObject()) return WindowSize{};
        WindowSize read;
        // A missing width or height reads as 0: {"code":0,"data":{"width":800}} gives 800x0.
        read.width = data.isNull() ? 0 : data["width"].asInt();
        read.height = data.isNull() ? 0 : data["height"].asInt();
        return read;
    } catch (const std::exception&) {
        return WindowSize{};
    }
}

}  // namespace app

void InitUI(HINSTANCE instance) {
    us::LogTagged(us::LOG_INFO, "UIInterface", "Init UI");
    tk::CPaintManagerUI::SetInstance(instance);

    std::string reply;
    us::CCUrl curl;
    // When curl cannot start, reply stays empty and ReadWindowSize gives the default size.
    if (!curl.Init()) {
        us::LogPlain(us::LOG_ERROR, "init curl failed");
    } else {
        const std::string url = app::WindowSizeUrl(app::ServerBaseAddress(), us::UnixTimeNow());
        // A failed transfer may still have appended part of a body; ReadWindowSize judges whatever
        // reply holds.
        const int code = curl.doHttpGet(url, "", reply);
        if (code != 0) us::LogPlain(us::LOG_INFO, "query [%s] failed. code:%d", url.c_str(), code);
    }
    us::LogPlain(us::LOG_INFO, "get window size return:%s", reply.c_str());
    const app::WindowSize size = app::ReadWindowSize(reply);

    g_pDlgMain.reset();  // a previous object goes before its successor is built
    g_pDlgMain.reset(new ui::wx::CDlgMain(size.width, size.height));
    // The title comes from the object built just before, so Create must follow the reset.
    g_pDlgMain->Create(nullptr, g_pDlgMain->GetWindowTitle().c_str(), WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE,
                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    g_pDlgMain->SetIcon(app::kIconResourceId);
    g_pDlgMain->CenterWindow();
    g_pDlgMain->ShowWindow(true, true);

    // The popup follows the same order as the main window: the old object is destroyed before the
    // new one is built.
    g_pDlgPopWindow.reset();
    g_pDlgPopWindow.reset(new ui::wx::CDlgPopWindow());
    g_pDlgPopWindow->Create(nullptr, g_pDlgPopWindow->GetWindowTitle().c_str(), WS_POPUP, WS_EX_TOPMOST,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    g_pDlgPopWindow->SetIcon(app::kIconResourceId);
    // Created hidden; nothing here shows it.
    g_pDlgPopWindow->ShowWindow(false);
}
