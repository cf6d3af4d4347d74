// The "Import DXF" dialog model: loading in user units, the rescan of a chosen file, the mapping
// buttons, the polyline choices and OK's checks and stores.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each test builds its dialog over m_settings, changes the dialog's public fields as a user would,
// and then reads m_settings to see what OK or Cancel left there. m_design is the dialog's view of
// the open design: its last number is the count of defined apertures, and with the 2 in the middle
// "map all to current" gives target 3, as map targets count from one.
class DxfImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_dir); }
    void TearDown() override { ResetSession(); }
    std::string File(const std::string& text)
    {
        // The name is fixed, so a second call in a test overwrites the first drawing. The
        // temporary stream closes at the end of the statement, which puts the text on disk before
        // a dialog scans it.
        const std::string path = m_dir / "drawing.dxf";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string LastBox()
    {
        const auto& m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    pxtest::TempFolder m_dir;
    tagDXFIMPORT m_settings;
    DxfDialogDesign m_design{8, 2, 0};
};

// Two layers in the table, one block named D10X20 and two circles of radius 1, centred on (-3, -2)
// and (5000, 100). The proposed scale and origin below follow from those centres; the radii do not
// widen the extents, or the left edge would be -4.
const char* kTwoLayers =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nLAYER\n2\nOUTLINE\n62\n3\n0\nENDTAB\n"
    "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nD10X20\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\nOUTLINE\n10\n-3\n20\n-2\n40\n1\n0\nCIRCLE\n8\nOUTLINE\n10\n5000\n20\n100\n"
    "40\n1\n0\nENDSEC\n0\nEOF\n";

}  // namespace

TEST_F(DxfImportDialogTest, LoadsTheSettingsInUserUnits)
{
    // Limits and widths are stored in inches and shown through FormatCoord from units of 2,540,000
    // to the inch: 0.02 becomes 50800, and the untouched defaults of 25400 and 1270000 are 0.01
    // and 0.5 inch.
    m_settings.PolylineWidthLimit = 0.02;
    CImportDXFDialog d(m_settings, m_design, true);
    EXPECT_EQ(d.lineWidthText, FormatCoord(25400));
    EXPECT_EQ(d.flashLimitText, FormatCoord(1270000));
    EXPECT_EQ(d.GetPolylineMode(), CImportDXFDialog::PolyLessThan);
    EXPECT_EQ(d.polyWidthText, FormatCoord(50800));
    EXPECT_TRUE(d.placeAtOrigin);
    EXPECT_EQ(d.WorkingMap().Count(), 0);

    const struct {
        int mode;
        bool enabled;
        std::string text;
    } modes[] = {{CImportDXFDialog::PolyAll, false, ""},
                 {CImportDXFDialog::PolyNone, false, ""},
                 {CImportDXFDialog::PolyLessThan, true, FormatCoord(2540000)}};
    // The order matters. The first two modes blank the width, so returning to PolyLessThan has to
    // fill in a fresh value, one inch, and not the 0.02 the dialog was loaded with.
    for (const auto& m : modes) {
        d.SetPolylineMode(m.mode);
        EXPECT_EQ(d.PolyWidthEnabled(), m.enabled) << m.mode;
        EXPECT_EQ(d.polyWidthText, m.text) << m.mode;
    }
}

TEST_F(DxfImportDialogTest, OpeningRescansTheFileAndProposesScaleAndBlocks)
{
    m_settings.FileName = File(kTwoLayers);
    m_design.definedApertures = 3;
    CImportDXFDialog d(m_settings, m_design, true);
    d.Open();
    ASSERT_EQ(d.WorkingMap().names, (std::vector<std::string>{"0", "OUTLINE"}));
    EXPECT_DOUBLE_EQ(d.AutoScale(), 0.001);
    EXPECT_EQ(d.scaleText, "0.001");
    EXPECT_TRUE(d.MapBlocksEnabled());

    // No apertures: "Map Blocks..." stays off.
    m_design.definedApertures = 0;
    // A new dialog is built after the aperture count drops to 0. The file still holds its block,
    // so the count alone turns the button off.
    CImportDXFDialog none(m_settings, m_design, true);
    none.Open();
    EXPECT_FALSE(none.MapBlocksEnabled());
}

TEST_F(DxfImportDialogTest, OkChecksMappingAndWidths)
{
    m_settings.FileName = File(kTwoLayers);
    const struct {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*set)(CImportDXFDialog&);
        const char* message;  // null: accepted
    } cases[] = {
        {"nothing mapped", [](CImportDXFDialog&) {}, "Must map at least one DXF layer"},
        {"zero line width",
         [](CImportDXFDialog& d) {
             d.MapAllToCurrent();
             d.lineWidthText = "0";
         },
         "Must specify a non-zero line width."},
        {"zero text width",
         [](CImportDXFDialog& d) {
             d.MapAllToCurrent();
             d.textWidthText = "0";
         },
         "Must specify a non-zero text width."},
        {"by colour", [](CImportDXFDialog& d) { d.SetMapByColour(true); }, nullptr},
        {"all to current", [](CImportDXFDialog& d) { d.MapAllToCurrent(); }, nullptr},
    };
    for (const auto& c : cases) {
        // A copy per case keeps a map stored by an accepted OK from reaching the next case, where
        // "nothing mapped" or a zero width has to be judged on a fresh dialog.
        tagDXFIMPORT settings = m_settings;
        CImportDXFDialog d(settings, m_design, true);
        d.Open();
        c.set(d);
        const bool ok = d.Ok();
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        // The last box is read just for refused cases. Messages are not cleared between cases, so
        // after an accepted one the last box could still be that of an earlier refusal.
        if (c.message) {
            EXPECT_EQ(LastBox(), c.message) << c.name;
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Import DXF") << c.name;
        }
    }
}

TEST_F(DxfImportDialogTest, OkStoresTheChoicesAndTakesTheMap)
{
    m_settings.FileName = File(kTwoLayers);
    CImportDXFDialog d(m_settings, m_design, true);
    d.Open();
    d.MapAllToCurrent();
    d.SetPolylineMode(CImportDXFDialog::PolyNone);
    d.lineWidthText = FormatCoord(50800);
    d.metric = true;
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(m_settings.LayerMap.names, (std::vector<std::string>{"0", "OUTLINE"}));
    // Index 1 is OUTLINE, in the order of the names above.
    EXPECT_EQ(m_settings.LayerMap.layers[1], std::vector<int>{3});
    EXPECT_EQ(m_settings.MapAllToCurrent, 1);
    // PolyNone is stored as a limit of zero. The line width goes back to inches, 50800 / 2540000 =
    // 0.02, even with metric set.
    EXPECT_EQ(m_settings.PolylineWidthLimit, 0.0);
    EXPECT_DOUBLE_EQ(m_settings.LineWidth, 0.02);
    EXPECT_EQ(m_settings.Metric, 1);
    EXPECT_DOUBLE_EQ(m_settings.Scale, 0.001);
    // OK hands the working map over to the settings, so the dialog's own map is empty afterwards
    // and must not be read for the result.
    EXPECT_EQ(d.WorkingMap().Count(), 0);
}

TEST_F(DxfImportDialogTest, MappingButtonsAndCancel)
{
    m_settings.FileName = File(kTwoLayers);
    CImportDXFDialog d(m_settings, m_design, true);
    d.Open();
    d.SetMapByColour(true);
    EXPECT_FALSE(d.MappingControlsEnabled());
    // Sequential mapping also leaves the by-colour mode, which is why the controls come back. With
    // false passed, layer "0" stays without a target and uses up no number, so OUTLINE gets the
    // starting 3.
    ASSERT_TRUE(d.MapSequentially(3, false));
    EXPECT_TRUE(d.MappingControlsEnabled());
    EXPECT_EQ(d.WorkingMap().layers[0], std::vector<int>{});
    EXPECT_EQ(d.WorkingMap().layers[1], std::vector<int>{3});
    d.ClearMap();
    EXPECT_EQ(d.WorkingMap().TotalTargets(), 0);
    d.Cancel();
    EXPECT_EQ(d.WorkingMap().Count(), 0);
    EXPECT_EQ(m_settings.LayerMap.Count(), 0);

    // Sequential mapping of an empty map says so.
    CImportDXFDialog empty(m_settings, m_design);
    // This dialog was never opened, so no scan has filled its map, and the cancelled dialog before
    // it left the settings' map empty too.
    EXPECT_FALSE(empty.MapSequentially(1, false));
    EXPECT_EQ(LastBox(), "There are no DXF layers to map");
}

TEST_F(DxfImportDialogTest, TheProposedOriginIsStoredByOkOnly)
{
    m_settings.FileName = File(kTwoLayers);
    CImportDXFDialog cancelled(m_settings, m_design, true);
    cancelled.Open();
    cancelled.Cancel();
    // Open works out an origin for this drawing, but it stays in the dialog until OK; after Cancel
    // the settings still hold zero.
    EXPECT_EQ(m_settings.OriginX, 0.0);

    CImportDXFDialog d(m_settings, m_design, true);
    d.Open();
    d.MapAllToCurrent();
    ASSERT_TRUE(d.Ok());
    // Scale 0.001 of a drawing from (-3, -2) to (5000, 100): its lower left corner.
    EXPECT_DOUBLE_EQ(m_settings.OriginX, -0.003);
    EXPECT_DOUBLE_EQ(m_settings.OriginY, -0.002);
}
