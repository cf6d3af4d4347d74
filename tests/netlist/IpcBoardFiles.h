// A board of the shared test data with its Gerber folder, drill file and IPC-D-356 netlist: found
// beside the checkout (or where PRADELIX_SHARED_TESTDATA says), a packed board unpacked into a
// folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/archive/Archive.h"
#include "support/TempFolder.h"

namespace netlisttest {

inline std::filesystem::path SharedTestdataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return std::filesystem::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

struct BoardFiles {
    std::filesystem::path gerbers, drill, ipc;
    std::unique_ptr<pxtest::TempFolder> unpacked;  // the folder a packed board went into
};

// Nothing when a file is missing (the test data is not there) or a packed board does not unpack.
// The drill of a packed board lies in the archive beside its Gerbers.
inline std::optional<BoardFiles> FindIpcBoard(const char* board, const char* drill, const char* ipc,
                                              const char* zip)
{
    namespace fs = std::filesystem;
    const fs::path root = SharedTestdataRoot();
    BoardFiles f;
    f.gerbers = root / "gerber" / board;
    f.drill = root / "drill" / board / drill;
    f.ipc = root / "ipc356" / board / ipc;
    if (zip) {
        const fs::path packed = root / "gerber" / zip;
        if (!fs::is_regular_file(packed))
            return std::nullopt;
        f.unpacked = std::make_unique<pxtest::TempFolder>("board");
        const bool ok = pxarchive::ExtractArchive(packed.string(), pxarchive::ArchiveKind::Zip,
                                                  pxarchive::TarFilter::None, f.unpacked->Path())
                            .ok;
        EXPECT_TRUE(ok) << packed;
        if (!ok)
            return std::nullopt;
        f.gerbers = f.unpacked->Path();
        f.drill = f.gerbers / drill;
    }
    if (!fs::is_directory(f.gerbers) || !fs::is_regular_file(f.drill) || !fs::is_regular_file(f.ipc))
        return std::nullopt;
    return f;
}

}  // namespace netlisttest
