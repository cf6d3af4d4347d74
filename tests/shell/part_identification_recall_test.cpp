// A real CAD job's own parts are the reference: recorded, deleted, then found again from the pads
// by the footprint library the job brought, on both sides, without prompts; and command 3110 through
// the dispatcher with its summary box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/WindowDialogs.h"
#include "support/SanitizerBuild.h"

namespace {

class PartIdentificationRecallTest : public shelltest::ProgramTest {
protected:
    PartIdentificationRecallTest() : shelltest::ProgramTest("partidrecall") {}
};

struct Placed {
    std::string refDes;
    uint32_t footprint = 0;
    bool top = true;
    TPt<int> centre;
    int angle = 0;
    bool throughHole = false;
    std::vector<TPt<int>> pins = {};  // placed, in order of x then y
    std::vector<TPt<int>> pinsInOrder = {};  // placed, in the footprint's pin order
};

std::vector<Placed> Record(const std::vector<CPartBlock*>& parts)
{
    std::vector<Placed> out;
    for (const CPartBlock* part : parts) {
        Placed p{part->RefDes, part->FootPrintId, part->Top, PartCentroid(*part), NormalisePartAngle(part->GetAngle())};
        if (const CFootPrint* fp = PartFootprint(*part)) {
            p.throughHole = !fp->pins.empty();
            for (int i = 0; i < fp->GetPinCount(); ++i) {
                p.throughHole = p.throughHole && fp->pins[static_cast<size_t>(i)].drillSize > 0;
                p.pins.push_back(PlaceFootprintPoint(*part, fp->GetPinLocation(i)));
            }
            p.pinsInOrder = p.pins;
            std::sort(p.pins.begin(), p.pins.end(),
                      [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        }
        out.push_back(std::move(p));
    }
    return out;
}

bool SameAngle(int a, int b, int symmetry)
{
    const int period = symmetry > 0 ? symmetry : 360000;
    return ((a - b) % period + period) % period == 0;
}

// Each pin of the one on its own pin of the other within the tolerance (pins a few units apart
// in a column sort in either order).
bool SamePads(const Placed& reference, const Placed& found, int tolerance)
{
    if (reference.pins.size() != found.pins.size())
        return false;
    std::vector<bool> used(found.pins.size(), false);
    for (const TPt<int>& r : reference.pins) {
        // Sorted by x: only pins from x - tolerance on can be near.
        size_t k = static_cast<size_t>(
            std::lower_bound(found.pins.begin(), found.pins.end(), r.x - tolerance,
                             [](const TPt<int>& p, int x) { return p.x < x; }) -
            found.pins.begin());
        bool hit = false;
        for (; k < found.pins.size() && found.pins[k].x <= r.x + tolerance && !hit; ++k)
            if (!used[k] && std::abs(found.pins[k].y - r.y) <= tolerance)
                used[k] = hit = true;
        if (!hit)
            return false;
    }
    return true;
}

// A footprint's name without the "_<n>" the library gives a copy.
std::string BaseName(const std::string& name)
{
    const size_t cut = name.rfind('_');
    if (cut == std::string::npos || cut + 1 == name.size() ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(cut) + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return name;
    return name.substr(0, cut);
}

// Equal modulo the symmetry within the turn that moves the pin farthest from the pins' centre by
// the tolerance: pads placed off the quarter turns carry their positions only to the file's last
// digit, and the angle seen through them to the tenth of a degree.
bool SameAngleWithin(const CFootPrint& fp, int a, int b, int symmetry)
{
    double cx = 0, cy = 0;
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        cx += fp.GetPinLocation(i).x;
        cy += fp.GetPinLocation(i).y;
    }
    const double n = std::max(1, fp.GetPinCount());
    double far = 0;
    for (int i = 0; i < fp.GetPinCount(); ++i)
        far = std::max(far, std::hypot(fp.GetPinLocation(i).x - cx / n, fp.GetPinLocation(i).y - cy / n));
    const int slack = far > 0 ? static_cast<int>(fp.tolerance / far * 180000.0 / 3.14159265358979) : 0;
    const int period = symmetry > 0 ? symmetry : 360000;
    const int d = ((a - b) % period + period) % period;
    return d <= slack || period - d <= slack;
}

// The job may hold one copy of a land pattern per part, some of them turned: a copy with the same
// pins counts at the same angle, a turned copy when it sits on the same pads at the angle its turn
// gives. The open also copies a land pattern for parts whose pads the job placed a few units off
// (named like it with "_<n>"): on the same pads at the same angle modulo the symmetry, within the
// tolerance, the part, its copy or the pattern is right. One found on the other side (a through-hole
// part) is placed through the mirror: its angle says nothing, each pin on the same hole as the
// reference's does.
bool SamePattern(const CFootPrintLibrary& library, CFootPrint& fp, const Placed& r, const Placed& f)
{
    const CFootPrint* other = library.FindFootPrintById(static_cast<int>(f.footprint));
    const int symmetry = fp.GetSymmetryAngle();
    if (other && f.top == r.top && BaseName(other->name) == BaseName(fp.name) && SamePads(r, f, fp.tolerance) &&
        SameAngleWithin(fp, f.angle, r.angle, symmetry))
        return true;
    if ((f.footprint == r.footprint || (other && fp.PinsEqual(*other))) && f.top != r.top) {
        if (f.pinsInOrder.size() != r.pinsInOrder.size())
            return false;
        for (size_t i = 0; i < r.pinsInOrder.size(); ++i)
            if (std::abs(r.pinsInOrder[i].x - f.pinsInOrder[i].x) > fp.tolerance ||
                std::abs(r.pinsInOrder[i].y - f.pinsInOrder[i].y) > fp.tolerance)
                return false;
        return true;
    }
    if (f.footprint == r.footprint || (other && fp.PinsEqual(*other)))
        return SameAngle(f.angle, r.angle, symmetry);
    int turn = 0;
    std::string why;
    if (!other || !fp.Compare(*other, turn, true, why) || !SamePads(r, f, fp.tolerance))
        return false;
    return SameAngle(f.angle + turn, r.angle, symmetry) || SameAngle(f.angle - turn, r.angle, symmetry);
}

// Through-hole pads are on both sides: a through-hole part whose pins land on the same holes either
// way up cannot be told from its copper, and is right on either side.
bool SameSide(const Placed& reference, const Placed& found, int tolerance)
{
    if (reference.top == found.top)
        return true;
    return reference.throughHole && found.throughHole && SamePads(reference, found, tolerance);
}


// Recall and precision of a run on a CAD job: its own parts are the reference, deleted, found
// again from the pads by the library the job brought, on both sides, without prompts.
struct RecallFigures {
    size_t reference = 0;
    size_t found = 0;
    size_t right = 0;
    size_t excused = 0;
    bool failed = false;
    std::vector<std::string> missed;
    std::vector<std::string> excusedButRight;
};

// A part of the job the run cannot find as the job has it, with the reason. It is left out of
// the figures, and so is what the run made on its pads or at its centre; one the run finds right
// must leave the list.
struct Excused {
    const char* refDes;
    const char* why;
};

bool FoundAs(const CFootPrintLibrary& library, CFootPrint& fp, const Placed& r, const Placed& f)
{
    return std::abs(f.centre.x - r.centre.x) <= fp.tolerance && std::abs(f.centre.y - r.centre.y) <= fp.tolerance &&
        SameSide(r, f, fp.tolerance) && SamePattern(library, fp, r, f);
}

RecallFigures MeasureRecall(CLayerTable& design, const std::vector<Excused>& excuses)
{
    RecallFigures out;
    const std::vector<Placed> all = Record(design.GetPartBlocks());
    std::vector<Placed> reference, excused;
    for (const Placed& r : all) {
        const bool listed = std::any_of(excuses.begin(), excuses.end(), [&](const Excused& e) { return r.refDes == e.refDes; });
        (listed ? excused : reference).push_back(r);
    }
    out.reference = reference.size();
    out.excused = excused.size();
    design.DeleteAllPartBlocks();
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    for (const auto& fp : library.footprints)
        fp->selected = 1;
    CPartIdDlg settings;
    settings.doNotPrompt = true;
    out.failed = IdentifyPartsFromLibrary(design, settings).failed;
    const std::vector<Placed> found = Record(design.GetPartBlocks());
    std::vector<bool> matched(found.size(), false);
    for (const Placed& r : reference) {
        CFootPrint* fp = library.FindFootPrintById(static_cast<int>(r.footprint));
        bool hit = false;
        for (size_t k = 0; fp && k < found.size() && !hit; ++k)
            if (!matched[k] && FoundAs(library, *fp, r, found[k]))
                matched[k] = hit = true;
        if (hit) {
            ++out.right;
            continue;
        }
        // A miss names what the run made on the same pads instead, for the failure message.
        std::string why = r.refDes + " (" + (fp ? fp->name : "no footprint");
        for (const Placed& f : found)
            if (std::abs(f.centre.x - r.centre.x) < 5000 && std::abs(f.centre.y - r.centre.y) < 5000 &&
                f.pins.size() == r.pins.size()) {
                const CFootPrint* other = library.FindFootPrintById(static_cast<int>(f.footprint));
                why += " at " + std::to_string(r.angle) + (r.top ? " top" : " bottom") + ", found " +
                       (other ? other->name : "?") + " at " + std::to_string(f.angle) + (f.top ? " top" : " bottom");
                break;
            }
        out.missed.push_back(why + ")");
    }
    // An excused part takes what the run made on its pads out of the count.
    size_t set = 0;
    for (const Placed& r : excused) {
        CFootPrint* fp = library.FindFootPrintById(static_cast<int>(r.footprint));
        const int tolerance = fp ? fp->tolerance : 0;
        for (size_t k = 0; k < found.size(); ++k) {
            if (matched[k])
                continue;
            if (fp && FoundAs(library, *fp, r, found[k])) {
                out.excusedButRight.push_back(r.refDes);
                matched[k] = true;
                ++set;
                break;
            }
            const Placed& f = found[k];
            const bool sameCentre = f.pins.size() == r.pins.size() && std::abs(f.centre.x - r.centre.x) <= tolerance &&
                std::abs(f.centre.y - r.centre.y) <= tolerance;
            if (sameCentre || SamePads(r, f, tolerance)) {
                matched[k] = true;
                ++set;
                break;
            }
        }
    }
    out.found = found.size() - set;
    return out;
}

// Opens each job of the shared test data and finds its parts again; a job not in the data is passed over.
void ExpectFoundAgain(const std::vector<std::string>& jobs, const std::vector<Excused>& excuses = {})
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    for (const std::string& job : jobs) {
        SCOPED_TRACE(job);
        const std::string path = root + "/" + job;
        if (!std::filesystem::exists(path))
            continue;
        SetSavePrompt(false);
        ASSERT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
        const RecallFigures f = MeasureRecall(*GetLayerTable(), excuses);
        std::string missed, right;
        for (const std::string& m : f.missed)
            missed += m + " ";
        for (const std::string& m : f.excusedButRight)
            right += m + " ";
        EXPECT_EQ(f.right, f.reference) << "right " << f.right << " of " << f.reference << ", found " << f.found
                                        << ", " << f.excused << " excused; missed: " << missed;
        EXPECT_EQ(f.found, f.right) << "parts found where the job has none";
        EXPECT_EQ(right, "") << "found right: take them off the excused list";
        EXPECT_EQ(f.excused, excuses.size()) << "an excused part the job does not have";
        EXPECT_FALSE(f.failed);
        const std::string name = std::filesystem::path(job).filename().string();
        testing::Test::RecordProperty("right." + name, static_cast<int>(f.right));
        testing::Test::RecordProperty("reference." + name, static_cast<int>(f.reference));
    }
}

// Each of three holes carries two one-pin components of the job, one per side (no_refdes+4 to +6
// on the top at the points of no_refdes+1 to +3). The bottom one's subnet (SNT TOP B 149 0 and the
// like) lists no feature and the bottom pad is a feature of the top component's through-hole pin,
// so the open leaves the bottom pin the 0.254 mm stand-in pad of a pin without one ("Missing pin
// feature for no_refdes+1, pin 0"); the run finds those parts on their holes with NO_BODY+1_1, the
// copy of their footprint the open made with the board's 1.016 mm pad.
TEST_F(PartIdentificationRecallTest, BuddyIsFoundAgain)
{
    // About ten seconds of search: the sanitizers' pace makes it minutes; the normal suite runs it.
    if (kSanitized)
        GTEST_SKIP() << "run by the normal suite";
    ExpectFoundAgain({"odb/allegro-parallella-buddy/buddy_odb_rev1.zip"});
}

TEST_F(PartIdentificationRecallTest, GenCadJobsAreFoundAgain)
{
    ExpectFoundAgain({
        "gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad",
        "gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad",
        "gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad",
    });
}

// Every part of the job is found again: 468 of 468, none extra. The open gives bottom parts the
// footprint as seen from the top and mirrors their placement (the job places them on its package
// with x negated); with the mirrored footprint the search mirrored it again and six parts with a
// mirror symmetry (J6, J15, J8, J14, U7, U10) came back numbered the other way.
TEST_F(PartIdentificationRecallTest, MetaCarrierIsFoundAgain)
{
    ExpectFoundAgain({"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip"});
}

// The job's packages have no land pattern: the open gives their pins the pads they sit on, and
// makes copies of the PLCC28 for the parts turned off the quarter turns (the file rounds pad
// positions to a thousandth of an inch). Excused:
// - the five SIP9: nine equal pads in a row with the job's centroid on pin 1. The pads are the same
//   turned by a half turn, the centroid is not, and the first pad pair that fits may give either
//   end (they are found on their pads turned by 180 degrees).
constexpr const char* kEndsAlike = "nine equal pads in a row, the centroid on pin 1: either end fits";

TEST_F(PartIdentificationRecallTest, Ipc2581TestcaseIsFoundAgain)
{
    ExpectFoundAgain({"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml"},
                     {{"R1", kEndsAlike},
                      {"R2", kEndsAlike},
                      {"R9", kEndsAlike},
                      {"R14", kEndsAlike},
                      {"R15", kEndsAlike}});
}

// The window's answer for the command: Cancel changes nothing, OK runs with what it shows.
struct LibraryWindowRecorder final : IWindowDialogs {
    LibraryWindowRecorder() : m_before(WindowDialogs()) { SetWindowDialogs(this); }
    ~LibraryWindowRecorder() override { SetWindowDialogs(m_before); }
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPartIdentification(CPartIdDialogModel& model) override
    {
        ++shown;
        caption = model.Caption();
        return answer && !model.Ok();
    }
    int shown = 0;
    bool answer = true;
    std::string caption;

private:
    IWindowDialogs* m_before;
};

TEST_F(PartIdentificationRecallTest, CommandRunsWithItsWindowsSettingsAndShowsItsSummary)
{
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRound, 50000, 50000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "TP";
    std::vector<CPin> pins(1);
    pins[0].aperture = pins[0].placedAperture = 10;
    fp->SetPins(std::move(pins));
    fp->selected = 1;
    top->AddFlash(TPt<int>(100000, 100000), 10, 0, 0, 0, false);
    AppSettings().PutInt(kPartIdSection, "Library No Prompts", 1);
    LibraryWindowRecorder windows;
    windows.answer = false;
    HeadlessUiPort().Clear();
    EXPECT_EQ(DispatchCommand(3110), 1);
    EXPECT_EQ(windows.shown, 1);
    EXPECT_EQ(windows.caption, "Part Identification (Footprint Library)");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << "Cancel: no run, no summary";
    EXPECT_TRUE(design.GetPartBlocks().empty());
    windows.answer = true;
    struct Case {
        const char* text;
        size_t parts;
    } cases[] = {{"Found 1 part instances.", 1}, {"Found no part instances.", 1}};
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        EXPECT_EQ(DispatchCommand(3110), 1);
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].request.caption, "Part Identification");
        EXPECT_EQ(messages[0].request.text, c.text);
        EXPECT_EQ(design.GetPartBlocks().size(), c.parts);
    }
    EXPECT_TRUE(LastPartIdSettings().doNotPrompt) << "the window's settings are the run's";
}

}  // namespace
