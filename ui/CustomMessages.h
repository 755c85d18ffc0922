// The client's own window messages: always posted, never sent; wParam and
// lParam are plain integers.
#pragma once
#include <windows.h>

namespace ui {
namespace wx {

constexpr UINT WM_CASHIER_CLOSE = 2049;          // hosting window: main quits, popup hides
constexpr UINT WM_CASHIER_SHOW_POP = 2050;       // popup: load the stored address
constexpr UINT WM_CASHIER_DOC_OK = 2051;         // hosting window: popup shows itself
constexpr UINT WM_CASHIER_NAV_ERROR = 2052;      // hosting window: main shows the local error page
constexpr UINT WM_CASHIER_WINDOW_SIZE = 2053;    // main: wParam width, lParam height
constexpr UINT WM_CASHIER_SET_AUTOSTART = 2054;  // main: wParam 1 register, 0 remove

}  // namespace wx
}  // namespace ui
