// Finding characters on a layer, joining them into strings and making the texts.
#include <algorithm>
#include <array>
#include <filesystem>

#include "DrawnTextFixture.h"
#include "analysis/AnalysisView.h"
#include "appsvc/Units.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "fab/drawn/StrDef.h"
#include "model/TextItem.h"
#include "support/KeptPorts.h"
#include "support/ShownTexts.h"
#include "support/Units.h"

namespace {

using StrokeList = std::vector<std::array<int, 4>>;

// Turned a quarter turn about the glyph's origin: (x, y) becomes (-y, x).
StrokeList Quarter(const StrokeList& s)
{
    // Both ends of a stroke are turned alike. A top-left corner at (0, 6) goes to (-6, 0), so a
    // turned glyph lies to the left of its origin and a row of them runs upwards.
    StrokeList out;
    for (const auto& d : s)
        out.push_back({-d[1], d[0], -d[3], d[2]});
    return out;
}

// Mirrored in x: the glyph reads from right to left.
StrokeList Mirrored(const StrokeList& s)
{
    // Only the x values change sign: the L's foot from (0, 0) to (4, 0) becomes (0, 0) to (-4, 0),
    // so the glyph extends to the left of its origin.
    StrokeList out;
    for (const auto& d : s)
        out.push_back({-d[0], d[1], -d[2], d[3]});
    return out;
}

class CharFindingTest : public DrawnTextTest {
protected:
    // Definitions of the letters from a scratch copy drawn far away.
    void Learn(CCharDefs& set, const char* letters)
    {
        // Learning happens on layer 1, so the strokes under test on the source layer are the only
        // ones there to be found. Tests that convert onto layer 1 have these strokes beside their
        // texts.
        CLayer* learn = table->GetLayer(1);
        // A step of 10000 keeps the copies apart, as the glyphs are at most 4 units of 1000 wide
        // plus the pen.
        int x = 0;
        for (const char* c = letters; *c; ++c, x += 10000)
            ASSERT_TRUE(set.AddCharDef(*c, Char(*learn, *c, x, 0), false, 0)) << *c;
    }
    // The browser's position belongs to the layer, so it is reset first, and two such walks over
    // one layer must not be nested. The pointers refer to items on the layer and go stale when it
    // is cleared.
    std::vector<CDbText*> Texts(CLayer& on)
    {
        std::vector<CDbText*> out;
        on.ResetBrowser(false);
        for (CDbItem* item = on.BrowseNext(); item; item = on.BrowseNext())
            if (item->GetType() == ITEM_TEXT)
                out.push_back(static_cast<CDbText*>(item));
        return out;
    }
    // Counts draws and nothing else, so a polyline or a text on the layer adds 0.
    int Draws(CLayer& on)
    {
        int n = 0;
        on.ResetBrowser(false);
        for (CDbItem* item = on.BrowseNext(); item; item = on.BrowseNext())
            n += item->GetType() == ITEM_DRAW ? 1 : 0;
        return n;
    }
    // The steps of a search in the order they need: both layers are set before the source is
    // prepared, since whether a copy is made depends on the destination. The window is the layer's
    // whole extent.
    void Identify(CCharDefs& set, bool rotated, bool mirrored)
    {
        set.SetSourceLayer(layer);
        set.SetDestinationLayer(layer);
        set.PrepareSourceLayer(layer->GetExtents(true));
        set.AllocateCandidates();
        set.IdentifyCharacters(set.GetSortedCharDefs(), rotated, mirrored, "test");
    }
};

TEST_F(CharFindingTest, LongerDefinitionClaimsItsStrokesFirst)
{
    CCharDefs set(*table);
    Learn(set, "P");
    // a 7 whose two strokes are the P's top and right side
    ASSERT_TRUE(set.AddCharDef('7', Strokes(*table->GetLayer(1), {{0, 6, 4, 6}, {4, 6, 4, 3}}, 0, 50000), false, 0));
    Char(*layer, 'P', 0, 0);
    // The sorted list puts the P with its four strokes ahead of the 7 with two.
    Identify(set, false, false);
    // One result and not two: the strokes claimed by the P are no longer available to the 7,
    // although the 7 would fit on them.
    ASSERT_EQ(set.Found().size(), 1u);
    EXPECT_EQ(set.Found()[0]->character, 'P');
    EXPECT_EQ(set.Found()[0]->items.size(), 4u);
}

TEST_F(CharFindingTest, RotatedRectanglesAreEquivalentAtQuarterTurnsOnly)
{
    CCharDefs set(*table);
    // 10 by 20 unturned and 20 by 10 turned by 90000 cover the same area, so the first two are one
    // shape described in two ways. The third has the same sides but stands at 45 degrees.
    const int a = Apertures().FindOrAddRotatedShape(ApShapeRectangle, 10, 20, 0, 0, 0, true);
    const int b = Apertures().FindOrAddRotatedShape(ApShapeRectangle, 20, 10, 0, 90000, 0, true);
    const int c = Apertures().FindOrAddRotatedShape(ApShapeRectangle, 20, 10, 0, 45000, 0, true);
    const int round = Apertures().FindOrAddRound(10, true);
    EXPECT_TRUE(set.ApertureEquivalent(a, b, 0));
    EXPECT_FALSE(set.ApertureEquivalent(a, c, 0));
    // A tolerance of 100, larger than any of the sizes, still does not make a rectangle match a
    // round.
    EXPECT_FALSE(set.ApertureEquivalent(a, round, 100));
    const int near = Apertures().FindOrAddRound(12, true);
    // The sizes 10 and 12 differ by 2. The limit is inclusive: a tolerance of 2 accepts the pair
    // and 1 does not.
    EXPECT_TRUE(set.ApertureEquivalent(round, near, 2));
    EXPECT_FALSE(set.ApertureEquivalent(round, near, 1));
}

TEST_F(CharFindingTest, WindowOutsideTheLayerActsAsTheWholeLayer)
{
    CCharDefs set(*table);
    Learn(set, "L");
    Char(*layer, 'L', 0, 0);
    Char(*layer, 'L', 20000, 0);
    set.SetSourceLayer(layer);
    set.SetDestinationLayer(layer);
    // This window lies far from both letters and touches nothing on the layer.
    set.PrepareSourceLayer(TRct<int>(900000, 900000, 901000, 901000));
    set.AllocateCandidates();
    set.IdentifyCharacters(set.GetSortedCharDefs(), false, false, "test");
    EXPECT_EQ(set.Found().size(), 2u);
    // a window over the first only finds the first
    set.ClearWorkLists();
    // Reaches from -2000 to 8000 and so holds the L at 0, while the one at 20000 is outside.
    set.PrepareSourceLayer(TRct<int>(-2000, -2000, 8000, 8000));
    set.IdentifyCharacters(set.GetSortedCharDefs(), false, false, "test");
    EXPECT_EQ(set.Found().size(), 1u);
}

TEST_F(CharFindingTest, PolylinesAreExplodedOnACopyForAnotherDestination)
{
    CCharDefs set(*table);
    Learn(set, "L");
    // Three corners trace the L in one go, from the top down to the origin and along the foot.
    // Exploded, they give the same two strokes as the learned L.
    CPolygon outline;
    for (const TPt<int>& p : {TPt<int>(0, 6000), TPt<int>(0, 0), TPt<int>(4000, 0)})
        outline.AddCrn(p);
    CDbPoly poly(outline);
    poly.SetDCode(pen);
    poly.SetRaster(false);
    // The pen and the cleared raster flag make this a stroked outline and not a filled area. The
    // check stops the test early if that stops being true.
    ASSERT_TRUE(poly.IsStroked());
    ASSERT_TRUE(layer->AddItem(&poly, 0, false, false));
    set.SetSourceLayer(layer);
    // A destination other than the source means the source has to stay as it was, which is why the
    // exploding is done on the scratch layer.
    set.SetDestinationLayer(table->GetLayer(2));
    set.PrepareSourceLayer(layer->GetExtents(true));
    EXPECT_EQ(set.SourceLayer(), set.CharScratchLayer());
    set.AllocateCandidates();
    set.IdentifyCharacters(set.GetSortedCharDefs(), false, false, "test");
    EXPECT_EQ(set.Found().size(), 1u);
    // the layer keeps its polyline
    EXPECT_EQ(Draws(*layer), 0);
}

TEST_F(CharFindingTest, ReferencePointByAngle)
{
    // A single slanted stroke gives extents of unequal width and height, so no two corners share a
    // coordinate and a wrong corner cannot pass.
    CDbItem* item = Strokes(*layer, {{0, 0, 4, 6}}, 0, 0)[0];
    CCharData c(item);
    const TRct<int> e = c.GetExtents();
    // The point is the top-left corner as the character itself is read, moved inwards by the
    // second argument. Upright it is top left; a quarter turn anticlockwise brings it to the
    // bottom left, a half turn to the bottom right. Mirrored, it starts at the top right. The
    // angle 359999 still belongs to the last quarter and is not rounded up to 0.
    struct Case {
        int angle;
        bool mirrored;
        TPt<int> expected;
    } cases[] = {
        {0, false, {e.x1 + 10, e.y2 - 10}},      {0, true, {e.x2 - 10, e.y2 - 10}},
        {90000, false, {e.x1 + 10, e.y1 + 10}},  {90000, true, {e.x1 + 10, e.y2 - 10}},
        {180000, false, {e.x2 - 10, e.y1 + 10}}, {180000, true, {e.x1 + 10, e.y1 + 10}},
        {270000, false, {e.x2 - 10, e.y2 - 10}}, {359999, true, {e.x2 - 10, e.y1 + 10}},
    };
    for (const Case& k : cases) {
        // Only the angle changes between cases. The extents stay those of the unturned stroke, so
        // the expected corners can all be given from one rectangle.
        c.angle = k.angle;
        EXPECT_EQ(c.GetReferencePoint(k.mirrored, 10), k.expected) << k.angle << " " << k.mirrored;
    }
}

TEST_F(CharFindingTest, SixFoundCarriesTheNineAlternative)
{
    CCharDefs set(*table);
    // Both digits must be known, since the alternative is taken from the partner's definition.
    Learn(set, "69");
    Char(*layer, '6', 0, 0);
    // ComputeEquivalents is not called by the test, so the search has to provide the turned
    // readings by itself.
    Identify(set, true, false);
    ASSERT_FALSE(set.Found().empty());
    const CCharData& six = *set.Found()[0];
    EXPECT_EQ(six.character, '6');
    // The character is reported as drawn, at angle 0, and the reading as a 9 is kept beside it.
    // The row it stands in can then decide between the two.
    EXPECT_EQ(six.angle, 0);
    ASSERT_EQ(six.alternatives.size(), 1u);
    EXPECT_EQ(six.alternatives[0].character, '9');
    EXPECT_EQ(six.alternatives[0].angle, 180000);
}

TEST_F(CharFindingTest, EmptyFolderIsReported)
{
    CCharDefs set(*table);
    const std::string folder = m_folder.Path() + "/sets";
    std::filesystem::create_directories(folder);
    // Taking the texts also empties the list, so the comparison below sees just the messages of
    // this search.
    pxtest::TakeShownTexts();
    EXPECT_FALSE(set.FindBestCharSet(folder, 0, false, false));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"No character set definitions found in " + folder + "!"});
    EXPECT_FALSE(set.FindBestCharSet(folder + "/none", 0, false, false));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Search folder does not exist."});
}

TEST_F(CharFindingTest, FolderSearchFindsTheBestSetWithoutChangingFolder)
{
    const std::string folder = m_folder.Path() + "/sets";
    std::filesystem::create_directories(folder);
    {
        // Both sets end with this block, so the search has nothing but the two files to work from.
        CCharDefs t(*table);
        Learn(t, "T");
        ASSERT_TRUE(t.WriteCharSetFile(folder + "/t.csd"));
        CCharDefs e(*table);
        Learn(e, "E");
        ASSERT_TRUE(e.WriteCharSetFile(folder + "/e.csd"));
    }
    Char(*layer, 'E', 0, 0);
    Char(*layer, 'E', 10000, 0);
    Char(*layer, 'E', 20000, 0);
    // The working folder belongs to the whole process; a search that changed it would affect every
    // relative path used later.
    const auto before = std::filesystem::current_path();
    CCharDefs set(*table);
    // The answer is queued before the search because the question comes up inside the call.
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(set.FindBestCharSet(folder, 0, false, false));
    EXPECT_EQ(std::filesystem::current_path(), before);
    // The winning set stays loaded under its own path. E fits all three letters and T fits none.
    EXPECT_EQ(set.GetFilePath(), folder + "/e.csd");
    // The message counts layers from one, so the source layer with index 0 appears as layer 1.
    EXPECT_NE(pxtest::TakeShownTexts().back().find("e.csd identified 3 characters on layer 1"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------

TEST_F(CharFindingTest, SplitMixed)
{
    // The break falls where a digit is followed by a letter. A letter followed by a digit, as in
    // R1 or C4, stays together.
    EXPECT_EQ(SplitMixed("R12C4"), "R12\nC4");
    EXPECT_EQ(SplitMixed("ABC"), "ABC");
    EXPECT_EQ(SplitMixed("12AB"), "12\nAB");
    // The hyphen stays with the part before it and the break comes in front of the next letter.
    EXPECT_EQ(SplitMixed("U1-A2"), "U1-\nA2");
    EXPECT_TRUE(IsMixedText("R12C4"));
    EXPECT_TRUE(IsMixedText("1A2"));
    EXPECT_FALSE(IsMixedText("R12"));
    // A text that begins with a sign does not count as mixed, even though a digit is followed by a
    // letter.
    EXPECT_FALSE(IsMixedText("-12A"));
    CD2TStrConfirmDlg dlg;
    dlg.unedited = "R12C4";
    // The dialog's text separates lines with "\r\n", while SplitMixed separates them with "\n".
    dlg.edited = "R12\r\nC4";
    EXPECT_TRUE(dlg.OnOk());
    pxtest::TakeShownTexts();
    // Both parts occur in R12C4, but in the other order. That is refused, and the edit falls back
    // to the unedited string, from which the split below starts.
    dlg.edited = "C4\r\nR12";
    EXPECT_FALSE(dlg.OnOk());
    EXPECT_EQ(dlg.edited, "R12C4");
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"All strings must be substrings of the original string!"});
    dlg.OnSplit();
    EXPECT_EQ(dlg.edited, "R12\r\nC4");
}

TEST_F(CharFindingTest, RowAtQuarterTurnBecomesOneTurnedText)
{
    CCharDefs set(*table);
    Learn(set, "ABC");
    // upright A, B, C turned a quarter: the row runs upwards
    for (int i = 0; i < 3; ++i)
        Strokes(*layer, Quarter(Glyph("ABC"[i])), 0, i * 6000);
    // The size of the font comes from the learned definitions, so this has to follow Learn; with
    // an empty set the height would be 0.
    SetStrokeFont(set, set.Font());
    pxtest::TakeShownTexts();
    // Source and destination are the same layer here, and turned characters are allowed.
    EXPECT_EQ(ConvertDrawnText(set, 0, 0, true, false, layer->GetExtents(true)), 1);
    const auto texts = Texts(*layer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetLines()[0], "ABC");
    // A text's rotation is in whole degrees, unlike the characters' angles in thousandths.
    EXPECT_EQ(texts[0]->GetRotation(), 90);
    // the upright A's top-left corner is the turned A's lower-left corner, moved in by half a stroke
    const int b = set.Font().strokeWidth / 2;
    // (the draws' extents are their centre lines)
    EXPECT_EQ(texts[0]->GetLocation(), TPt<int>(-6000 + b, 0 + b));
    // On the same layer the text replaces its strokes, so no draw may be left over.
    EXPECT_EQ(Draws(*layer), 0);
    ASSERT_FALSE(undo.labels.empty());
    EXPECT_EQ(undo.labels.back(), "Drawn Text Conversion");
    EXPECT_EQ(pxtest::TakeShownTexts().back(), "Converted 3 characters into 1 strings.");
}

TEST_F(CharFindingTest, TwoRowsGiveTwoStrings)
{
    CCharDefs set(*table);
    Learn(set, "EL");
    Char(*layer, 'E', 0, 0);
    Char(*layer, 'L', 6000, 0);
    // The second row stands 10000 above the first, clearly more than the 6000 between neighbours
    // in a row, and has the letters the other way round. Joining by column or mixing the rows
    // would give other strings.
    Char(*layer, 'L', 0, 10000);
    Char(*layer, 'E', 6000, 10000);
    SetStrokeFont(set, set.Font());
    EXPECT_EQ(ConvertDrawnText(set, 0, 1, false, false, layer->GetExtents(true)), 2);
    std::vector<std::string> lines;
    for (CDbText* t : Texts(*table->GetLayer(1)))
        lines.push_back(t->GetLines()[0]);
    // Sorted because the order in which the rows are converted is not what is being tested.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"EL", "LE"}));
    // another destination keeps the strokes
    EXPECT_EQ(Draws(*layer), 12);
}

TEST_F(CharFindingTest, MixedStringSplitAutomatically)
{
    CCharDefs set(*table);
    Learn(set, "RC124");
    int x = 0;
    for (char c : std::string("R12C4")) {
        Char(*layer, c, x, 0);
        x += 6000;
    }
    // The port stands in for the confirmation dialog. It chooses the automatic split and answers
    // OK, so the string is broken up without any editing.
    SetStrConfirmPort([](CD2TStrConfirmDlg& dlg) {
        dlg.splitAutomatically = true;
        return static_cast<int>(CD2TStrConfirmDlg::kIdOk);
    });
    SetStrokeFont(set, set.Font());
    // One row of five characters gives two texts; the result counts strings after the split.
    EXPECT_EQ(ConvertDrawnText(set, 0, 1, false, false, layer->GetExtents(true)), 2);
    // The port outlives the test unless it is taken out, and would then answer the dialogs of
    // later tests.
    SetStrConfirmPort(nullptr);
    std::vector<std::string> lines;
    for (CDbText* t : Texts(*table->GetLayer(1)))
        lines.push_back(t->GetLines()[0]);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"C4", "R12"}));
}

namespace {

// The drawing window as the highlight sees it: the view window and the zooms asked for.
class ZoomRecordingView : public IAnalysisView {
public:
    TRct<int> GetViewRect() override { return view; }
    // A square client area keeps the aspect ratio out of the question of how much the string
    // fills.
    TPt<int> GetClientSize() override { return {800, 800}; }
    // The new window is recorded and also taken over as the current one, so a later GetViewRect
    // answers with it as a real window would.
    void SetViewWindow(const TRct<int>& r) override
    {
        zooms.push_back(r);
        view = r;
    }
    void AutoRedraw() override { ++redraws; }
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList*, int*) override { return -1; }
    bool IsHighlightProcData(int, const void*) override { return false; }
    void CallHighlightProc(int, int, int, int) override {}
    bool RemoveHighlightProc(int) override { return false; }
    void Beep() override {}
    TRct<int> view;
    std::vector<TRct<int>> zooms;
    int redraws = 0;
};

}  // namespace

// The string offered for editing is brought into view: grown by 0.1 inch unless it already fills
// 40 % of the view; a hidden layer is shown.
TEST_F(CharFindingTest, TheOfferedStringIsZoomedToUnlessItFillsTheView)
{
    CCharDefs set(*table);
    Learn(set, "RC124");
    int x = 0;
    for (char c : std::string("R12C4")) {
        Char(*layer, c, x, 0);
        x += 6000;
    }
    const TRct<int> string = layer->GetExtents(true);
    // The margin is added to a copy, because the plain extents are still needed as the conversion
    // window further down.
    TRct<int> grown = string;
    grown.Inflate(ToDbUnits(0.1, false, 0));
    // Square views centred on the string: the fit test measures the string grown by 0.1 inch
    // against the view's area, so a side of 1.49 of the grown string is 45 %, 1.69 is 35 %.
    const int side = std::max(grown.Width(), grown.Height());
    const TPt<int> mid((string.x1 + string.x2) / 2, (string.y1 + string.y2) / 2);
    // Gives a square view around the string's middle. A side of factor times the longer side makes
    // the share of the area at most 1 / factor squared: 1 / (1.49 * 1.49) is about 0.45 and 1 /
    // (1.69 * 1.69) about 0.35, one on either side of the 40 % limit.
    const auto around = [&](double factor) {
        const int half = static_cast<int>(side * factor / 2);
        return TRct<int>(mid.x - half, mid.y - half, mid.x + half, mid.y + half);
    };
    struct Case {
        const char* name;
        TRct<int> view;
        bool zooms;
    };
    const Case cases[] = {
        {"a view ten inches wide", {-5 * kInch, -5 * kInch, 5 * kInch, 5 * kInch}, true},
        {"the grown string fills the view", around(1.0), false},
        {"45 % of the view", around(1.49), false},
        {"35 % of the view", around(1.69), true},
    };
    SetStrokeFont(set, set.Font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomRecordingView view;
        view.view = c.view;
        // Remembers the view that was set before, as the recording view lives for just one round
        // of the loop.
        pxtest::CKeptPorts kept;
        kept.Keep(AnalysisView, SetAnalysisView);
        SetAnalysisView(&view);
        // Hidden again in each round, so the check at the end proves that this round showed it.
        layer->Visibility = 0;
        int shown = 0;
        // Escape leaves the string as it is, and the counter proves that the dialog came up
        // exactly once. The counter is captured by reference, so the port has to be removed before
        // the round ends.
        SetStrConfirmPort([&](CD2TStrConfirmDlg&) {
            ++shown;
            return static_cast<int>(CD2TStrConfirmDlg::kIdEscape);
        });
        ConvertDrawnText(set, 0, 1, false, false, string);
        SetStrConfirmPort(nullptr);
        // Restored ahead of the checks: a failing ASSERT leaves the test at once and would
        // otherwise keep a pointer to a view that no longer exists.
        kept.Restore();
        EXPECT_EQ(shown, 1);
        // Must stop the test on a wrong count, since the next check reads the first entry.
        ASSERT_EQ(view.zooms.size(), c.zooms ? 1u : 0u);
        if (c.zooms) {
            EXPECT_EQ(view.zooms[0], grown);
        }
        EXPECT_NE(layer->Visibility, 0) << "the string's layer is shown";
    }
}

// A text in a loaded stroke font is a stroke text; any other font name makes a system-font text
// and marks the design as using system fonts.
TEST_F(CharFindingTest, ASystemFontTextMarksTheDesign)
{
    // The font is registered by name, so the conversion can tell this name from one that is not
    // loaded.
    tagSTROKEFONT stroke;
    stroke.Name = StringId("Stroke-Standard");
    GetEnvironment().AddStrokeFont(std::move(stroke));
    for (const char* name : {"Stroke-Standard", "DejaVu Sans"}) {
        SCOPED_TRACE(name);
        const bool system = std::string(name) != "Stroke-Standard";
        // Cleared in each round so that a mark set earlier cannot satisfy a later check.
        GetDesignEnv().UsesSystemFonts = 0;
        CCharDefs set(*table);
        Learn(set, "EL");
        Char(*layer, 'E', 0, 0);
        Char(*layer, 'L', 6000, 0);
        SetStrokeFont(set, set.Font());
        // Set after SetStrokeFont, which writes its own font name and would overwrite this one.
        set.Font().name = name;
        // Removes the learned strokes and any text from the previous round, so exactly one text is
        // expected afterwards. The definitions are already in the set and do not need them.
        table->GetLayer(1)->Clear(false);
        EXPECT_EQ(ConvertDrawnText(set, 0, 1, false, false, layer->GetExtents(true)), 1);
        const auto texts = Texts(*table->GetLayer(1));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->GetFontKind(), system ? TEXT_FONT_TRUETYPE : TEXT_FONT_STROKE);
        EXPECT_EQ(GetDesignEnv().UsesSystemFonts, system ? 1 : 0);
        // The source kept its strokes because the destination is another layer. Without this the
        // next round would draw its letters on top of them.
        layer->Clear(false);
    }
}

TEST_F(CharFindingTest, MirroredTextGetsTheMirrorFlag)
{
    CCharDefs set(*table);
    Learn(set, "EL");
    // The mirrored E extends from 0 to the left, and the L follows at -6000. The row therefore
    // runs from right to left and must still read EL.
    Strokes(*layer, Mirrored(Glyph('E')), 0, 0);
    Strokes(*layer, Mirrored(Glyph('L')), -6000, 0);
    SetStrokeFont(set, set.Font());
    EXPECT_EQ(ConvertDrawnText(set, 0, 0, false, true, layer->GetExtents(true)), 1);
    const auto texts = Texts(*layer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetLines()[0], "EL");
    // The mirroring is carried by the flag alone; the rotation stays 0.
    EXPECT_EQ(texts[0]->GetMirror(), 1);
    EXPECT_EQ(texts[0]->GetRotation(), 0);
}

TEST_F(CharFindingTest, StrokeFontSizeFromTheSmallestFactors)
{
    CCharDefs set(*table);
    DrawnTextFont font;
    // An empty set has no maximum size, so the font gets its name but a height of 0.
    SetStrokeFont(set, font);
    EXPECT_EQ(font.name, "Stroke-Standard");
    EXPECT_EQ(font.height, 0);
    Learn(set, "L");
    SetStrokeFont(set, font);
    const TPt<int> most = set.GetMaxCharSize();
    // The L measures 5000 by 7000 with the pen: 7000 * 1.17393 rounds to 8218 and 5000 * 1.21236
    // to 6062. The stroke is a tenth of the smaller one, 606 after integer division.
    EXPECT_EQ(font.height, static_cast<int>(std::lround(most.y * 1.17393)));
    EXPECT_EQ(font.width, static_cast<int>(std::lround(most.x * 1.21236)));
    EXPECT_EQ(font.strokeWidth, std::min(font.height, font.width) / 10);
    EXPECT_DOUBLE_EQ(font.lineSpacing, 1.1);
}

TEST_F(CharFindingTest, NoDefinitionsIsWarned)
{
    CCharDefs set(*table);
    pxtest::TakeShownTexts();
    // The warning does not end the report; the summary with its two zeros still follows it.
    EXPECT_EQ(ConvertDrawnText(set, 0, 0, false, false, layer->GetExtents(true)), 0);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"No definitions to convert!", "Converted 0 characters into 0 strings."}));
}

}  // namespace
