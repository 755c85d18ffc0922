// Windows for tests: a skinned window hosting the browser control, and a
// window that records the messages posted to it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/CWebBrowserUI.h"
#include "ui/CDlgCashierBase.h"

namespace testing_support {

// Deletes the objects behind g_pDlgPopWindow and g_pDlgMain, then their
// windows, which the objects leave alive as the client does at exit.
void DestroyClientWindows();

class BrowserHost : public ui::wx::CDlgCashierBase {
public:
    explicit BrowserHost(const wchar_t* skin = L"DlgMain.xml") : m_skin(skin) {}
    ~BrowserHost() override;
    tk::CWebBrowserUI* Browser();

protected:
    const wchar_t* GetWindowClassName() const override { return L"TovrinTestBrowserHost"; }
    std::wstring GetSkinFile() override { return m_skin; }

private:
    std::wstring m_skin;
};

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const RecordedMessage& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// Keeps the client's own messages (0x0800 and up) and WM_SYSCOMMAND, which it
// does not act on.
class MessageRecorder : public tk::CWindowWnd {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    std::vector<RecordedMessage> messages;

protected:
    const wchar_t* GetWindowClassName() const override { return L"TovrinTestRecorder"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace testing_support
