/*
 * Checks the functions that open or read a file only if it is a regular one, by running them over
 * a temporary folder that holds a plain file and a FIFO, and over paths that name a folder or
 * nothing. The first test covers the plain opens, the second the opens and reads that also take a
 * size limit. Both go through a table of cases and compare the result with the reason reported
 * through a pointer.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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
    // Nothing writes to this FIFO, so an ordinary blocking open for reading would wait for a
    // writer and hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The missing path has both flags false: it does not open, yet it must not be reported as a
    // file of the wrong kind.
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
        // Starts as true, so the rows that expect false prove that the call writes the flag on
        // success and for a missing path too.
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
    // Cleared first, so the ENOENT checked below comes from this call and is not left over from
    // the loop.
    errno = 0;
    EXPECT_EQ(OpenRegularFileDescriptor(folder / "missing"), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The imports' bound: a FIFO, a device or a folder is never read, nor a file past the size given;
// a file of that size itself is. Each refusal names its reason and the message the imports give.
TEST(RegularFile, BoundedOpensAndReadsRefuseSpecialAndOversizedFiles)
{
    pxtest::TempFolder folder("bounded");
    const std::string file = folder / "plain.txt";
    std::ofstream(file) << "four";
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The plain file holds four bytes, so a limit of 4 accepts it and a limit of 3 refuses it.
    // /dev/zero never ends but reports a size of 0, so a size check alone would let it through.
    struct Case {
        std::string path;
        std::uint64_t limit;
        FileRefusal why;
    } cases[] = {
        {file, 4, FileRefusal::None},
        {file, 3, FileRefusal::TooLarge},
        {fifo, kMaxImportFileBytes, FileRefusal::NotRegular},
        {"/dev/zero", kMaxImportFileBytes, FileRefusal::NotRegular},
        {folder.Path(), kMaxImportFileBytes, FileRefusal::NotRegular},
        {folder / "missing", kMaxImportFileBytes, FileRefusal::CannotOpen},
        {"", kMaxImportFileBytes, FileRefusal::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at most " + std::to_string(c.limit));
        // No row expects ReadFailed, so finding it after the call means the reason was never set.
        FileRefusal why = FileRefusal::ReadFailed;
        std::FILE* f = OpenRegularFileAtMost(c.path, c.limit, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(f != nullptr, c.why == FileRefusal::None);
        if (f)
            std::fclose(f);

        why = FileRefusal::ReadFailed;
        // The old text shows that a refused read empties the string instead of leaving the
        // caller's earlier contents in it.
        std::string bytes = "old";
        EXPECT_EQ(ReadRegularFile(c.path, c.limit, bytes, &why), c.why == FileRefusal::None);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(bytes, c.why == FileRefusal::None ? "four" : "");

        why = FileRefusal::ReadFailed;
        const std::unique_ptr<std::istream> in = OpenRegularFileStream(c.path, c.limit, &why);
        EXPECT_EQ(why, c.why);
        ASSERT_EQ(in != nullptr, c.why == FileRefusal::None);
        if (in) {
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*in), {}), "four");
        }
    }

    // The stated bound on both sides, with files that take no room on the disk.
    const auto sparse = [&folder](const char* name, std::uint64_t size) {
        const std::string path = folder / name;
        // The temporary stream creates an empty file and closes it at once; resize_file works only
        // on a file that exists.
        std::ofstream{path};
        std::filesystem::resize_file(path, size);
        return path;
    };
    const std::string atLimit = sparse("at-limit.bin", kMaxImportFileBytes);
    const std::string pastLimit = sparse("past-limit.bin", kMaxImportFileBytes + 1);
    FileRefusal why = FileRefusal::ReadFailed;
    std::FILE* f = OpenRegularFileAtMost(atLimit, kMaxImportFileBytes, &why);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(why, FileRefusal::None);
    if (f)
        std::fclose(f);
    // The reason is still None from the file at the limit, so TooLarge must be set by this call,
    // for a single byte too many.
    EXPECT_EQ(OpenRegularFileAtMost(pastLimit, kMaxImportFileBytes, &why), nullptr);
    EXPECT_EQ(why, FileRefusal::TooLarge);

    EXPECT_EQ(FileRefusalMessage("/x/a.dxf", FileRefusal::TooLarge), "File too large: /x/a.dxf");
    for (FileRefusal other : {FileRefusal::CannotOpen, FileRefusal::NotRegular, FileRefusal::ReadFailed})
        EXPECT_EQ(FileRefusalMessage("/x/a.dxf", other), "Can't open /x/a.dxf");
}
