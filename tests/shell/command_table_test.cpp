// Command names and numbers: lookups by name, alias and menu identifier, the view operations of
// the mouse buttons, and the tables agreeing with the dispatcher's numbers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/CommandTable.h"
#include "core/AsciiText.h"

namespace {

TEST(CommandTableTest, FindNamedCommand)
{
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {".viewzoomin", 3010},
        {"ViewZoomIn", 3010},
        {"VIEWZOOMIN", 3010},
        {"..ViewZoomIn", -1},  // one dot only
        {"ToolsDRC", 2330},  // an earlier name
        {"FileClose", 1880},
        {"AssemblyStencilIdSelectFootprint", 3150},
        {"FileExit", 1661},
        {"ToolsConvertMill2Drill", 2295},  // in both tables
        {"ViewZoom", -1},
        {"", -1},
        {".", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindNamedCommand(c.name), c.number);
    }
}

TEST(CommandTableTest, FindCommandByMenuId)
{
    struct Case {
        int menuId;
        int number;
    };
    const Case cases[] = {{33253, 3150}, {33305, 3159}, {33344, 2549}, {33263, 2307}, {57600, -1}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuId);
        EXPECT_EQ(FindCommandByMenuId(c.menuId), c.number);
    }
}

TEST(CommandTableTest, ViewCommandByName)
{
    struct Case {
        const char* name;
        ViewOp op;
    };
    const Case cases[] = {
        {"ViewWindow", ViewOp::Window},   {"viewzoomin", ViewOp::ZoomIn},
        {"ViewZoomOut", ViewOp::ZoomOut}, {"VIEWPAN", ViewOp::Pan},
        {"ViewAll", ViewOp::All},         {"ViewFilmbox", ViewOp::FilmBox},
        {"ViewRedraw", ViewOp::Redraw},   {"ViewPrevious", ViewOp::Previous},
        {"QueryItem", ViewOp::None},      {"", ViewOp::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewCommandByName(c.name), c.op);
    }
}

// Every name leads to a number the dispatcher knows, except the few commands that have a name but
// nothing to run; no name is listed twice; the numbers are sorted for the lookup.
TEST(CommandTableTest, NamesLeadToDispatcherNumbers)
{
    const std::set<int> nameOnly = {1661, 1945, 2080, 2100, 2367};
    std::set<std::string> seen;
    for (const auto* table : {&NamedCommandTable(), &CommandAliasTable()}) {
        for (const auto& row : *table) {
            SCOPED_TRACE(row.name);
            std::string lower;
            for (const char* p = row.name; *p; ++p)
                lower += LowerAscii(*p);
            if (table == &NamedCommandTable()) {
                EXPECT_TRUE(seen.insert(lower).second);
            }
            EXPECT_TRUE(FindCommandNumber(row.number) != nullptr || nameOnly.count(row.number));
        }
    }
    int previous = -2;
    for (const auto& entry : CommandNumbers()) {
        EXPECT_LT(previous, entry.number);
        previous = entry.number;
    }
}

TEST(CommandTableTest, CommandNameOf)
{
    EXPECT_EQ(CommandNameOf(3150), "AssemblyPartsIdSelectFootprint");
    EXPECT_EQ(CommandNameOf(2780), "");
    EXPECT_EQ(CommandNameOf(-1), "");
}

}  // namespace
