// The readers the batch and pending imports reach through the program's registry, for a test
// program without the composition root: it registers them once, before its first test, through a
// file of its own that includes this header (the composition root registers the same readers).
#pragma once

#include <gtest/gtest.h>

#include "io/FormatRegistry.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcImportDialog.h"

namespace pxtest {

class BatchImportFormats final : public ::testing::Environment {
public:
    void SetUp() override
    {
        FileFormats().AddReader(MakeGerberFormatReader());
        FileFormats().AddReader(MakeNcLayerFormatReader());
        FileFormats().AddReader(MakeNcToolListFormatReader());
    }
};

}  // namespace pxtest
