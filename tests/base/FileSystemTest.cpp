// Directory walking, directory creation and path joining.
#include "base/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/TestSupport.h"

using namespace testing_support;

// Each row runs through both JoinPath and JoinPathW, so the narrow and wide forms must agree. An
// empty directory gives the name alone. Exactly one backslash separates the parts, whether the
// directory ends in one or the name starts with two. A bare drive also gets a separator: "C:" +
// "wxlog" gives "C:\wxlog". An empty name still leaves the trailing separator.
TEST(JoinPath, Table) {
    struct Case {
        const char* directory;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "wxlog", "wxlog"},
        {"C:\\app", "wxlog", "C:\\app\\wxlog"},
        {"C:\\app\\", "wxlog", "C:\\app\\wxlog"},
        {"C:\\app", "\\\\wxlog", "C:\\app\\wxlog"},
        {"C:", "wxlog", "C:\\wxlog"},
        {"C:\\app", "", "C:\\app\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(us::JoinPath(c.directory, c.name), c.expected) << c.directory << " + " << c.name;
        EXPECT_EQ(us::JoinPathW(Widen(c.directory), Widen(c.name)), Widen(c.expected));
    }
}

TEST(EnsureDirectoryPath, CreatesEveryMissingLevel) {
    TempDir dir;
    // A null path fails, while an empty path counts as success because there is nothing to create.
    EXPECT_FALSE(us::EnsureDirectoryPath(nullptr));
    EXPECT_TRUE(us::EnsureDirectoryPath(""));
    // Three missing levels under the temporary folder, all created by one call. The attribute
    // check below confirms that the leaf really is a directory.
    const std::string deep = dir.File("a\\b\\c");
    EXPECT_TRUE(us::EnsureDirectoryPath(deep.c_str()));
    EXPECT_TRUE(::GetFileAttributesA(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(us::EnsureDirectoryPath(deep.c_str())) << "existing directories are success";
    // A trailing backslash must still succeed. The existence check on the path without it shows
    // that the real directory "x\y" was made.
    EXPECT_TRUE(us::EnsureDirectoryPath((dir.File("x\\y") + "\\").c_str())) << "trailing backslash";
    EXPECT_TRUE(FileExists(dir.File("x\\y")));
    // A bare drive already exists, so it is accepted as success.
    EXPECT_TRUE(us::EnsureDirectoryPath("C:"));
    WriteWholeFile(dir.File("file"), "x");
    // A regular file named "file" occupies the parent level, so creating "file\sub" must report
    // failure.
    EXPECT_FALSE(us::EnsureDirectoryPath(dir.File("file\\sub").c_str())) << "a file in the way";
    // Six hundred characters are too long for the routine's path buffer, and the call must fail
    // rather than act on a shortened path.
    EXPECT_FALSE(us::EnsureDirectoryPath(std::string(600, 'a').c_str())) << "too long for the path buffer";
}

TEST(WalkDirectory, VisitsFilesSkipsSpecialEntriesAndStopsOnRequest) {
    TempDir dir;
    // Builds a tree with files at three depths, so the flat walk and the recursive walk give
    // different results.
    us::EnsureDirectoryPath(dir.File("sub\\deeper").c_str());
    WriteWholeFile(dir.File("one.log"), "1");
    WriteWholeFile(dir.File("two.log"), "2");
    WriteWholeFile(dir.File("sub\\three.log"), "3");
    WriteWholeFile(dir.File("sub\\deeper\\four.log"), "4");
    // Wine keeps only the DOS attributes (not "temporary"), so the system one stands for the skipped kinds.
    WriteWholeFile(dir.File("system.log"), "s");
    ::SetFileAttributesA(dir.File("system.log").c_str(), FILE_ATTRIBUTE_SYSTEM);

    // Runs one walk and returns each visited path relative to the temporary folder. The list is
    // sorted so that the walk's visiting order does not matter.
    auto collect = [&](bool recursive) {
        std::vector<std::string> seen;
        EXPECT_TRUE(us::WalkDirectory(dir.Path().c_str(), recursive, [&](const char* path, const WIN32_FIND_DATAA& e) {
            const std::string full = path;
            // The path handed to the callback must end in a backslash plus the entry's own
            // cFileName, so the path and the find data describe the same entry.
            EXPECT_EQ(full.substr(full.size() - std::strlen(e.cFileName) - 1), std::string("\\") + e.cFileName);
            // Drops the folder and its separator; for example "<dir>\sub\three.log" becomes
            // "sub\three.log".
            seen.push_back(std::string(path).substr(dir.Path().size() + 1));
            return true;
        }));
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    // Neither list contains system.log or the directory "sub" itself, so only ordinary files reach
    // the callback.
    EXPECT_EQ(collect(false), (std::vector<std::string>{"one.log", "two.log"}));
    EXPECT_EQ(collect(true),
              (std::vector<std::string>{"one.log", "sub\\deeper\\four.log", "sub\\three.log", "two.log"}));

    int calls = 0;
    // Returning false from the callback ends the whole walk, across all levels, after the first
    // entry. The walk still reports success.
    EXPECT_TRUE(us::WalkDirectory(dir.Path().c_str(), true, [&](const char*, const WIN32_FIND_DATAA&) {
        ++calls;
        return false;
    })) << "a walk stopped by its callback still succeeds";
    EXPECT_EQ(calls, 1);
    // A folder that does not exist and a null path both fail.
    EXPECT_FALSE(us::WalkDirectory(dir.File("missing").c_str(), false, [](const char*, const WIN32_FIND_DATAA&) { return true; }));
    EXPECT_FALSE(us::WalkDirectory(nullptr, false, [](const char*, const WIN32_FIND_DATAA&) { return true; }));
    ::SetFileAttributesA(dir.File("system.log").c_str(), FILE_ATTRIBUTE_NORMAL);
}
