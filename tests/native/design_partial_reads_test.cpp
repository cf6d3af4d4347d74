// Partial reads of another design file: its specifications and stack-up in place of the design's
// or beside them, and an import context that mirrors the current design's layers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "DesignTableFixture.h"
#include "io/native/DesignPartialReads.h"
#include "io/native/StackupFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

class DesignPartialReadsTest : public DesignTableFixture {
protected:
    DesignPartialReadsTest() : DesignTableFixture("design-partial-reads") {}
    // Written in binary mode, so the stack-up text reaches the reader with its line ends
    // unchanged.
    std::string File(const char* name, const std::string& text)
    {
        const std::string path = m_folder.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // An absent data file gives an empty string; the search for $Spec2581 in the test then fails
    // at once.
    static std::string Fixture()
    {
        std::ifstream in(std::string(PRADELIX_TEST_DATA) + "/stackup/board.stk", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(DesignPartialReadsTest, SpecificationsReplaceTheDesignsOrGoBesideThem)
{
    CLayerTable& t = NewTable();
    CDesignFileContext& ctx = NewContext(t);
    const std::string fixture = Fixture();
    ASSERT_NE(fixture.find("$Spec2581"), std::string::npos);
    const std::string design = File("d.prdx", "$Header\n$EndHeader\n" + fixture);

    // No "$Spec2581": false, and the design keeps what it has.
    ASSERT_TRUE(ReadStackupText(fixture));
    // The sections written back out are the yardstick: later states are compared as text with this
    // one.
    const std::string held = StackupSectionsText();
    EXPECT_FALSE(LoadSpec2581File(ctx, File("none.prdx", "$Header\n$EndHeader\n$Stackup\n$End\n")));
    EXPECT_FALSE(LoadSpec2581File(ctx, m_folder.Path() + "/absent.prdx"));
    // Both refused reads, one without the section and one without a file, must leave the design's
    // stack-up as it was and not empty it first.
    EXPECT_EQ(StackupSectionsText(), held);

    // Emptied first, so that equal text afterwards can only have come from the file.
    ResetDesignStackup();
    ASSERT_TRUE(LoadSpec2581File(ctx, design));
    EXPECT_EQ(StackupSectionsText(), held);

    // Imported beside the design's own: the design's stay as they were.
    ResetDesignStackup();
    std::unique_ptr<pxdb::CStackup> stackup;
    TList<pxdb::CReqSet*> specs;
    ASSERT_TRUE(ImportSpec2581File(ctx, design, stackup, specs));
    EXPECT_NE(stackup, nullptr);
    EXPECT_GT(specs.GetCount(), 0);
    // The design was reset before the import, so anything found here would have been put there by
    // it.
    EXPECT_EQ(DesignStackup(), nullptr);
    EXPECT_EQ(DesignReqSets().GetCount(), 0);
    // The list holds plain pointers that now belong to the caller, who has to delete them; the
    // stack-up is freed by its own pointer.
    specs.DeleteAllObjects();
}

TEST_F(DesignPartialReadsTest, ACopyContextMirrorsTheCurrentDesignsLayers)
{
    CLayerTable& current = NewTable();
    // The copy is made without arguments, from whatever table is current, so this must come first.
    SetCurrentLayerTable(&current);
    CLayer* top = current.GetLayer(0);
    top->Type = LT_TOP;
    top->File = "Top.GBR";
    top->Visibility = 2;
    top->FlashColor = 5;
    CLayer* nc = current.GetLayer(1);
    nc->Type = LT_NC;
    CNCToolTable* tools = current.NewNCToolTable("Drills", 0);
    tools->AddSimpleTool(1, 0, 500, 0, 0);
    nc->SetNCToolTable(tools);
    // The item is there to show that the copy takes the layer's settings but not its contents.
    ASSERT_TRUE(top->AddFlash({0, 0}, 10, 0, 0, 0, false));

    std::unique_ptr<CDesignFileContext> ctx = CreateDesignCopyContext();
    ASSERT_NE(ctx, nullptr);
    CLayerTable& copy = ctx->Table();
    EXPECT_NE(&copy, &current);
    // The aperture list is shared with the current design, while the tool table is a new one of
    // the same name. A D-code changed through the copy would therefore change in the design too.
    EXPECT_EQ(copy.GetApertureList(), current.GetApertureList());
    ASSERT_GE(copy.GetCount(), current.GetCount());
    EXPECT_EQ(copy.GetLayer(0)->Type, LT_TOP);
    EXPECT_EQ(copy.GetLayer(0)->File, "Top.GBR");
    EXPECT_EQ(copy.GetLayer(0)->Visibility, 2);
    EXPECT_EQ(copy.GetLayer(0)->FlashColor, 5u);
    EXPECT_TRUE(copy.GetLayer(0)->IsEmpty(true));
    ASSERT_NE(copy.GetLayer(1)->GetNCToolTable(), nullptr);
    EXPECT_NE(copy.GetLayer(1)->GetNCToolTable(), tools);
    EXPECT_EQ(copy.GetLayer(1)->GetNCToolTable()->GetName(), "Drills");
    // Destroying the context must not take the design's layers or items with it.
    ctx.reset();
    // The current design is untouched by the copy going away.
    EXPECT_FALSE(current.GetLayer(0)->IsEmpty(true));
}

}  // namespace
