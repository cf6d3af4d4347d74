// The shared temporary-folder fixture every test program stands on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Gives "<unset>" for a missing variable, which keeps it apart from an empty one and avoids
// building a std::string from null.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "<unset>";
}

TEST(TempFolderFixture, EachProcessHasItsOwnFolders)
{
    const fs::path tmp = Env("TMPDIR");
    const fs::path own = tmp.parent_path();
    EXPECT_EQ(tmp.filename(), "tmp");
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with the prefix.
    EXPECT_EQ(own.filename().string().rfind("core_tests-", 0), 0u) << own;
    EXPECT_EQ(Env("TMP"), tmp.string());
    EXPECT_EQ(Env("TEMP"), tmp.string());
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), (own / "config").string());
    EXPECT_EQ(Env("XDG_DATA_HOME"), (own / "data").string());
    EXPECT_EQ(Env("PRADELIX_HEADLESS"), "1");
    for (const char* sub : {"tmp", "config", "data"})
        EXPECT_TRUE(fs::is_directory(own / sub)) << sub;
}

TEST(TempFolderFixture, FoldersGoUnderTmpdirAndLeaveNothingBehind)
{
    // Made before TMPDIR is redirected, so it lies under the process's own folder and outlives
    // everything created inside it.
    pxtest::TempFolder outer("outer");
    fs::create_directory(outer / "root");
    std::string first, second;
    {
        pxtest::ScopedEnv tmpdir("TMPDIR", outer / "root//");
        // A path ending in slashes has an empty last element and would not equal outer / "root",
        // so TempRoot has to drop them.
        EXPECT_EQ(pxtest::TempRoot(), outer / "root");
        pxtest::TempFolder a("case"), b("case");
        // Kept as strings because the checks after the block run when both folder objects are
        // gone.
        first = a.Path();
        second = b.Path();
        EXPECT_EQ(fs::path(first).parent_path(), outer / "root");
        EXPECT_EQ(fs::path(first).filename().string().rfind("case-", 0), 0u);
        EXPECT_NE(first, second);
        // What a test leaves behind goes too, even a folder nobody may enter.
        fs::create_directories(a / "locked/inner");
        std::ofstream(a / "locked/inner/file") << "x";
        // Without permissions an ordinary user can't list or empty this folder, so the cleanup has
        // to give them back before it can remove the tree.
        fs::permissions(a / "locked", fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::is_empty(outer / "root"));

    // A temporary root that doesn't exist makes the constructor throw; it is not created on the
    // way.
    pxtest::ScopedEnv tmpdir("TMPDIR", outer / "missing");
    EXPECT_THROW(pxtest::TempFolder("case"), std::runtime_error);
}

TEST(TempFolderFixture, ScopedEnvPutsBackWhatWasThere)
{
    ::setenv("PX_SCOPED_PROBE", "before", 1);
    {
        pxtest::ScopedEnv set("PX_SCOPED_PROBE", "inside");
        EXPECT_EQ(Env("PX_SCOPED_PROBE"), "inside");
        // A null value removes the variable. The two guards are destroyed in reverse order, first
        // putting back "inside" and then "before".
        pxtest::ScopedEnv unset("PX_SCOPED_PROBE", nullptr);
        EXPECT_EQ(Env("PX_SCOPED_PROBE"), "<unset>");
    }
    EXPECT_EQ(Env("PX_SCOPED_PROBE"), "before");
    ::unsetenv("PX_SCOPED_PROBE");
    {
        pxtest::ScopedEnv set("PX_SCOPED_PROBE", "inside");
    }
    // The variable did not exist before the guard, so restoring it means removing it, not leaving
    // it empty.
    EXPECT_EQ(Env("PX_SCOPED_PROBE"), "<unset>");
}

}  // namespace
