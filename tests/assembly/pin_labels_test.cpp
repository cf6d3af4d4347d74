// Pin names drawn into the pads of a footprint: whether they fit at the view's scale, where each
// name goes, the font and the colours around them; and the text of a point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinLabels.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/Transform.h"
#include "core/Viewport.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A drawing port that only records its texts and text state.
class TextRecordingPort : public CDrawPort {
public:
    struct Written {
        CPoint at;
        std::string text;
        COLORREF colour;
    };
    void SetPen(const DrawPen&) override {}
    void SetBrush(const DrawBrush&) override {}
    int SetRop(int rop) override { return rop; }
    void SetTextColor(COLORREF c) override
    {
        textColour = c;
        colours.push_back(c);
    }
    void SetBackColor(COLORREF) override {}
    void SetTransparentText(bool on) override { transparent = on; }
    void SetClip(const CRect*) override {}
    DrawPen GetPen() const override { return {}; }
    DrawBrush GetBrush() const override { return {}; }
    int GetRop() const override { return RopCopyPen; }
    COLORREF GetTextColor() const override { return textColour; }
    COLORREF GetBackColor() const override { return 0; }
    bool GetTransparentText() const override { return transparent; }
    void Line(CPoint, CPoint) override {}
    void Polyline(const CPoint*, int) override {}
    void Polygon(const CPoint*, int) override {}
    void Rectangle(const CRect&) override {}
    void Ellipse(const CRect&) override {}
    void SetPixel(CPoint, COLORREF) override {}
    void Text(CPoint at, std::string_view text, unsigned) override
    {
        written.push_back({at, std::string(text), textColour});
    }
    int Width() const override { return 1000; }
    int Height() const override { return 1000; }
    std::unique_ptr<CDrawPort> CreateSurface(int, int, bool) override { return nullptr; }
    bool Blit(const CRect&, CDrawPort&, CPoint, BlitMode, COLORREF) override { return false; }

    COLORREF textColour = 0x123456;
    bool transparent = false;
    std::vector<COLORREF> colours;
    std::vector<Written> written;
};

// 1,000 design units a pixel, y up in the design and down on the screen; a text is 8 pixels a
// character wide and 15 high.
class RecordingCanvas : public IPinLabelCanvas {
public:
    CDrawPort& Port() override { return port; }
    CRect MeasureText(std::string_view text) override
    {
        measured.emplace_back(text);
        return CRect(0, 0, 8 * static_cast<int>(text.size()), 15);
    }
    TPt<int> ScreenToDesign(const CPoint& p) override { return TPt<int>(p.x * 1000, -p.y * 1000); }
    CPoint DesignToScreen(const TPt<int>& p) override { return CPoint(p.x / 1000, -p.y / 1000); }
    void SelectPinFont() override { ++fontsSelected; }
    void RestoreFont() override { ++fontsRestored; }

    TextRecordingPort port;
    std::vector<std::string> measured;
    int fontsSelected = 0, fontsRestored = 0;
};

class PinLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_apertures);
        // A pad far larger than any label, one smaller in both directions, one narrow but high.
        m_apertures.SetAperture(kLarge, new CApRectangle(100000, 100000));
        m_apertures.SetAperture(kSmall, new CApRectangle(5000, 5000));
        m_apertures.SetAperture(kNarrowHigh, new CApRectangle(5000, 10000));
        m_apertures.SetAperture(kNarrowLow, new CApRectangle(5000, 9998));
        // Low, as wide as the label and just narrower.
        m_apertures.SetAperture(kWideLow, new CApRectangle(8000, 5000));
        m_apertures.SetAperture(kNarrowerLow, new CApRectangle(7998, 5000));
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    // A footprint of n pins 200,000 units apart on the pad, named 1 ... n (empty names stay empty).
    std::unique_ptr<CFootPrint> Footprint(int n, int dcode, bool named = true)
    {
        auto fp = std::make_unique<CFootPrint>(nullptr);
        std::vector<CPin> pins(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            pins[static_cast<std::size_t>(i)].location = TPt<int>(i * 200000, 100000);
            pins[static_cast<std::size_t>(i)].aperture = dcode;
            if (named)
                pins[static_cast<std::size_t>(i)].name = StringId(std::to_string(i + 1));
        }
        fp->SetPins(std::move(pins));
        return fp;
    }

    static constexpr int kLarge = 10010, kSmall = 10011, kNarrowHigh = 10012, kNarrowLow = 10013, kWideLow = 10014,
                         kNarrowerLow = 10015;
    pxtest::TempFolder m_folder{"pinlabels"};
    CApertureList m_apertures;
};

TEST_F(PinLabelTest, TheSampleTextHasOneDigitBelowTenPinsAndTwoFromTen)
{
    for (const int pins : {9, 10}) {
        auto fp = Footprint(pins, kLarge);
        RecordingCanvas dc;
        EXPECT_EQ(fp->pinLabelFit, 2);
        EXPECT_TRUE(fp->PinLabelsFit(dc));
        EXPECT_EQ(dc.measured, (std::vector<std::string>{pins < 10 ? "0" : "00"})) << pins;
        EXPECT_EQ(fp->pinLabelFit, 1);
    }
}

// The sample "0" is 8,000 units wide and 15,000 high: a pad fits unless it is narrower than that
// and lower than 15,000 - 5,000.
TEST_F(PinLabelTest, OneSmallPadSwitchesTheLabelsOffUntilTheFitIsReset)
{
    const struct {
        int dcode;
        bool fits;
    } cases[] = {{kLarge, true},      {kSmall, false},  {kNarrowHigh, true},
                 {kNarrowLow, false}, {kWideLow, true}, {kNarrowerLow, false}};
    for (const auto& c : cases) {
        auto fp = Footprint(3, kLarge);
        fp->pins[1].aperture = c.dcode;
        RecordingCanvas dc;
        EXPECT_EQ(fp->PinLabelsFit(dc), c.fits) << c.dcode;
        EXPECT_EQ(fp->pinLabelFit, c.fits ? 1 : 0);
        // Kept: a larger pad now changes nothing until the fit is set back.
        fp->pins[1].aperture = kLarge;
        fp->pins[1].ClearExtents();
        EXPECT_EQ(fp->PinLabelsFit(dc), c.fits);
        EXPECT_EQ(dc.measured.size(), 1u);
        fp->pinLabelFit = 2;
        EXPECT_TRUE(fp->PinLabelsFit(dc));
    }
    // A library resets every footprint's fit.
    CFootPrintLibrary library;
    CFootPrint* fp = library.AddFootPrint(Footprint(2, kSmall));
    RecordingCanvas dc;
    EXPECT_FALSE(fp->PinLabelsFit(dc));
    library.ResetPinLabelFit();
    EXPECT_EQ(fp->pinLabelFit, 2);
}

TEST_F(PinLabelTest, NamesAreCentredOnThePinsInThePinFont)
{
    auto fp = Footprint(2, kLarge);
    fp->pins[1].name = StringId("10");
    // The pad's own placement does not move the name.
    fp->pins[1].transform.SetOrigin(50000, 50000);
    RecordingCanvas dc;
    fp->DrawPinNames(dc, nullptr, nullptr, false);
    EXPECT_EQ(dc.fontsSelected, 1);
    EXPECT_EQ(dc.fontsRestored, 1);
    EXPECT_TRUE(dc.port.transparent);
    ASSERT_EQ(dc.port.written.size(), 2u);
    // Pin 1 at (0, -100) on the screen, its name 8 x 15: from (-4, -107); "10" is 16 wide.
    EXPECT_EQ(dc.port.written[0].at, CPoint(-4, -107));
    EXPECT_EQ(dc.port.written[0].text, "1");
    EXPECT_EQ(dc.port.written[1].at, CPoint(200 - 8, -107));
    EXPECT_EQ(dc.port.written[1].text, "10");
    // The colour is the caller's.
    EXPECT_TRUE(dc.port.colours.empty());
}

TEST_F(PinLabelTest, ATransformAndAnOffsetPlaceTheNamesAndKeepTheFont)
{
    auto fp = Footprint(1, kLarge);
    CTransform turn;
    turn.SetAngle(90000);
    const TPt<int> offset(1000000, 0);
    RecordingCanvas dc;
    fp->DrawPinNames(dc, &offset, &turn, true);
    EXPECT_EQ(dc.fontsSelected, 0);
    EXPECT_EQ(dc.fontsRestored, 0);
    EXPECT_FALSE(dc.port.transparent);
    ASSERT_EQ(dc.port.written.size(), 1u);
    // (0, 100,000) turned a quarter is (-100,000, 0), moved by the offset (900,000, 0).
    EXPECT_EQ(dc.port.written[0].at, CPoint(900 - 4, -7));
    // Inverse: written in white, then black.
    EXPECT_EQ(dc.port.written[0].colour, 0xFFFFFFu);
    EXPECT_EQ(dc.port.colours, (std::vector<COLORREF>{0xFFFFFF, 0}));
}

TEST_F(PinLabelTest, NothingIsDrawnWithoutNamesOrWhenTheyDoNotFit)
{
    RecordingCanvas dc;
    auto unnamed = Footprint(4, kLarge, false);
    unnamed->DrawPinNames(dc, nullptr, nullptr, true);
    auto none = Footprint(0, kLarge);
    none->DrawPinNames(dc, nullptr, nullptr, true);
    EXPECT_TRUE(dc.measured.empty());
    EXPECT_EQ(dc.fontsSelected, 0);
    EXPECT_TRUE(dc.port.colours.empty());

    auto small = Footprint(3, kSmall);
    small->DrawPinNames(dc, nullptr, nullptr, true);
    EXPECT_TRUE(dc.port.written.empty());
    // The font and colours go back all the same.
    EXPECT_EQ(dc.fontsSelected, 1);
    EXPECT_EQ(dc.fontsRestored, 1);
    EXPECT_EQ(dc.port.colours, (std::vector<COLORREF>{0xFFFFFF, 0}));

    // One unnamed pin among named ones draws nothing of its own.
    auto some = Footprint(3, kLarge);
    some->pins[1].name = 0;
    RecordingCanvas other;
    some->DrawPinNames(other, nullptr, nullptr, false);
    EXPECT_EQ(other.port.written.size(), 2u);
    DrawPinName(*some, other, 5, nullptr, nullptr);
    DrawPinName(*some, other, -1, nullptr, nullptr);
    EXPECT_EQ(other.port.written.size(), 2u);
}

TEST_F(PinLabelTest, PointTextFormatsBothCoordinates)
{
    EXPECT_EQ(PointText(TPt<int>(254000, -2540000)), "(" + FormatCoord(254000) + ", " + FormatCoord(-2540000) + ")");
}

}  // namespace
