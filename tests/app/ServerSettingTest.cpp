// Reading the --server setting and the framework's command-line split.
#include "app/ServerSetting.h"

#include <gtest/gtest.h>

#include "app/WinApp.h"

TEST(ServerSetting, Table) {
    const std::string fallback = "http://127.0.0.1:8080";
    struct Case {
        const wchar_t* commandLine;
        const char* address;
        bool refused;
    } cases[] = {
        {L"tovrin.exe", "http://127.0.0.1:8080", false},
        {L"tovrin.exe --server=http://10.0.0.2", "http://10.0.0.2", false},
        {L"\"C:\\Program Files\\tovrin\\tovrin.exe\" --server=https://pay.cafe:8443/", "https://pay.cafe:8443", false},
        {L"tovrin.exe --server=HTTP://Cafe/base/", "HTTP://Cafe/base", false},
        {L"tovrin.exe --server=http://a --server=http://b", "http://b", false},
        {L"tovrin.exe --server=ftp://cafe", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=cafe:8080", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://:80", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://cafe:0", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://cafe:65536", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://cafe:8o", "http://127.0.0.1:8080", true},
        {L"tovrin.exe \"--server=http://cafe/a b\"", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://cafe/?x=1", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://cafe/#top", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server=http://caf\u4e2d", "http://127.0.0.1:8080", true},
        {L"tovrin.exe --server", "http://127.0.0.1:8080", false},
    };
    for (const Case& c : cases) {
        // The function takes the whole command line, program name included.
        const app::ServerSetting s = app::ReadServerSetting(c.commandLine, fallback);
        EXPECT_EQ(s.baseAddress, c.address) << c.commandLine;
        EXPECT_EQ(s.refused, c.refused) << c.commandLine;
    }
    // refusedValue keeps the text after "--server=" exactly as given.
    EXPECT_EQ(app::ReadServerSetting(L"x --server=gopher://h", fallback).refusedValue, "gopher://h");
}

TEST(CommandLineArguments, Table) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* arguments;
    } cases[] = {
        {L"tovrin.exe", L""},
        {L"tovrin.exe --server=http://a", L"--server=http://a"},
        {L"\"C:\\Program Files\\tovrin.exe\"  --server=http://a x", L"--server=http://a x"},
        {L"\"C:\\unterminated", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::CommandLineArguments(c.commandLine), c.arguments) << c.commandLine;
    EXPECT_EQ(app::CommandLineArguments(nullptr), L"");
}
