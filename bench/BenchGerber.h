// What the Gerber export benchmarks share: a folder of the run for the written files, removed at
// the end, and the output format they write (RS-274-X, inch 2.5, leading zeros suppressed).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "appsvc/Env.h"
#include "io/gerber/FileFormat.h"

struct BenchFolder {
    std::string path;
    explicit BenchFolder(const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
};

inline tagFILEFORMAT BenchGerberFormat()
{
    tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
    out.dialect = kDialectRS274X;
    out.metric = 0;
    out.integerDigits = 2;
    out.decimalDigits = 5;
    out.zeroSuppression = kZeroLeading;
    out.comments = 0;
    return out;
}
