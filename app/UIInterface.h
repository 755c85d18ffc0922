// Start-up of the windows: the size query, the main window and the popup.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
namespace wx {
class CDlgMain;
class CDlgPopWindow;
}  // namespace wx
}  // namespace ui

// The two windows, owned for the whole life of the process. Destroyed in
// reverse order of definition at exit: the popup first, then the main window.
extern std::unique_ptr<ui::wx::CDlgMain> g_pDlgMain;
extern std::unique_ptr<ui::wx::CDlgPopWindow> g_pDlgPopWindow;

// Asks the interface server for the main window's size, then creates the main
// window (shown, centred, loading the cashier page) and the popup (hidden).
void InitUI(HINSTANCE instance);

namespace app {

constexpr int kDefaultWidth = 990;
constexpr int kDefaultHeight = 690;

struct WindowSize {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};

// The window-size page for a base address and a time stamp (seconds since
// 1970, printed as the signed low 32 bits).
std::string WindowSizeUrl(const std::string& baseAddress, int64_t unixTime);

// Reads the size reply: {"code":0,"data":{"width":W,"height":H}}. Anything
// unusable gives the default size; a missing member reads as 0.
WindowSize ReadWindowSize(const std::string& reply);

}  // namespace app
