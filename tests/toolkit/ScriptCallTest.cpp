// Calling a global function of a page: Wine's JScript engine plays the page,
// a small fake document hands out its global object as the script object.
#include <gtest/gtest.h>

#include "tests/support/FakeDocument.h"
#include "tests/support/JScriptHost.h"
#include "toolkit/CWebBrowserUI.h"

using Microsoft::WRL::ComPtr;
using testing_support::FakeDocument;
using testing_support::JScriptHost;

namespace {

// AddRef then Release returns the count as it stood, leaving it unchanged, so calls can be checked
// for leaked or lost references.
ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Each page function records its call in calls; refresh records type, value and argument count, so
// "x" gives "string:x:1".
const wchar_t kPage[] =
    L"var calls = [];"
    L"function refresh(x) { calls.push(typeof x + ':' + x + ':' + arguments.length); }"
    L"function pair(a, b) { calls.push(a + '|' + b); }"
    L"function boom() { throw new Error('page error'); }";

}  // namespace

TEST(ScriptCall, GlobalFunctionRunsOnceWithItsStringArguments) {
    JScriptHost page;
    ASSERT_TRUE(page.Ready());
    ASSERT_TRUE(page.Run(kPage)) << page.LastError();
    ComPtr<IDispatch> global = page.GlobalObject();
    ASSERT_NE(global, nullptr);
    FakeDocument document(global.Get());
    // The count is taken after the fake document holds the global, so the later comparison
    // measures only the InvokeScriptOn calls.
    const ULONG globalRefs = RefCount(global.Get());

    EXPECT_TRUE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"refresh", {L"x"}));
    EXPECT_EQ(page.Eval(L"calls.join(',')"), L"string:x:1");
    // An empty string still arrives as one string argument, recorded as "string::1".
    EXPECT_TRUE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"refresh", {L""}));
    EXPECT_EQ(page.Eval(L"calls[1]"), L"string::1") << "an empty string is still an argument";
    EXPECT_TRUE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"pair", {L"first", L"second"}));
    EXPECT_EQ(page.Eval(L"calls[2]"), L"first|second") << "the first string is the first parameter";

    // document.refs back at 1 means each interface the calls obtained was released again.
    EXPECT_EQ(document.refs, 1u) << "every interface released";
    EXPECT_EQ(RefCount(global.Get()), globalRefs);
}

TEST(ScriptCall, MissingOrThrowingFunctionsGiveFalse) {
    JScriptHost page;
    ASSERT_TRUE(page.Ready());
    ASSERT_TRUE(page.Run(kPage)) << page.LastError();
    ComPtr<IDispatch> global = page.GlobalObject();
    FakeDocument document(global.Get());
    const ULONG globalRefs = RefCount(global.Get());

    // An unknown name, a function that throws and an empty name each give false, and none of them
    // runs a page function, so calls stays empty.
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"undefinedFunction", {L"x"}));
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"boom", {L"x"}));
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&document, L"", {L"x"}));
    EXPECT_EQ(page.Eval(L"calls.length"), L"0");

    // A document whose script object is null, and a null document, also give false.
    FakeDocument noScript(nullptr);
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(&noScript, L"refresh", {L"x"}));
    EXPECT_FALSE(tk::CWebBrowserUI::InvokeScriptOn(nullptr, L"refresh", {L"x"}));

    EXPECT_EQ(document.refs, 1u);
    EXPECT_EQ(noScript.refs, 1u);
    EXPECT_EQ(RefCount(global.Get()), globalRefs);
}
