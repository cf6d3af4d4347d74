// Every aperture macro and definition of the third-party Gerber files defines without a
// crash or an error in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "apertures/IntrinsicMatcher.h"
#include "libs/polygon/ZandroPoly.h"
#include "apertures/ApertureList.h"
#include "aplist_fixture.h"

namespace fs = std::filesystem;

namespace {

// The environment variable, when set, wins over the path built into the program, so one build can
// walk another folder. It is read at each call.
std::string SharedTestData()
{
    if (const char* env = std::getenv("PRADELIX_SHARED_TESTDATA"))
        return env;
    return PRADELIX_SHARED_TESTDATA;
}

// Tallies of one or more texts: DefineInto only adds to them. A definition counts as defined only
// if the list knows its D-code afterwards, so defined never exceeds definitions.
struct WalkCount {
    int macros = 0;
    int definitions = 0;
    int defined = 0;
};

// Feeds the parameter blocks of one Gerber text to a fresh list the way the reader does.
void DefineInto(CApertureList& list, const std::string& text, WalkCount& count)
{
    list.ClearRenumbering();
    size_t pos = 0;
    while (true) {
        // Percent signs are taken in pairs. From "%ADD10C,0.5*%" the block is "ADD10C,0.5*", which
        // gives the one statement "ADD10C,0.5". A sign without a partner ends the scan.
        size_t a = text.find('%', pos);
        if (a == std::string::npos)
            break;
        size_t b = text.find('%', a + 1);
        if (b == std::string::npos)
            break;
        std::string block = text.substr(a + 1, b - a - 1);
        pos = b + 1;
        std::vector<std::string> statements;
        std::string cur;
        for (char c : block) {
            // Line breaks are dropped before the split, so a statement that runs over several
            // lines is joined again.
            if (c == '\r' || c == '\n')
                continue;
            if (c == '*') {
                statements.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        // Text after the last asterisk still counts as a statement.
        if (!cur.empty())
            statements.push_back(cur);
        // Declared per block, so a macro ends with its block. Once it is set, each later statement
        // of the block goes to it as a primitive, whatever letters it starts with.
        tagAPMACRO* macro = nullptr;
        for (size_t i = 0; i < statements.size(); ++i) {
            const std::string& s = statements[i];
            if (macro) {
                if (!s.empty())
                    macro->AddPrimitive(s);
                continue;
            }
            // Units are switched on the list itself as they are met, so statements are handled
            // strictly in file order and a definition is read under the options set before it.
            if (s.rfind("MOMM", 0) == 0)
                list.SetOptions(list.GetOptions() | APLIST_METRIC);
            else if (s.rfind("MOIN", 0) == 0)
                list.SetOptions(list.GetOptions() & ~APLIST_METRIC);
            else if (s.rfind("AM", 0) == 0) {
                // The macro's name is what follows the two letters: "AMDONUT" gives "DONUT".
                macro = list.FindOrAddMacro(s.substr(2), 1);
                ++count.macros;
            } else if (s.rfind("ADD", 0) == 0) {
                ++count.definitions;
                int d = list.DefineGerberAperture(s, true, true);
                if (list.IsDefined(d))
                    ++count.defined;
            }
        }
    }
}

void DefineFromFile(const std::string& text, WalkCount& count)
{
    // A list per text keeps the apertures, macros and units of one file from reaching the next.
    CApertureList list(true);
    DefineInto(list, text, count);
}

class TestdataWalkTest : public ApListTest {};

// Every custom of the files matched at 1 %: a match covers its custom's shape within the
// tolerance (the area where they differ at most the perimeter times the linear tolerance), and
// the conversion of the whole list goes through.
TEST_F(TestdataWalkTest, CustomsBecomeStandardShapesWithinTheTolerance)
{
    fs::path root = fs::path(SharedTestData()) / "gerber";
    std::error_code ec;
    // Without the data folder the test is skipped, not failed.
    if (!fs::is_directory(root, ec))
        GTEST_SKIP() << "no shared test data at " << root;
    int customs = 0, matched = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // With an error code file_size does not throw but returns the largest value, so a file
        // whose size can't be read is passed over like one that is too large.
        if (!it->is_regular_file(ec) || it->file_size(ec) > 8 * 1024 * 1024)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        if (text.find("%AM") == std::string::npos)
            continue;
        CApertureList list(true);
        WalkCount count;
        DefineInto(list, text, count);
        for (int k = 0; k < list.GetCustomApCount(); ++k) {
            CCustomAp* def = list.GetCustomApAt(k);
            if (!def || !def->graphic)
                continue;
            ++customs;
            // A new matcher for each custom, so no state is carried over from the one before.
            CIntrinsicMatcher m;
            m.tolerance = 1.0;
            m.SetAngleTolerance();
            m.Reset();
            std::unique_ptr<CAperture> ap(m.MatchCustom(*def, 1.0, 5));
            // A custom that matches no standard shape is no failure; it just isn't counted as
            // matched.
            if (!ap)
                continue;
            ++matched;
            std::unique_ptr<CZandroPolyList> shape(def->graphic->MakePolyList(nullptr, true));
            ASSERT_TRUE(shape);
            shape->RecomputeBBox();
            // One per cent of the shorter side of the box. A shape of 2000 by 500 gives 5; with a
            // perimeter of 5000 the areas may then differ by 5000 * 5 + 1 = 25001. When the
            // shorter side is below 100 the limit uses 1 instead, which leaves room for rounding
            // on tiny shapes.
            const double linear = std::min(shape->BBox().Width(), shape->BBox().Height()) / 100.0;
            CZandroPolyList* outline = ap->GetOutline();
            ASSERT_TRUE(outline) << it->path() << " " << def->name;
            std::unique_ptr<CZandroPolyList> diff(outline->XOR(shape.get(), 6));
            // The XOR is the area covered by just one of the two shapes, so both missing and
            // surplus parts count. No result counts as no difference.
            const double area = diff ? diff->Area() : 0.0;
            EXPECT_LE(area, shape->Perimeter(true) * std::max(linear, 1.0) + 1.0)
                << it->path() << " " << def->name << " as shape " << ap->GetShapeType();
        }
        ResetLogList();
        // Runs once the loop is done with the customs, on the same list. Nothing is asserted on
        // its result: the test only needs it to return.
        ConvertCustomDCodesOfList(list, 1.0, nullptr, false);
    }
    std::cout << customs << " customs, " << matched << " matched\n";
}

TEST_F(TestdataWalkTest, GerberAperturesDefine)
{
    fs::path root = fs::path(SharedTestData()) / "gerber";
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        GTEST_SKIP() << "no shared test data at " << root;
    WalkCount count;
    int files = 0;
    std::vector<std::string> problems;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->file_size(ec) > 64 * 1024 * 1024)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        if (text.find("%ADD") == std::string::npos && text.find("%AM") == std::string::npos)
            continue;
        ++files;
        // Emptied before each file, so that an error found below belongs to the file named with
        // it.
        ResetLogList();
        DefineFromFile(text, count);
        for (const auto& e : LogEntries())
            if (e.type == LOG_ERROR)
                problems.push_back(it->path().string() + ": " + e.text);
    }
    // Guards against a pass on a folder where no file has apertures or none of them gets defined.
    EXPECT_GT(files, 0);
    EXPECT_GT(count.defined, 0);
    // Reported after the walk, so one bad file doesn't hide the errors of the others.
    for (const auto& p : problems)
        ADD_FAILURE() << p;
    std::cout << files << " files, " << count.macros << " macros, " << count.definitions << " definitions, "
              << count.defined << " defined\n";
}

}  // namespace
