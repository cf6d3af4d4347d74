// The Gerber reader fixture over a whole set of the shared test data: every file of a set that
// can be probed read onto the next layer of the fixture's design, each with its own sniffed format.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "support/GerberLayerFile.h"

class GerberSetReaderTest : public GerberReaderTest {
protected:
    // The gerbv example sets in name order; empty without the shared test data.
    static std::vector<std::filesystem::path> GerbvExampleSets()
    {
        namespace fs = std::filesystem;
        const fs::path root = GerberTestdataRoot() / "gerbv-examples";
        std::vector<fs::path> sets;
        if (fs::is_directory(root))
            for (const auto& e : fs::directory_iterator(root))
                if (e.is_directory())
                    sets.push_back(e.path());
        std::sort(sets.begin(), sets.end());
        return sets;
    }
    // A fresh design holding the set's files, in name order, one a layer while layers last.
    void ReadSet(const std::filesystem::path& set)
    {
        namespace fs = std::filesystem;
        TearDown();
        SetUp();
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(set))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        int n = 0;
        for (const fs::path& p : files)
            if (n < Design().GetCount() && pxtest::LoadGerberLayerFile(p, Layer(n)))
                ++n;
    }
};
