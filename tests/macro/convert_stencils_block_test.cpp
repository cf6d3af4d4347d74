// The CONVERTSTENCILS block's own lines: NAME names the current stencil shape and FILENAME the
// stencil information file the shape is read from; BY takes item or window.
#include <gtest/gtest.h>

#include <string>

#include "MacroFixture.h"
#include "core/StringTable.h"
#include "macro/Macro.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"

namespace {

class ConvertStencilsBlockTest : public MacroTest {};

TEST_F(ConvertStencilsBlockTest, NameAndFileNameSetTheConversionSettings)
{
    GetStencilConversionSettings().SetFilePath(nullptr);
    Run(Wrap("CONVERTSTENCILS\nNAME \"HP 1\"\nFILENAME \"/rules/StencilRules.ini\"\nBY 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const CStencilConversionSettings& s = GetStencilConversionSettings();
    ASSERT_NE(s.shape.name, 0u);
    EXPECT_EQ(std::string(StringPtr(s.shape.name)), "HP 1");
    EXPECT_EQ(s.filePath, "/rules/StencilRules.ini");
    EXPECT_FALSE(Logged("The keyword CONVERTSTENCILS is not available in this version"));
    GetStencilConversionSettings().SetFilePath(nullptr);
}

TEST_F(ConvertStencilsBlockTest, AFileNameTooLongIsRefused)
{
    GetStencilConversionSettings().SetFilePath("/kept.ini");
    Run(Wrap("CONVERTSTENCILS\nFILENAME \"/" + std::string(300, 'a') + "\"\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(GetStencilConversionSettings().filePath, "/kept.ini");
    GetStencilConversionSettings().SetFilePath(nullptr);
}

}  // namespace
