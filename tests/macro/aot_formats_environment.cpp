// The AOT keywords reach their reader and writer through the program's registry of file formats,
// which the composition root fills; this test program has no composition root, so it registers
// the two itself once, before the first test.
#include <gtest/gtest.h>

#include "io/FormatRegistry.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotImport.h"

namespace {

class AotFormatsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        FileFormats().AddReader(MakeAotFormatReader());
        FileFormats().AddWriter(MakeAotFormatWriter());
    }
};

[[maybe_unused]] const ::testing::Environment* const kAotFormats =
    ::testing::AddGlobalTestEnvironment(new AotFormatsEnvironment);

}  // namespace
