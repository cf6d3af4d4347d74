// The steps of a panel: one Step per distinct panel block (a block of the same name and layer
// mapping adds none), their namespaces, and the StepRepeat elements of the panel's patterns.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// Database units per millimetre, so one unit is 10^-5 mm; a distance of 100 * kStepMm is expected
// in the file as "100".
constexpr int kStepMm = 100000;

// Holds two separate designs, the panel and the image its blocks show, each with its own aperture
// list. A test makes blocks with Block, puts them on the panel with Place and reads the written
// XML through Export.
class PanelStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&m_images);
        // Both lists define the same round aperture 10, so only the namespace prefix can tell the
        // entries of two steps apart in the dictionary.
        for (auto* list : {&m_panelApertures, &m_imageApertures})
            list->SetShape(10, ApShapeRound, kStepMm / 4, kStepMm / 4, ApTypeThruHole, -1);
        m_panel = std::make_unique<CLayerTable>(&m_panelApertures);
        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        for (CLayerTable* t : {m_panel.get(), m_image.get()}) {
            t->Reset(0);
            t->InitAllLayers(false);
            t->GetLayer(0)->Type = LT_TOP;
            t->GetLayer(1)->Type = LT_BOTTOM;
        }
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(kStepMm, kStepMm), 10, 0, 0, 0, false));
    }
    void TearDown() override
    {
        // The blocks go while both tables still exist, because each was made on the panel and
        // loaded from the image; the global design pointers are cleared after that.
        m_panel->DeleteAllBlocks(0);
        m_panel.reset();
        m_image.reset();
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // A block of the image under the file name, its top layer mapped onto the panel layer.
    CPanelBlock* Block(const char* file, int panelLayer)
    {
        // The test keeps no ownership of the block: it is registered with the panel, and
        // DeleteAllBlocks in TearDown removes it.
        auto* block = new CPanelBlock(m_panel.get());
        block->GetImage().FileName = file;
        m_panel->RegisterBlock(block);
        EXPECT_TRUE(m_images.LoadInto(*block, *m_image));
        // The map needs an entry for both image layers before SetLayerMapping can point one of
        // them at a panel layer.
        for (int n : {0, 1}) {
            CImageLyr l;
            l.number = n;
            l.type = m_image->GetLayer(n)->Type;
            block->GetImage().LayerMap.Add(l);
        }
        block->SetLayerMapping(panelLayer, 0);
        return block;
    }
    void Place(CPanelBlock* block, int x, int y)
    {
        ASSERT_NE(m_panel->AddInstance(block, CTransform(TPt<int>(x, y), 0), TPt<int>(x, y)), nullptr);
    }
    std::string Export()
    {
        // The blank in the name is deliberate: the panel's step is named after the file and must
        // come out as Panel_One. A second export in one test overwrites the first.
        const std::string path = m_folder / "Panel One.xml";
        COffspringExporter x(CIpc2581Options::Make(true, "Revision B", "USERDEF", 1, nullptr, ""));
        x.RunForDesign(path, m_panel.get());
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // The tables are built on the addresses of these lists, so the lists are declared first and
    // outlive them.
    CApertureList m_panelApertures{true};
    CApertureList m_imageApertures{true};
    std::unique_ptr<CLayerTable> m_panel;
    std::unique_ptr<CLayerTable> m_image;
    CFakeImageDesigns m_images;
    pxtest::TempFolder m_folder{"ipc2581panel"};
};

}  // namespace

TEST_F(PanelStepsTest, AThreeByTwoPatternIsOneStepRepeat)
{
    // The file name becomes the step name without its extension, in lower case and with the blank
    // replaced: my_board.
    CPanelBlock* board = Block("My Board.pxd", 0);
    // Six instances at x = 0, 100, 200 mm and y = 0, 80 mm, which must fold into nx=3, ny=2,
    // dx=100, dy=80.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            Place(board, column * 100 * kStepMm, row * 80 * kStepMm);
    const std::string t = Export();
    // One step is the panel itself and one the board, however often the board is placed.
    EXPECT_EQ(Count(t, "<Step name="), 2) << t;
    EXPECT_NE(t.find("<StepRef name=\"Panel_One\" />"), std::string::npos);
    EXPECT_NE(t.find("<StepRef name=\"my_board\" />"), std::string::npos) << t;
    EXPECT_NE(t.find("<StepRepeat stepRef=\"my_board\" x=\"0\" y=\"0\" nx=\"3\" ny=\"2\" dx=\"100\" dy=\"80\" "
                     "angle=\"0.00\" mirror=\"false\" />"),
              std::string::npos)
        << t;
    // The panel step's dictionary entries carry its namespace.
    EXPECT_NE(t.find("<EntryStandard id=\"NS0:Round_1\">"), std::string::npos);
}

TEST_F(PanelStepsTest, BlocksOfOneNameAndMappingAreOneStep)
{
    // Two block objects are made here, not one placed twice, so the steps must be merged by name
    // and mapping.
    Place(Block("board.pxd", 0), 0, 0);
    Place(Block("board.pxd", 0), 200 * kStepMm, 0);
    EXPECT_EQ(Count(Export(), "<Step name="), 2);

    // The same name mapped onto another panel layer is a step of its own.
    Place(Block("board.pxd", 1), 400 * kStepMm, 0);
    const std::string t = Export();
    EXPECT_EQ(Count(t, "<Step name="), 3) << t;
    // NS1 is a second namespace beside NS0, needed because both board steps define a Round_1.
    EXPECT_NE(t.find("NS1:Round_1"), std::string::npos);
}

// A block whose image design is not loaded gets no step, and the log says so.
TEST_F(PanelStepsTest, ABlockWithoutItsDesignIsLoggedAndSkipped)
{
    // This block skips LoadInto, so the image designs know nothing of it. It is not placed either:
    // being registered is enough for the message.
    auto* lost = new CPanelBlock(m_panel.get());
    lost->GetImage().FileName = "gone.pxd";
    m_panel->RegisterBlock(lost);
    const std::string t = Export();
    EXPECT_EQ(Count(t, "<Step name="), 1) << t;
    bool logged = false;
    // The whole log is searched, as the message need not be the last entry.
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text.find("the panel image \"gone.pxd\" has no design loaded") != std::string::npos;
    EXPECT_TRUE(logged);
}
