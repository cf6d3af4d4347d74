// The program's wiring of a stencil information file import: its match rules become footprints
// of the current design's library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintStencilImport.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Imports a stencil file under the ports the program installs and checks that its match rule
// arrives as a footprint in the library of the current layer table. SetUp first installs the ports
// and then makes the aperture list, the table that refers to it, and the global pointers to both.
// TearDown goes the other way: the session is reset and the pointers are cleared before the table
// is destroyed, and the aperture list goes last.
class StencilFootprintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_apertures = std::make_unique<CApertureList>(true);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        SetDesignApertureList(m_apertures.get());
    }
    void TearDown() override
    {
        ResetSession();
        SetDesignApertureList(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
    }

    pxtest::TempFolder m_folder{"shell-stencil-footprints"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(StencilFootprintsTest, MatchRulesOfAnImportedFileBecomeFootPrints)
{
    // Compares the dynamic type behind the port, so the test stops relying on the footprint import
    // if another implementation is installed.
    EXPECT_EQ(typeid(StencilImportPort()), typeid(CFootPrintStencilImport));
    CStencilFile info;
    CStencilShape pad;
    pad.SetKindDefaults(kShapeSquare, true, true, true);
    pad.name = StringId("Pad");
    info.shapes.push_back(pad);
    CStencilMatchCriteria rule;
    // An index into info.shapes, so it means the "Pad" shape pushed just above.
    rule.shapeIndex = 0;
    rule.apertures.push_back({"Round", 20000, 20000, "SMT", 0, ""});
    // Two pins 50000 apart along x make up the pattern that the footprint is built from.
    rule.items.push_back(std::make_unique<CDbFlash>(TPt<int>(0, 0), 0));
    rule.items.push_back(std::make_unique<CDbFlash>(TPt<int>(50000, 0), 0));
    info.AddMatchCriteria(rule);
    const std::string path = m_folder / "Rules.ini";
    ASSERT_TRUE(info.Save(path));

    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    // No user is present, so the Yes has to be queued before the import asks its question.
    HeadlessUiPort().PushAnswer(IdYes);
    CStencilShapeSet* set = ImportStencilFile(library.shapeSets, path);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(library.GetCount(), 1u);
    const CFootPrint* fp = library.GetAt(0);
    EXPECT_EQ(fp->name, "SMD2_Match0");
    // The second pin moved from (50000, 0) to (0, -50000), a quarter turn clockwise about the
    // first.
    ASSERT_EQ(fp->GetPinCount(), 2);
    // Ordered by its pattern: the row stands as a column, pin 1 on top.
    EXPECT_EQ(fp->pins[1].location, TPt<int>(0, -50000));
    EXPECT_EQ(fp->pasteShapes.GetShape(1, StringId(set->name)), StringId("Pad"));
    EXPECT_EQ(fp->devices.size(), 1u);

    // Loaded again into another set name (renamed), the same pins only take a device.
    tagSHAPESETCONFLICT& remembered = RememberedShapeSetConflict();
    // The same file brings a set name that is already taken. The remembered choice settles that
    // conflict by renaming.
    remembered.action = tagSHAPESETCONFLICT::Rename;
    HeadlessUiPort().PushAnswer(IdYes);
    CStencilShapeSet* second = ImportStencilFile(library.shapeSets, path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->name, set->name);
    // The pins match the existing footprint, so the library stays at one entry while its devices
    // grow from one to two.
    EXPECT_EQ(library.GetCount(), 1u);
    EXPECT_EQ(library.GetAt(0)->devices.size(), 2u);
}

}  // namespace
