// The primitive dictionaries: which D-codes get an entry, the element and attributes per shape,
// the Xform of turned primitives, shared custom definitions, and the reference elements.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "layers/LayerTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Database units per millimetre, so lengths below read directly against the expected text: kDictMm
// / 2 is 50000 units and is written as 0.5.
constexpr int kDictMm = 100000;

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    // The aperture at D10, used once; the standard and the user dictionary of the step as text.
    std::string Write(CAperture* aperture, bool transforms = false, int revision = IPC2581_REV_B)
    {
        // The tests pass apertures straight from new and never delete them. Each call puts its
        // aperture at D10 again, so the dictionaries of one Write describe that shape alone.
        m_list.SetAperture(10, aperture);
        m_list.AddUse(10);
        return Dictionaries(transforms, revision);
    }
    std::string Dictionaries(bool transforms, int revision = IPC2581_REV_B)
    {
        m_list.SetMarks(0, -1);
        // Make parses a fixed Revision B. The revision and the transform flag are then
        // overwritten, so a test can pick a revision by constant while the other options stay the
        // same.
        CIpc2581Options o = CIpc2581Options::Make(true, "Revision B", "USERDEF", 1, nullptr, "");
        o.revision = revision;
        o.allowXformInStandardPrimitive = transforms;
        const std::string path = m_folder / "dict.xml";
        {
            // The block ends the context and the writer before the file is read back below.
            CXmlWriter w;
            w.Open(path, false);
            CIpc2581Context cx(w, o);
            cx.steps.push_back({"", "board", nullptr, nullptr});
            m_table = std::make_unique<CLayerTable>(&m_list);
            // The step holds only a raw pointer to the table. As m_table is a member, the table
            // outlives the context, and it is replaced only by the next call, when the earlier
            // context is gone.
            cx.steps[0].design = m_table.get();
            cx.SelectStep(0);
            // A wrapping element gives both dictionaries a single root. Its name does not matter,
            // since the tests only search for parts of the text.
            w.BeginElement("D", "");
            WriteStandardDictionary(cx);
            WriteUserDictionary(cx);
            w.EndElement();
            EXPECT_TRUE(w.Close());
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Declared before m_table on purpose: members are destroyed in reverse order, so the table
    // goes before the list it points to.
    CApertureList m_list{true};
    std::unique_ptr<CLayerTable> m_table;

private:
    pxtest::TempFolder m_folder{"ipc2581dict"};
};

}  // namespace

TEST_F(DictionaryTest, StandardPrimitivesByShape)
{
    struct Case {
        const char* what;
        // A factory rather than a finished aperture, so that each aperture is created only when
        // its row runs and goes straight into Write.
        std::function<CAperture*()> make;
        const char* element;
    };
    // The longer side of an oblong becomes the width, so 2 x 1 and 1 x 2 give the same Oval, and
    // equal sides give a Circle. Corner bits 8 | 1 appear as upperRight and lowerLeft, bit 4 as
    // lowerRight; corners that are not set get no attribute.
    const Case cases[] = {
        {"round 0.5 mm", [] { return new CApRound(kDictMm / 2); }, "<Circle diameter=\"0.5\" />"},
        {"oblong lying", [] { return new CApOblong(2 * kDictMm, kDictMm); }, "<Oval width=\"2\" height=\"1\" />"},
        {"oblong standing", [] { return new CApOblong(kDictMm, 2 * kDictMm); }, "<Oval width=\"2\" height=\"1\" />"},
        {"oblong round", [] { return new CApOblong(kDictMm, kDictMm); }, "<Circle diameter=\"1\" />"},
        {"rounded corners 8 and 1",
         [] { return new CApRectangle(2 * kDictMm, kDictMm, AP_CORNER_ROUNDED, 8 | 1, kDictMm / 5); },
         "<RectRound width=\"2\" height=\"1\" radius=\"0.2\" upperRight=\"true\" lowerLeft=\"true\" />"},
        {"chamfered corner 4",
         [] { return new CApRectangle(2 * kDictMm, kDictMm, AP_CORNER_CHAMFERED, 4, kDictMm / 10); },
         "<RectCham width=\"2\" height=\"1\" chamfer=\"0.1\" lowerRight=\"true\" />"},
        {"plain rectangle", [] { return new CApRectangle(2 * kDictMm, kDictMm); },
         "<RectCenter width=\"2\" height=\"1\" />"},
        {"moire 3 rings", [] { return new CApMoire(3, kDictMm / 10, kDictMm / 5, kDictMm / 20, 2 * kDictMm); },
         "<Moire diameter=\"1.7\" ringWidth=\"0.1\" ringGap=\"0.2\" ringNumber=\"3\""},
    };
    for (const Case& c : cases) {
        const std::string text = Write(c.make());
        EXPECT_TRUE(Has(text, "<EntryStandard id=\"")) << c.what << "\n" << text;
        EXPECT_TRUE(Has(text, c.element)) << c.what << "\n" << text;
        // This holds for the standing oblong too, because Write leaves transforms off by default.
        EXPECT_FALSE(Has(text, "<Xform")) << c.what;
        EXPECT_FALSE(Has(text, "EntryUser")) << c.what;
    }
}

TEST_F(DictionaryTest, AStandingOvalTurnsItsPadsOrCarriesItsXform)
{
    // With transforms off the entry describes the lying oval, and the missing turn is left in the
    // aperture's work mark in thousandths of a degree: 90000 is 90 degrees.
    EXPECT_FALSE(Has(Write(new CApOblong(kDictMm, 2 * kDictMm)), "<Xform"));
    EXPECT_EQ(m_list.GetAt(10)->GetWorkMark(), 90000);  // the pads add the quarter turn

    const std::string turned = Write(new CApOblong(kDictMm, 2 * kDictMm), true);
    EXPECT_TRUE(Has(turned, "<Xform rotation=\"90\" mirror=\"false\" />")) << turned;
    // The Xform already holds the quarter turn, so the mark must be 0; otherwise the pads would be
    // turned a second time.
    EXPECT_EQ(m_list.GetAt(10)->GetWorkMark(), 0);

    // At 90 degrees the working rotation is a half turn: no Xform.
    EXPECT_FALSE(Has(Write(new CApOblong(kDictMm, 2 * kDictMm, ApTypeSMT, 90000), true), "<Xform"));
}

TEST_F(DictionaryTest, ThermalGapBeforeB1SpokeWidthAfter)
{
    auto thermal = [] {
        return new CApThermal(2 * kDictMm, 2 * kDictMm, kDictMm / 5, ApShapeRound, 0, 4, kDictMm / 10, 45000, 0, 0,
                              ApTypeThruHole, 0, false);
    };
    // The inner diameter follows from the ring width: 2 - 2 * 0.2 = 1.6. The start angle 45000 is
    // written as 45.00.
    const std::string b = Write(thermal(), false, IPC2581_REV_B);
    EXPECT_TRUE(Has(b,
                    "shape=\"ROUND\" outerDiameter=\"2\" innerDiameter=\"1.6\" spokeCount=\"4\" gap=\"0.1\" "
                    "spokeStartAngle=\"45.00\""))
        << b;
    const std::string b1 = Write(thermal(), false, IPC2581_REV_B1);
    // The same 0.1 mm argument that Revision B writes as gap appears here as spokeWidth, and gap
    // has to disappear rather than stand beside it.
    EXPECT_TRUE(Has(b1, "spokeWidth=\"0.1\"")) << b1;
    EXPECT_FALSE(Has(b1, "gap=")) << b1;
}

TEST_F(DictionaryTest, SquareXformOnlyOffTheQuarterTurns)
{
    EXPECT_FALSE(Has(Write(m_list.CreateAperture(ApShapeSquare, kDictMm, kDictMm, ApTypeSMT, -1)), "<Xform"));
    CAperture* square = m_list.CreateAperture(ApShapeSquare, kDictMm, kDictMm, ApTypeSMT, -1);
    // A quarter turn maps a square onto itself, so 90000 needs no Xform even with transforms on.
    // The 30000 below does change the outline and is written as 30.
    square->SetRotation(90000);
    EXPECT_FALSE(Has(Write(square, true), "<Xform"));
    square = m_list.CreateAperture(ApShapeSquare, kDictMm, kDictMm, ApTypeSMT, -1);
    square->SetRotation(30000);
    EXPECT_TRUE(Has(Write(square, true), "<Xform rotation=\"30\" mirror=\"false\" />"));
}

TEST_F(DictionaryTest, UnusedAndUndefinedDCodesGetNoEntry)
{
    // Dictionaries is called directly because Write would add a use. Searching for the bare word
    // Entry covers the standard and the user entries at once.
    m_list.SetAperture(11, new CApRound(kDictMm));  // defined, never used
    const std::string text = Dictionaries(false);
    EXPECT_FALSE(Has(text, "Entry")) << text;
}
