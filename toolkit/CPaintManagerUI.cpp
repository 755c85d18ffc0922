// Toolkit process state and message loop.
#include "toolkit/CPaintManagerUI.h"

namespace tk {
namespace {
HINSTANCE g_instance = nullptr;
}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }

HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }

bool CPaintManagerUI::TranslateMessage(const MSG*) { return false; }

void CPaintManagerUI::MessageLoop() {
    MSG message;
    // GetMessageW gives -1 on an invalid argument, which cannot happen with a
    // null window filter; treat it like WM_QUIT rather than spin.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateMessage(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace tk
