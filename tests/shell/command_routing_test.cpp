// The main window's routing of command identifiers to command numbers.
#include <gtest/gtest.h>

#include <set>

#include "shell/CommandRouting.h"
#include "shell/CommandTable.h"

// Checks the step from a window's command identifier to what happens with it: a command number for
// the dispatcher, handling by the window itself, or nothing. The first test looks up chosen
// identifiers with RouteCommand, the second walks the whole forwarding table.
TEST(CommandRoutingTest, IdentifiersGoToTheirNumbers)
{
    struct Case {
        const char* what;
        int id;
        tagROUTE route;
    } cases[] = {
        {"View > Save > 3", 32834, {RouteKind::Dispatch, 2900}},
        {"View > Save > 1", 32832, {RouteKind::Dispatch, 2880}},
        {"View > Save > 8", 32839, {RouteKind::Dispatch, 2950}},
        {"View > Recall > 1", 32840, {RouteKind::Dispatch, 2780}},
        {"View > Recall > 8", 32847, {RouteKind::Dispatch, 2850}},
        {"View > Zoom In", 32822, {RouteKind::Dispatch, 3010}},
        {"Edit > Copy", 32800, {RouteKind::Dispatch, 1400}},
        {"Macro > Record", 25500, {RouteKind::Dispatch, 504}},
        {"User menu entry 4", 55003, {RouteKind::Dispatch, 55003}},
        {"View > Overlay", 32772, {RouteKind::Window, -1}},
        {"View > Redraw", 32827, {RouteKind::Window, -1}},
        {"Toggle Drill Bar", 59406, {RouteKind::Window, -1}},
        {"the User menu's \"empty\" item", 32920, {RouteKind::None, -1}},
        {"File > Export > Brindlex V8", 33109, {RouteKind::None, -1}},
    };
    // Kind and number are compared together, so a Window or None route must also carry -1. The
    // view slots go up by ten: identifier 32832 gives 2880, and 32839, seven further on, gives
    // 2950.
    for (const Case& c : cases)
        EXPECT_EQ(RouteCommand(c.id), c.route) << c.what;
}

TEST(CommandRoutingTest, TheForwardingTableIsSortedAndGoesToKnownNumbers)
{
    const auto& table = ForwardingTable();
    // An exact count, so adding or removing a forwarding entry means changing this number too.
    EXPECT_EQ(table.size(), 287u);
    std::set<int> ids;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(ids.insert(table[i].id).second) << table[i].id << " twice";
        if (i > 0) {
            // Strictly ascending identifiers, which the set above cannot show since it ignores
            // order.
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
        // A number the dispatcher knows, or one a named command carries without an entry.
        bool named = false;
        for (const tagNAMEDCOMMAND& n : NamedCommandTable())
            named = named || n.number == table[i].number;
        // Either source will do, so a named command needs no dispatcher entry for its number to be
        // a valid target.
        EXPECT_TRUE(FindCommandNumber(table[i].number) != nullptr || named)
            << table[i].id << " forwards " << table[i].number << ", a number nothing knows";
    }
}
