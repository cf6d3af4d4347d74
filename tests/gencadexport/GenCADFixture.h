// A small design for the GenCAD writer: layer 0 top copper, 1 bottom copper, 2 the NC drill
// layer, the rest free; apertures, pads, parts and drills as each test adds them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/gencad/write/GenCADExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace gencadtest {

// Gives each GenCAD test a fresh session with its layers typed, helpers that put copper, holes and
// parts on them, and readers for the file the exporter writes. The helpers reach the design
// through the main layer table, so SetUp must have run first. A test makes an aperture, passes its
// D-code to Flash or Footprint, then passes the footprint to Part. Lines exports the design and
// returns its text, which Section narrows to one block. Lengths are in units of 1/2540000 inch, so
// 2540 is a thousandth of an inch.
constexpr int kInch = 2540000;
constexpr int kTop = 0;
constexpr int kBottom = 1;
constexpr int kDrill = 2;

class GenCADTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        CLayerTable& t = Table();
        t.Reset(0);
        t.InitAllLayers(false);
        // Clears the type of every layer, so beyond the three set below a layer has a type only
        // when a test gives it one. A layer whose ID is 0 also gets a unique one.
        for (int n = 0; n < t.GetCount(); ++n) {
            if (CLayer* l = t.GetLayer(n); l && l->ID == 0)
                l->ID = GetEnvironment().NextUniqueId(false);
            t.GetLayer(n)->Type = LT_UNDEFINED;
        }
        ASSERT_TRUE(t.GetLayer(kTop)->SetType(LT_TOP, false));
        ASSERT_TRUE(t.GetLayer(kBottom)->SetType(LT_BOTTOM, false));
        ASSERT_TRUE(t.GetLayer(kDrill)->SetType(LT_NC, false));
        SetCurrentLayerTable(&t);
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().Netlists[0].DrillLayer = kDrill;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // Unset before the reset, so the table from SetUp is not the current one while the session
        // goes.
        SetCurrentLayerTable(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }

    static CLayerTable& Table() { return *GetMainLayerTable(); }
    static CLayer& Layer(int n) { return *Table().GetLayer(n); }
    static CApertureList& Apertures() { return *Table().GetApertureList(); }
    static uint64_t Net(const char* name) { return StringId(name); }

    static int Round(int size) { return Apertures().FindOrAddRound(size, true); }
    static int Shape(int shape, int w, int h) { return Apertures().FindOrAddShape(shape, w, h, 0, 0, true); }
    static void Flash(int layer, int x, int y, int d, uint64_t net = 0)
    {
        // A fatal assertion in a helper returns from the helper only; the test that called it goes
        // on, marked as failed.
        ASSERT_TRUE(Layer(layer).AddFlash({x, y}, d, 0, net, 0, false));
    }
    static void Drill(int x, int y, int size)
    {
        CNCToolTable* tools = Layer(kDrill).GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        // Tool 1 is made by the first call and shared by the later ones, so the first size holds
        // for the whole test: sizes 20000 then 30000 give two holes of 20000.
        if (!tools->FindTool(1)) {
            ASSERT_NE(tools->AddSimpleTool(1, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0), nullptr);
        }
        ASSERT_TRUE(Layer(kDrill).AddDrill({x, y}, 1, 1, 0, 0, 0, false));
    }

    // A footprint of pins at the points, each with the D-code, and one device of it.
    static CFootPrint& Footprint(const std::string& name, const std::vector<TPt<int>>& pins, int d)
    {
        auto fp = std::make_unique<CFootPrint>(&GetFootPrintLibrary(Table()));
        fp->name = name;
        std::vector<CPin> list(pins.size());
        for (size_t i = 0; i < pins.size(); ++i) {
            // Pins are named from 1: the point at index 0 becomes pin "1".
            list[i].name = StringId(std::to_string(i + 1));
            list[i].location = pins[i];
            list[i].aperture = d;
            list[i].mountType = PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(list));
        // The library takes the footprint over here, so from now on it is reached through the
        // returned pointer.
        CFootPrint* added = GetFootPrintLibrary(Table()).AddFootPrint(std::move(fp));
        added->NewDevice("DEV_" + name);
        return *added;
    }
    // An unassociated part of the footprint (its pins placed from the footprint).
    CPartBlock& Part(const char* refDes, const CFootPrint& fp, TPt<int> at, int angle = 0, bool top = true,
                     bool mirrorX = false, bool mirrorY = false)
    {
        auto* part = new CPartBlock(&Table());
        // Counts up from 1 within a test; gtest builds a new fixture for each test, so the count
        // starts again.
        part->Id = ++m_ids;
        part->RefDes = refDes;
        part->FootPrintId = static_cast<uint32_t>(fp.number);
        // Needs a footprint with at least one device, which Footprint adds.
        part->DeviceId = static_cast<uint32_t>(fp.devices.front()->number);
        part->Top = top;
        part->Unassociated = true;
        part->Location = at;
        part->SetAngle(angle);
        part->Placement.SetMirrorX(mirrorX);
        part->Placement.SetMirrorY(mirrorY);
        Table().RegisterBlock(part);
        return *part;
    }

    // The model gathered as Export gathers it, without writing.
    std::unique_ptr<CGenCADExporter> Gathered()
    {
        auto e = std::make_unique<CGenCADExporter>(Table());
        // A file name other than the default of Lines, so a test can use both without one
        // overwriting the other.
        e->Export(m_folder.Path() + "/gather.cad");
        return e;
    }
    // The written file's lines.
    std::vector<std::string> Lines(const std::string& name = "out.cad")
    {
        const std::string path = m_folder.Path() + "/" + name;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. If no file was
        // written, Read gives an empty string and the result has no lines.
        EXPECT_TRUE(ExportGenCADFile(Table(), path));
        return SplitLines(Read(path));
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> SplitLines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::string line;
        // Takes LF and CRLF ends alike and keeps empty lines: "A\r\n\r\nB" gives "A", "" and "B".
        // A line end at the very end of the text adds no extra line.
        for (char c : text) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
    // The lines between "$NAME" and "$ENDNAME".
    static std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& name)
    {
        std::vector<std::string> out;
        bool in = false;
        // The end is tested before the push and the start after it, so neither marker is in the
        // result. A section that is absent gives an empty list, the same as one with nothing in
        // it.
        for (const std::string& l : lines) {
            if (l == "$END" + name)
                break;
            if (in)
                out.push_back(l);
            if (l == "$" + name)
                in = true;
        }
        return out;
    }
    static bool LogHas(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    pxtest::TempFolder m_folder{"gencadexport"};
    int m_ids = 0;
};

}  // namespace gencadtest
