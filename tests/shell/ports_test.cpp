// The program's own wiring: installed once, and a session reset (a new job, a test's clean
// start) leaves it in place.
#include <gtest/gtest.h>

#include <typeinfo>

#include "apertures/ApPorts.h"
#include "apertures/ApServices.h"
#include "appsvc/ServicePorts.h"
#include "shell/Ports.h"
#include "core/Session.h"
#include "layers/ApertureItems.h"
#include "layers/AppDesignTables.h"
#include "layers/DesignDrillTools.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "nc/tools/NCToolTable.h"

// Notes the address of each installed port, then installs again and resets the session. The same
// addresses afterwards show that neither step replaced a port.
TEST(ProgramPortsTest, InstalledOnceAndKeptAcrossResets)
{
    InstallProgramPorts();
    IDesignLayers* layers = &DesignLayers();
    IDesignTables* tables = &DesignTables();
    IDrillTools* drills = &DrillTools();
    apsvc::CApertureItemSource* items = &apsvc::CurrentItemSource();
    INcTools* ncTools = &NcTools();

    // The second install is part of the test: it must leave the objects noted above in place.
    InstallProgramPorts();
    ResetSession();

    EXPECT_EQ(&DesignLayers(), &LayerTableDesignLayers());
    EXPECT_EQ(&DesignLayers(), layers);
    EXPECT_EQ(&DesignTables(), tables);
    // typeid on a reference to a polymorphic object gives its real class. The address check alone
    // would also pass if some other implementation had been there from the start.
    EXPECT_EQ(typeid(DesignTables()), typeid(CAppDesignTables));
    EXPECT_EQ(&DrillTools(), drills);
    EXPECT_EQ(typeid(DrillTools()), typeid(CDesignDrillTools));
    EXPECT_EQ(&apsvc::CurrentItemSource(), items);
    EXPECT_EQ(typeid(apsvc::CurrentItemSource()), typeid(CDesignApertureItems));
    EXPECT_EQ(&NcTools(), ncTools);
    EXPECT_EQ(typeid(NcTools()), typeid(CNcToolLibrary));
}
