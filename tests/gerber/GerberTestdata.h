// Where the shared Gerber test data lies, and how its sets are told apart.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string_view>

// The build's shared test data, or the folder PRADELIX_SHARED_TESTDATA names.
inline std::filesystem::path GerberTestdataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return std::filesystem::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber";
}

// The format documentation's example snippets: the "-examples" sets other than gerbv's.
inline bool IsFormatExampleSet(std::string_view set)
{
    return set.find("-examples") != std::string_view::npos && set.rfind("gerbv-", 0) != 0;
}
