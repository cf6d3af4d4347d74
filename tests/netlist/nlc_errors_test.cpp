// The netlist-compare errors: their data texts written and read back, descriptions and matching.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ExternalNetFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "netlist/external/NlcErrors.h"
#include "platform/UiPort.h"

namespace {

// Fixture for the compare errors. SetUp registers the makers for error types 104 to 108 and
// creates the external nets; Point fills those nets, and ReadBack sends an error's text through
// the factory. Tests build an error from a net and its points, then compare its text, its markers
// or the copy read back.
class NlcErrorsTest : public ExternalNetTest {
protected:
    void SetUp() override
    {
        ExternalNetTest::SetUp();
        RegisterNetlistCompareErrors();
        m_nets = CreateExternalNets();
    }
    void TearDown() override
    {
        // The makers outlive a single test, so they are cleared here; otherwise a later test would
        // still find them registered.
        for (int t = 104; t <= 108; ++t)
            RegisterErrorMaker(t, nullptr);
        ExternalNetTest::TearDown();
    }
    // Adds a point to the named net and returns a pointer that does not own it, since m_nets takes
    // the point over. The pad width is 50000 and the height stays at its default, so tests can
    // tell points apart by place, side and layer.
    CExternalNetPt* Point(const char* net, int x, int y, int side = ExNetTop, uint32_t layerId = 0)
    {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(x, y);
        pt->side = side;
        pt->layerId = layerId;
        pt->padWidth = 50000;
        return m_nets->AddPt(std::move(pt), StringId(net));
    }
    // Tests dereference the result without a check, so a Point with this name has to be added
    // first.
    CExternalNet* Net(const char* name) { return m_nets->FindNet(StringId(name)); }
    // The error read back from its file-form text through the factory.
    template <class E>
    std::unique_ptr<E> ReadBack(int type, const std::string& text)
    {
        // The unique_ptr owns the error until its type is confirmed. If the cast fails, the early
        // return deletes it and the caller gets null, which the tests catch with ASSERT_TRUE.
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(type));
        auto* typed = dynamic_cast<E*>(e.get());
        EXPECT_NE(typed, nullptr);
        if (!typed)
            return nullptr;
        // Ownership moves from the base pointer to the typed one returned below; without the
        // release both would delete the same error.
        e.release();
        // ReadData has to come before ResolveText, which looks up the nets and points named in the
        // text. If that lookup fails the text stays pending.
        typed->ReadData(text.c_str());
        typed->ResolveText();
        return std::unique_ptr<E>(typed);
    }

    CExternalNets* m_nets = nullptr;
};

TEST_F(NlcErrorsTest, OpenErrorRoundTripsNetsCountAndPoints)
{
    // An ID unlike the layer's position makes the two text forms differ: FormatData(true) writes
    // the ID, 1f, and FormatData(false) writes the one-based layer number, 2.
    Layer(1)->ID = 0x1f;
    ASSERT_EQ(m_design->FindLayerById(0x1f), Layer(1));
    CExternalNetPt* first = Point("OPEN", 100, 200, ExNetThrough);
    Point("OPEN", 0x30, 0x40, ExNetInner, 0x1f);
    Point("OPEN", 0x50, 0x60, ExNetInner, 0x1f);
    CNLCOpenError e(*Net("OPEN"), *first);
    // These two points carry an internal net, so they add a name to the list rather than a no-net
    // point. Adding n1 a second time must not list N1 twice.
    CExternalNetPt n1, n2;
    n1.internalNet = StringId("N1");
    n2.internalNet = StringId("N2");
    e.AddPoint(n1);
    e.AddPoint(n2);
    e.AddPoint(n1);
    // Starts at 1 because the constructor has already taken point 0. That one and the two added
    // here have no internal net, hence the count of 3.
    for (std::size_t i = 1; i < Net("OPEN")->points.size(); ++i)
        e.AddPoint(*Net("OPEN")->points[i]);
    EXPECT_EQ(e.noNetCount, 3);
    const std::string text = e.FormatData(true);
    // Coordinates are in hex, so 100, 200 is written 64, c8. The count, 3, comes between the
    // internal nets and the points.
    EXPECT_EQ(text, "\"OPEN\", \"N1\", \"N2\", 3, 64, c8 (Thru), 30, 40 (1f), 50, 60 (1f)");
    EXPECT_EQ(e.FormatData(false), "\"OPEN\", \"N1\", \"N2\", 3, 64, c8 (Thru), 30, 40 (2), 50, 60 (2)");
    auto back = ReadBack<CNLCOpenError>(104, text);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->HasPendingText());
    EXPECT_EQ(back->net, StringId("OPEN"));
    ASSERT_EQ(back->internalNets.size(), 2u);
    EXPECT_EQ(back->internalNets[0].name, StringId("N1"));
    EXPECT_EQ(back->internalNets[1].name, StringId("N2"));
    EXPECT_EQ(back->noNetCount, 3);
    EXPECT_EQ(back->noNetPoints, e.noNetPoints);
    EXPECT_EQ(back->FormatData(true), text);
    EXPECT_FALSE(back->IsValid());  // read from a file
}

TEST_F(NlcErrorsTest, OpenErrorCountsBeyondTheStoredPoints)
{
    for (int i = 0; i < 120; ++i)
        Point("MANY", i * 1000, 0);
    CNLCOpenError e(*Net("MANY"), *Net("MANY")->points[0]);
    for (int i = 1; i < 120; ++i)
        e.AddPoint(*Net("MANY")->points[i]);
    // The constructor counts one point and the loop 119. Only the first 100 are stored, while the
    // count goes on, so the text and the description still give the true total.
    EXPECT_EQ(e.noNetCount, 120);
    EXPECT_EQ(e.noNetPoints.size(), 100u);
    const std::string text = e.FormatData(true);
    EXPECT_NE(text.find(", 120, "), std::string::npos);
    EXPECT_NE(text.find("\\\n"), std::string::npos);  // long lines continue
    auto back = ReadBack<CNLCOpenError>(104, text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->noNetCount, 120);
    EXPECT_EQ(back->noNetPoints, e.noNetPoints);
    const std::string description = e.GetDescription(0);
    EXPECT_NE(description.find("No net at 120 external net point(s):  "), std::string::npos);
    // The last 19 characters are exactly the length of this closing phrase.
    EXPECT_EQ(description.substr(description.size() - 19), "Too many to list...");
}

TEST_F(NlcErrorsTest, OpenErrorOfAnUnknownNetStaysPendingAndWritesItsText)
{
    // No external net is called GONE, so the error cannot be resolved. It must write its text back
    // unchanged, or saving again would lose the data.
    auto back = ReadBack<CNLCOpenError>(104, "\"GONE\", \"N1\", 1, 0, 0 (Thru)");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->HasPendingText());
    EXPECT_EQ(back->FormatData(true), "\"GONE\", \"N1\", 1, 0, 0 (Thru)");
}

TEST_F(NlcErrorsTest, ShortLinePast80CharactersContinuesAndReadsJoined)
{
    const char* names[] = {"A_RATHER_LONG_EXTERNAL_NET_NAME_ONE", "A_RATHER_LONG_EXTERNAL_NET_NAME_TWO",
                           "A_RATHER_LONG_EXTERNAL_NET_NAME_THREE"};
    for (const char* n : names)
        Point(n, 0, 0);
    // The constructor takes two external nets; the third is pushed directly to make the line long
    // enough to break.
    CNLCShortError e(*Net(names[0]), *Net(names[1]), StringId("GND"));
    e.nets.push_back(StringId(names[2]));
    const std::string text = e.FormatData(true);
    EXPECT_NE(text.find(",\\\n\""), std::string::npos);
    // Only the file form is broken over lines; the other form stays on one line however long it
    // is.
    EXPECT_EQ(e.FormatData(false).find('\\'), std::string::npos);
    // The section writer turns the line break into a blank; both forms read the same.
    std::string flattened = text;
    for (char& c : flattened)
        if (c == '\n')
            c = ' ';
    for (const std::string& t : {text, flattened}) {
        auto back = ReadBack<CNLCShortError>(105, t);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->internalNet.name, StringId("GND"));
        EXPECT_EQ(back->nets, e.nets);
        // Both inputs must write the same broken text again, so repeated reading and saving does
        // not change the data.
        EXPECT_EQ(back->FormatData(true), text);
    }
    EXPECT_EQ(e.GetDescription(1),
              "External Nets:  A_RATHER_LONG_EXTERNAL_NET_NAME_ONE, A_RATHER_LONG_EXTERNAL_NET_NAME_TWO, "
              "A_RATHER_LONG_EXTERNAL_NET_NAME_THREE  Internal Net:  GND - Layers: ");
}

TEST_F(NlcErrorsTest, ShortPinPointDataReadsBackIntoPointCopies)
{
    CExternalNetPt* a = Point("P", 0x100, 0x200, ExNetTop);
    CExternalNetPt* b = Point("Q", 0x300, 0x400, ExNetBottom);
    // The references are not part of the error text. Finding them in the copies shows that the
    // points were looked up by position and side.
    a->reference = StringId("R1");
    b->reference = StringId("R2");
    // The brackets hold the layer, then x, y and side for each of the two points, with the
    // coordinates in hex: 100 200 1 is the top point of P and 300 400 3 the bottom point of Q.
    auto back = ReadBack<CNLCShortError>(
        105, "\"GND\", \"P\", \"Q\",\\\n\t\t\tPinPointShortData:\\\n\t\t\t\t[0 100 200 1 300 400 3]");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pinPoints.size(), 1u);
    EXPECT_EQ(back->pinPoints[0].a.reference, StringId("R1"));
    EXPECT_EQ(back->pinPoints[0].b.reference, StringId("R2"));
    EXPECT_EQ(back->pinPoints[0].layer.id, static_cast<int32_t>(Layer(0)->ID));
    EXPECT_EQ(back->FormatData(true),
              "\"GND\", \"P\", \"Q\",\\\n\t\t\tPinPointShortData:\\\n\t\t\t\t[0 100 200 1 300 400 3]");
}

TEST_F(NlcErrorsTest, NoCopperOnAnInnerLayerIsWrittenBottom)
{
    CExternalNetPt* pt = Point("N", 1000, -2000, ExNetInner, Layer(1)->ID);
    CNLCNoCopperError e(*Net("N"), *pt, 2);
    // The text has no word for an inner side, so 2 is written as Bot and comes back as 3. Unlike
    // in the open error, the coordinates are decimal.
    EXPECT_EQ(e.FormatData(true), "Bot \"N\" 1000 -2000");
    auto back = ReadBack<CNLCNoCopperError>(106, e.FormatData(true));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->side, 3);
    // The same pointer, not an equal copy: the error finds the existing external point again from
    // net and position.
    EXPECT_EQ(back->GetPoint(), pt);
    EXPECT_FALSE(e.Matches(*back));  // the inner side reads back as Bottom
    EXPECT_TRUE(CNLCNoCopperError(*Net("N"), *pt, 3).Matches(*back));
    EXPECT_EQ(e.GetDescription(1).substr(0, 17), "Bottom Layer at: ");
}

TEST_F(NlcErrorsTest, NoExternalReadsNormalisedExtentsAndMatchesByNet)
{
    CNLCNoExNetError e(TPt<int>(10, 20), TRct<int>(0, 5, 30, 40), 1, StringId("VCC"));
    // The extents are written as x1 x2 y1 y2, so the rectangle 0, 5, 30, 40 appears as 0 30 5 40.
    EXPECT_EQ(e.FormatData(true), "Top \"VCC\" 10 20 0 30 5 40");
    Point("X", 0, 0);
    // The name is read without quotes too, and both ranges are given backwards: 30 1 becomes x 1
    // to 30, and 40 5 becomes y 5 to 40.
    auto back = ReadBack<CNLCNoExNetError>(107, "Bot VCC 11 21 30 1 40 5");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->side, 3);
    EXPECT_EQ(back->StoredExtents(), TRct<int>(1, 5, 30, 40));
    EXPECT_EQ(back->internalNet.name, StringId("VCC"));
    // The point is 10, 20 here and 11, 21 in the error read back; with the same net and side they
    // must still match.
    CNLCNoExNetError elsewhere(TPt<int>(10, 20), TRct<int>(1, 5, 30, 40), 3, StringId("VCC"));
    EXPECT_TRUE(back->Matches(elsewhere));
}

TEST_F(NlcErrorsTest, PadSizeTextsAndDescriptions)
{
    CExternalNetPt round;
    round.location = TPt<int>(100, 200);
    round.padWidth = 50000;
    round.layerIndex = 1;
    CNLCPadSizeError e(round, nullptr);
    const std::string text = e.FormatData(true);
    // Position 100, 200 is 64, c8 in hex and the width 50000 is c350. The last two values are
    // height and rotation, and a height of 0 is what makes the pad round, described by one size
    // without an x.
    EXPECT_NE(text.find(", 1, 64, c8, c350, 0, 0"), std::string::npos);
    EXPECT_NE(e.GetDescription(0).find("Round:"), std::string::npos);
    EXPECT_EQ(e.GetDescription(0).find(" x "), std::string::npos);
    Point("X", 0, 0);
    auto back = ReadBack<CNLCPadSizeError>(108, text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pad.location, round.location);
    EXPECT_EQ(back->pad.padWidth, 50000);
    EXPECT_TRUE(back->marker.built);
    // The round pad reaches half its width, 25000, from its centre on each side.
    EXPECT_EQ(back->GetExtents(), TRct<int>(100 - 25000, 200 - 25000, 100 + 25000, 200 + 25000));
    CExternalNetPt rect = round;
    rect.padHeight = 20000;
    // Rotation is in thousandths of a degree. At 90 degrees the sides change places: the height
    // 20000 gives 10000 either way in x, and the width 50000 gives 25000 either way in y.
    rect.padRotation = 90000;
    CNLCPadSizeError r(rect, nullptr);
    EXPECT_NE(r.GetDescription(0).find("Rectangle:"), std::string::npos);
    EXPECT_NE(r.GetDescription(0).find(" Rotated 90"), std::string::npos);
    EXPECT_EQ(r.GetExtents(), TRct<int>(100 - 10000, 200 - 25000, 100 + 10000, 200 + 25000));
}

TEST_F(NlcErrorsTest, LayerTextJoinsRuns)
{
    for (int n : {0, 1, 2})
        Layer(n)->Type = n == 0 ? LT_TOP : LT_INNER;
    CNLCGTNetInfo info(StringId("X"));
    // Marked as collected so that the list set by hand is used as it stands.
    info.layersCollected = true;
    info.layers = {0, 1, 2, 4};
    // The indexes start at 0 and the text at 1. Neighbours join into a run, so 0, 1, 2 becomes
    // 1-3, and 4 stands alone as 5.
    EXPECT_EQ(info.GetLayerText(), "1-3, 5");
    info.layers = {3};
    EXPECT_EQ(info.GetLayerText(), "4");
}

TEST_F(NlcErrorsTest, WithoutTheRegistrationTheTextIsKept)
{
    for (int t = 104; t <= 108; ++t)
        RegisterErrorMaker(t, nullptr);
    // The factory still returns an error for a type without a maker, only not of the specific
    // class. It keeps the raw text and writes it back, so nothing in the file is lost.
    std::unique_ptr<CAnalysisError> e(CreateAnalysisError(104));
    ASSERT_TRUE(e);
    EXPECT_EQ(dynamic_cast<CNLCOpenError*>(e.get()), nullptr);
    e->ReadData("\"X\", 0");
    EXPECT_EQ(e->FormatData(true), "\"X\", 0");
}

// Lists the marker colours in item order, so a test checks the number of markers, their order and
// their colours in one comparison.
std::vector<int> Colours(const CNLCErrorBase& e)
{
    std::vector<int> out;
    for (const tagCOLOUREDITEM& c : e.Markers().Items())
        out.push_back(c.colour);
    return out;
}

TEST_F(NlcErrorsTest, AShortShownAgainKeepsItsColours)
{
    for (const char* n : {"P", "Q", "R", "S"})
        Point(n, 0, 0, ExNetTop);  // three strokes each
    CNLCShortError a(*Net("P"), *Net("Q"), StringId("A"));
    CNLCShortError b(*Net("R"), *Net("S"), StringId("B"));
    // Builds the colours for a short of two nets: three strokes in colour first, then three in the
    // next one.
    const auto expected = [](int first) {
        std::vector<int> c;
        for (int k : {first, first + 1})
            for (int i = 0; i < 3; ++i)
                c.push_back(NlcNetColour(k));
        return c;
    };
    a.Highlight();
    EXPECT_EQ(a.colourStart, 0);
    EXPECT_EQ(Colours(a), expected(0));
    b.Highlight();
    // The first short took colours 0 and 1, so the second starts at 2 and the two can be told
    // apart on screen.
    EXPECT_EQ(b.colourStart, 2);
    EXPECT_EQ(Colours(b), expected(2));
    a.Unhighlight();
    EXPECT_FALSE(a.IsHighlighted());
    EXPECT_TRUE(a.Markers().IsBuilt());  // kept until released
    a.ReleaseItems();
    EXPECT_FALSE(a.Markers().IsBuilt());
    // The markers were released and have to be built again. The stored colourStart must be used
    // for that; drawing fresh colours would start at 4.
    a.Highlight();
    EXPECT_TRUE(a.IsHighlighted());
    EXPECT_EQ(Colours(a), expected(0));
    EXPECT_NE(NlcNetColour(0), NlcNetColour(1));
}

TEST_F(NlcErrorsTest, OpenMarkersColourTheInternalNetsAndBoxTheNoNetPoints)
{
    Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, StringId("N1"), 0, false);
    Layer(0)->AddFlash(TPt<int>(500000, 0), 10, 0, StringId("N2"), 0, false);
    // This net does not belong to the error, so its flash must add no marker.
    Layer(0)->AddFlash(TPt<int>(900000, 0), 10, 0, StringId("OTHER"), 0, false);
    CExternalNetPt* first = Point("OPEN", 0, 0, ExNetInner, Layer(1)->ID);  // no symbol, no net
    CNLCOpenError e(*Net("OPEN"), *first);
    CExternalNetPt n1, n2;
    n1.internalNet = StringId("N1");
    n2.internalNet = StringId("N2");
    e.AddPoint(n1);
    e.AddPoint(n2);
    CExternalNetPt bare;
    bare.location = TPt<int>(700000, 0);
    e.AddPoint(bare);
    const TRct<int> shown = e.Highlight();
    std::vector<int> expected{NlcNetColour(0), NlcNetColour(1)};
    // One marker for each internal net comes first, then six for each box: one around the inner
    // point at 0 and one around the bare point at 700000.
    expected.insert(expected.end(), 12, NlcNoNetColour());  // two boxes
    EXPECT_EQ(Colours(e), expected);
    // The shown area must take in the boxes as well as the points, so it reaches at least 127000
    // beyond the outer points on both sides.
    EXPECT_LE(shown.x1, -127000);
    EXPECT_GE(shown.x2, 700000 + 127000);
}

TEST_F(NlcErrorsTest, NoCopperShowsTheSideSymbolOrNothing)
{
    CExternalNetPt* thru = Point("T", 100, 100, ExNetThrough);
    CExternalNetPt* inner = Point("I", 200, 200, ExNetInner, Layer(1)->ID);
    CNLCNoCopperError a(*Net("T"), *thru, 1);
    CNLCNoCopperError b(*Net("I"), *inner, 2);
    EXPECT_FALSE(a.Highlight().IsEmpty());
    // The through point was reported for side 1, so it gets that side's symbol, two strokes in the
    // context colour.
    EXPECT_EQ(Colours(a), std::vector<int>(2, NlcContextColour()));
    // An inner point has no symbol. Highlight then returns an empty area and the error does not
    // count as highlighted.
    EXPECT_TRUE(b.Highlight().IsEmpty());
    EXPECT_FALSE(b.IsHighlighted());
}

TEST_F(NlcErrorsTest, AnOpenOverThreeNetsGetsAtMostTwoPinPoints)
{
    // N2 has two flashes, so each link has to pick its own. From N1 at 0 the nearer is 300000;
    // from N3 at 600000 it is 850000, 250000 away against 300000. Three nets need two links to
    // join up, and a direct one from N1 to N3 is not made.
    Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, StringId("N1"), 0, false);
    Layer(0)->AddFlash(TPt<int>(300000, 0), 10, 0, StringId("N2"), 0, false);
    Layer(0)->AddFlash(TPt<int>(850000, 0), 10, 0, StringId("N2"), 0, false);
    Layer(0)->AddFlash(TPt<int>(600000, 0), 10, 0, StringId("N3"), 0, false);
    CExternalNetPt* first = Point("OPEN", 0, 0);
    first->internalNet = StringId("N1");
    CNLCOpenError e(*Net("OPEN"), *first);
    for (const char* n : {"N2", "N3"}) {
        CExternalNetPt other;
        other.internalNet = StringId(n);
        e.AddPoint(other);
    }
    e.PinPoint();
    ASSERT_EQ(e.pinPoints.size(), 2u);
    // A reference that no longer resolves gives -1, -1, so the comparison fails instead of
    // dereferencing null.
    const auto at = [](CAnalysisItemRef r) {
        CDbItem* item = ResolveItemReference(r);
        return item ? item->GetLocation() : TPt<int>(-1, -1);
    };
    EXPECT_EQ(at(e.pinPoints[0].a), TPt<int>(0, 0));
    EXPECT_EQ(at(e.pinPoints[0].b), TPt<int>(300000, 0));
    EXPECT_EQ(at(e.pinPoints[1].a), TPt<int>(850000, 0));  // N2's nearest to N3
    EXPECT_EQ(at(e.pinPoints[1].b), TPt<int>(600000, 0));
    // The search shows progress while it runs and must have closed it by the time it returns.
    EXPECT_FALSE(HeadlessUiPort().ProgressActive());
    // The navigator's records: shown one at a time on the error's markers, in white.
    EXPECT_EQ(e.GetSubRecordCount(), 2);
    EXPECT_EQ(e.GetSubRecordLabel(1), "Open 2");
    e.Highlight();  // the markers copy the items, the design keeps them
    EXPECT_EQ(at(e.pinPoints[0].a), TPt<int>(0, 0));
    EXPECT_EQ(Layer(0)->GetItem(0)->GetNet(), StringId("N1"));
    e.SetSubRecordHighlight(0, true);
    e.SetSubRecordHighlight(1, true);
    EXPECT_TRUE(e.IsSubRecordHighlighted(0));
    const std::size_t both = e.Markers().Items().size();
    e.SetSubRecordHighlight(0, false);
    EXPECT_FALSE(e.IsSubRecordHighlighted(0));
    EXPECT_TRUE(e.IsSubRecordHighlighted(1));
    EXPECT_EQ(e.Markers().Items().size(), both - 9);  // two boxes and a line
    // Hiding record 0 cuts its 9 items from the front of the pin-point markers. Record 1 must move
    // its start down by the same 9, or hiding it later would remove the wrong items.
    EXPECT_EQ(e.pinPoints[1].firstMarker, static_cast<int>(both - 9 - 9));
    e.Unhighlight();
    // Hiding the whole error hides its records as well.
    EXPECT_FALSE(e.IsSubRecordHighlighted(1));
    e.SetSubRecordHighlight(5, true);  // out of range: nothing
}

TEST_F(NlcErrorsTest, AnOpenWithOneItemGetsNoPinPoint)
{
    Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, StringId("N1"), 0, false);
    CExternalNetPt* first = Point("OPEN", 0, 0);
    first->internalNet = StringId("N1");
    CNLCOpenError e(*Net("OPEN"), *first);
    CExternalNetPt other;
    // N2 is named by the error but has no item in the design, so there is no second end to link
    // to.
    other.internalNet = StringId("N2");
    e.AddPoint(other);
    e.PinPoint();
    EXPECT_TRUE(e.pinPoints.empty());
}

TEST_F(NlcErrorsTest, RegionPinPointsPairTheMainNetWithTheOthers)
{
    // Interned in this order, so the handles keep it.
    const char* names[] = {"REGION_FIRST_FOUR", "REGION_SECOND_FOUR", "REGION_TWO"};
    for (int i = 0; i < 4; ++i)
        Point(names[0], i * 10000, 0);
    // This net ties with the first at four points, so the order of the handles decides which one
    // is the main net.
    for (int i = 0; i < 4; ++i)
        Point(names[1], i * 10000, 50000);
    Point(names[2], 0, 0);  // on a point of the main net: no pin point
    Point(names[2], 35000, 0);
    Point("REGION_OUTSIDE", 5000000, 0);
    // The error names two nets only. REGION_TWO still gets a pin point, because the nets are taken
    // from the external points inside the region.
    CNLCShortError e(*Net(names[0]), *Net(names[1]), StringId("A"));
    std::unique_ptr<CZandroPolyList> region = RctToPolyList(TRct<int>(-100000, -100000, 200000, 200000));
    ASSERT_TRUE(region && region->GetFirstPoly());
    EXPECT_TRUE(PinPointInRegion(e, *Layer(0), *region->GetFirstPoly()));
    // Four come from REGION_SECOND_FOUR and one from REGION_TWO, whose point at 0, 0 coincides
    // with the main net and is skipped.
    ASSERT_EQ(e.pinPoints.size(), 5u);
    for (const CNLCShortErrorPinPoint& pp : e.pinPoints) {
        EXPECT_EQ(pp.a.netName, StringId(names[0]));
        EXPECT_EQ(pp.layer.id, static_cast<int32_t>(Layer(0)->ID));
    }
    EXPECT_EQ(e.pinPoints[0].b.location, TPt<int>(0, 50000));
    EXPECT_EQ(e.pinPoints[0].a.location, TPt<int>(0, 0));
    EXPECT_EQ(e.pinPoints[4].b.location, TPt<int>(35000, 0));
    // The main net's points end at 30000, which makes that one the nearest to 35000.
    EXPECT_EQ(e.pinPoints[4].a.location, TPt<int>(30000, 0));
    EXPECT_EQ(e.GetSubRecordCount(), 5);
    EXPECT_EQ(e.GetSubRecordLabel(4), std::string("Layer 1: ") + names[0] + " <-> " + names[2]);
    EXPECT_FALSE(e.SetSubRecordHighlight(4, true).IsEmpty());
    EXPECT_TRUE(e.IsSubRecordHighlighted(4));
    // Each pin point of a short carries its own markers, whereas an open keeps its records among
    // the error's markers.
    EXPECT_TRUE(e.pinPoints[4].markers.IsBuilt());
    e.SetSubRecordHighlight(4, false);
    EXPECT_FALSE(e.IsSubRecordHighlighted(4));
    // One net alone gives nothing.
    CNLCShortError lone(*Net(names[0]), *Net(names[1]), StringId("A"));
    // Only REGION_OUTSIDE, at 5000000, lies in this area, so there is no pair to form and the call
    // returns false.
    std::unique_ptr<CZandroPolyList> far = RctToPolyList(TRct<int>(4900000, -10, 5100000, 10));
    EXPECT_FALSE(PinPointInRegion(lone, *Layer(0), *far->GetFirstPoly()));
}

}  // namespace
