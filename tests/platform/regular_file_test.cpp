#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "platform/RegularFile.h"
#include "support/TempFolder.h"

// Only regular files open; a FIFO is refused at once instead of blocking the caller.
TEST(RegularFile, OpensOnlyRegularFiles)
{
    pxtest::TempFolder folder("regular");
    const std::string file = folder / "plain.txt";
    std::ofstream(file) << "text";
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool opens;
        bool notRegular;
    } cases[] = {
        {file, true, false},
        {fifo, false, true},
        {folder.Path(), false, true},
        {folder / "missing", false, false},
    };
    for (const Case& c : cases) {
        bool notRegular = true;
        std::FILE* f = OpenRegularFile(c.path, &notRegular);
        EXPECT_EQ(f != nullptr, c.opens) << c.path;
        EXPECT_EQ(notRegular, c.notRegular) << c.path;
        if (f) {
            char buffer[8] = {};
            EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
            std::fclose(f);
        }
    }
    errno = 0;
    EXPECT_EQ(OpenRegularFileDescriptor(folder / "missing"), -1);
    EXPECT_EQ(errno, ENOENT);
}
