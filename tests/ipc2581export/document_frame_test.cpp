// The IPC-2581 document frame: options from the dialog's texts, number and name formatting, the
// root and Content elements per revision, and what a failed or repeated export leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/export/StepName.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Database units per millimetre; the D10 round below is therefore 0.5 mm wide.
constexpr int kMm = 100000;

// A file that cannot be opened reads as an empty string, not as an error, so a test that compares
// two results must also check that they are not empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DocumentFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        // This D10 round is the aperture behind the name Round_1 that the namespace test expects.
        m_apertures->SetShape(10, ApShapeRound, kMm / 2, kMm / 2, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The layer table holds a raw pointer to the aperture list, so it is released first, while
        // the list and the session still exist.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // Every call builds a new exporter, so no exporter state passes from one export to the next.
    // The file is read back at once, which lets a later export reuse the same name without
    // touching the text already returned.
    std::string Export(const CIpc2581Options& options, const std::string& name = "board.xml")
    {
        const std::string path = m_folder / name;
        COffspringExporter x(options);
        x.RunForDesign(path, m_design.get());
        return ReadAll(path);
    }
    std::string Path(const std::string& name) const { return m_folder / name; }

    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"ipc2581frame"};
};

CIpc2581Options Options(const char* version, const char* mode, int level, bool metric = true)
{
    return CIpc2581Options::Make(metric, version, mode, level, nullptr, "");
}

}  // namespace

TEST(Ipc2581Options, FormatVersionsAndModes)
{
    // An empty text gives code 0, the same as Amendment 1, and the root element test shows
    // Amendment 1 written as revision C. The short form B1 is accepted as well as the full text.
    const std::pair<const char*, int> versions[] = {{"Revision A", 1},  {"Revision B", 2}, {"Revision B1", 3},
                                                    {"Amendment 1", 0}, {"", 0},           {"B1", 3}};
    for (const auto& [text, code] : versions)
        EXPECT_EQ(ParseFormatVersion(text), code) << text;
    // Matching is exact: lower-case "full" and "FABRICATION/2" are not recognised and fall back to
    // 1, USERDEF. A level appended to the mode is not split off.
    const std::pair<const char*, int> modes[] = {
        {"FULL", 0},     {"USERDEF", 1}, {"BOM", 2},     {"STACKUP", 3}, {"DESIGN", 4},       {"FABRICATION", 5},
        {"ASSEMBLY", 6}, {"TEST", 7},    {"STENCIL", 8}, {"full", 1},    {"FABRICATION/2", 1}};
    for (const auto& [text, code] : modes)
        EXPECT_EQ(ParseFunctionMode(text), code) << text;
    EXPECT_STREQ(FunctionModeName(0), "FULL");
    EXPECT_STREQ(FunctionModeName(8), "STENCIL");
    // The way back has a different fallback: 9, one past the last mode, is named FULL, whereas an
    // unknown text parses to USERDEF.
    EXPECT_STREQ(FunctionModeName(9), "FULL");
}

TEST(Ipc2581Options, SectionsOfaModeNeverOverlapAndStackupIsRequired)
{
    for (int mode = 0; mode < kIpc2581ModeCount; ++mode) {
        // Starts with all flags false for each mode, so nothing required by the previous mode can
        // leak into this check.
        Ipc2581Sections required{};
        SetRequiredSections(mode, required);
        for (int s = 0; s < kIpc2581SectionCount; ++s) {
            // Outside USERDEF a section is either required or offered as a choice, never both.
            // USERDEF is exempt from this rule.
            if (mode != IPC2581_MODE_USERDEF) {
                EXPECT_FALSE(required[static_cast<std::size_t>(s)] && IsOptionalSectionOffered(mode, s))
                    << mode << " " << s;
            }
        }
    }
    const CIpc2581Options stackup = CIpc2581Options::Make(false, "Revision B1", "STACKUP", 0, nullptr, "");
    EXPECT_TRUE(stackup.Has(SECTION_STACKUP));
    EXPECT_FALSE(stackup.Has(SECTION_BOM_AVL));
    // Before B1 every section is written whatever the flags hold.
    const CIpc2581Options b = CIpc2581Options::Make(false, "Revision B", "FABRICATION", 2, nullptr, "");
    for (int s = 0; s < kIpc2581SectionCount; ++s)
        EXPECT_TRUE(b.Has(s));
    // The lookup goes by section name and returns -1 for an unknown one, so a caller must test the
    // result before using it as an array index.
    EXPECT_EQ(OptionalSectionIndex("DFXMeasurement"), 17);
    EXPECT_EQ(OptionalSectionIndex("Nothing"), -1);
}

TEST(Ipc2581Names, StepNames)
{
    // The folder and the extension are dropped and blanks become underscores. Both slash and
    // backslash separate folders, so a Windows path gives the same kind of name on any platform.
    // The flag only lowers the case.
    EXPECT_EQ(MakeStepName("/home/jo/My Board.prdx", false), "My_Board");
    EXPECT_EQ(MakeStepName("/home/jo/My Board.prdx", true), "my_board");
    EXPECT_EQ(MakeStepName("C:\\Designs\\Panel A.prdx", false), "Panel_A");
    EXPECT_EQ(MakeStepName("plain", false), "plain");
}

TEST_F(DocumentFrameTest, FormatLengthInBothUnits)
{
    // The writer is never opened: formatting a length depends on the unit in the options, not on
    // any output.
    CXmlWriter w;
    const CIpc2581Context mm(w, Options("Revision B", "USERDEF", 1, true));
    const CIpc2581Context inch(w, Options("Revision B", "USERDEF", 1, false));
    // A millimetre has 100000 units and an inch 2540000, so 254000 is 2.54 mm or 0.1 inch. One
    // unit is about 0.00000039 inch, which rounds to 0.0000004. Trailing zeros are dropped and
    // small values never switch to an exponent.
    const std::tuple<int64_t, const char*, const char*> cases[] = {
        {254000, "2.54", "0.1"},     {0, "0", "0"},          {-254000, "-2.54", "-0.1"},
        {1, "0.00001", "0.0000004"}, {2540000, "25.4", "1"}, {127, "0.00127", "0.00005"}};
    for (const auto& [units, inMm, inInch] : cases) {
        EXPECT_EQ(mm.FormatLength(units), inMm) << units;
        EXPECT_EQ(inch.FormatLength(units), inInch) << units;
    }
    // Angles are in thousandths of a degree and, unlike lengths, keep two decimals even when these
    // are zero.
    EXPECT_EQ(CIpc2581Context::FormatAngle(90000), "90.00");
    EXPECT_EQ(CIpc2581Context::FormatAngle(-45500), "-45.50");
}

TEST_F(DocumentFrameTest, PrimitiveNamesCarryTheStepNamespace)
{
    CXmlWriter w;
    CIpc2581Context cx(w, Options("Revision B", "USERDEF", 1));
    // Both steps share one design, so the only thing that can change the name is the namespace of
    // the selected step. An empty namespace adds no colon.
    cx.steps.push_back({"", "board", m_design.get(), nullptr});
    cx.steps.push_back({"NS0", "panel", m_design.get(), nullptr});
    cx.SelectStep(0);
    EXPECT_EQ(cx.PrimitiveName(10), "Round_1");
    cx.SelectStep(1);
    EXPECT_EQ(cx.PrimitiveName(10), "NS0:Round_1");
}

TEST_F(DocumentFrameTest, RootAndContentPerRevision)
{
    const std::string b = Export(Options("Revision B", "USERDEF", 3));
    EXPECT_NE(b.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(b.find("<IPC-2581 revision=\"B\" xmlns=\"http://webstds.ipc.org/2581\""), std::string::npos);
    EXPECT_NE(b.find("xsi:schemaLocation=\"http://webstds.ipc.org/2581 IPC-2581B.xsd\""), std::string::npos);
    EXPECT_NE(b.find("<Content roleRef=\"\">"), std::string::npos);
    // USERDEF keeps level 1 whatever was asked.
    EXPECT_NE(b.find("<FunctionMode mode=\"USERDEF\" level=\"1\" />"), std::string::npos);
    EXPECT_NE(b.find("<StepRef name=\"board\" />"), std::string::npos);
    EXPECT_NE(b.find("<DictionaryStandard units=\"MILLIMETER\">"), std::string::npos);

    // Here Content has no roleRef, the step reference is element text instead of a name attribute,
    // and the requested level 2 survives because the mode is not USERDEF. The last argument turns
    // metric off, hence INCH.
    const std::string c = Export(Options("Amendment 1", "FABRICATION", 2, false));
    EXPECT_NE(c.find("<IPC-2581 revision=\"C\""), std::string::npos);
    EXPECT_NE(c.find("IPC-2581C.xsd"), std::string::npos);
    EXPECT_NE(c.find("<Content>"), std::string::npos);
    EXPECT_NE(c.find("<FunctionMode mode=\"FABRICATION\" level=\"2\" />"), std::string::npos);
    EXPECT_NE(c.find("<StepRef>board</StepRef>"), std::string::npos);
    EXPECT_NE(c.find("<DictionaryUser units=\"INCH\">"), std::string::npos);
}

TEST_F(DocumentFrameTest, TwoExportsAreByteIdentical)
{
    // The history record carries the time: a fixed clock, or a second boundary between the two
    // exports tells them apart.
    CFixedClock clock(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
    SetClock(&clock);
    const CIpc2581Options o = Options("Revision B1", "USERDEF", 1);
    const std::string first = Export(o, "one.xml");
    // The same file name is used again so that nothing derived from the path can differ; the
    // second run also has to replace an existing file.
    const std::string second = Export(o, "one.xml");
    // The clock is a local variable, so it is taken out before the test returns. The checks come
    // afterwards.
    SetClock(nullptr);
    // Without this, two exports that wrote nothing would both read as "" and pass as identical.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(second, first);
    EXPECT_NE(first.find("origination=\"2026-03-04T05:06:07\""), std::string::npos);
}

TEST_F(DocumentFrameTest, AFailedExportLeavesTheOldFile)
{
    const std::string path = Path("board.xml");
    // The temporary stream is closed at the end of this statement, so "old" is on disk before the
    // export starts.
    std::ofstream(path) << "old";
    COffspringExporter x(Options("Revision B", "USERDEF", 1));
    // A folder that does not exist: the file cannot be made.
    EXPECT_THROW(x.RunForDesign(Path("missing/board.xml"), m_design.get()), CCommandAbortException);
    EXPECT_EQ(ReadAll(path), "old");
    // The abort must also leave the aperture list without a pending backup, so the rule holds on
    // the throwing path as well.
    EXPECT_FALSE(m_apertures->HasBackup());
}
