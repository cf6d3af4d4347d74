// A design for the IPC-2581 section writers: Top (0), Inner (1), Bottom (2) and a drill layer (3),
// round apertures D10 (0.1 mm) and D11 (0.6 mm), parts placed at the origin, and an XML writer whose text the test
// reads back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "io/ipc2581/write/Ipc2581Context.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerFixture.h"
#include "nc/millpath/MillRouts.h"

// Base of the section tests. A test fills m_design, changes options through Opt, passes C() to a
// section writer and compares what Text returns. The order matters: C() makes the context from the
// options of that moment, and Text closes the writer, so each further round has to start with
// Begin.
class SectionTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        // Lengths are in units of 1/100000 mm, so 10000 is 0.1 mm and 60000 is 0.6 mm. Pins and
        // flashes use D11 by default, draws use D10.
        Apertures().SetAperture(10, new CApRound(10000));
        Apertures().SetAperture(11, new CApRound(60000));
        m_design = NewTable();
        m_top = Layer(0, LT_TOP, "Top");
        m_inner = Layer(1, LT_INNER, "Inner");
        m_bottom = Layer(2, LT_BOTTOM, "Bottom");
        m_nc = Layer(3, LT_NC, "Drill");
        // Starts the log afresh, so LogHas and LogCount see nothing from before the test.
        ResetLogList();
        Begin();
    }
    void TearDown() override
    {
        // The context was made from *m_xml, so it goes before the writer does. The same order is
        // kept in Begin.
        m_context.reset();
        m_xml.reset();
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    CLayer* Layer(int n, int type, const char* name)
    {
        CLayer* layer = m_design->GetLayer(n);
        layer->Type = type;
        layer->SetLyrName(name);
        return layer;
    }
    // A fresh writer; the context is made on first use from the options as they are then
    // (revision B, mode FULL, every section unless a test changed them).
    void Begin()
    {
        // Only the context and the writer are replaced. m_options and the design stay, so in a
        // loop over cases an option set in one round still holds in the next unless it is set
        // again.
        m_context.reset();
        m_xml = std::make_unique<CXmlWriter>();
        // The path is the same each time, so a test has to take its Text before the next Begin.
        m_path = m_folder.Path() + "/section.xml";
        m_xml->Open(m_path, false);
    }
    CIpc2581Options& Opt()
    {
        // A change made too late fails the test, but the reference is still returned and the test
        // runs on.
        EXPECT_EQ(m_context, nullptr) << "options change before the context is made";
        return m_options;
    }
    // One step, "board", of the design, selected.
    CIpc2581Context& C()
    {
        if (!m_context) {
            m_context = std::make_unique<CIpc2581Context>(*m_xml, m_options);
            m_context->steps.push_back(CIpc2581Step{"", "board", m_design, nullptr});
            m_context->SelectStep(0);
            m_context->topStepName = "board";
            // Read once, like the options, so a test that wants nets has to set m_writeNets before
            // the first call of C().
            m_context->writeNets = m_writeNets;
        }
        return *m_context;
    }
    // Static, so it needs nothing from the object while m_options is being initialised with it.
    static CIpc2581Options DefaultOptions()
    {
        CIpc2581Options o;
        o.metric = true;
        o.revision = IPC2581_REV_B;
        o.functionMode = IPC2581_MODE_FULL;
        o.functionLevel = 1;
        o.sections.fill(true);
        return o;
    }
    // What was written since Begin.
    std::string Text()
    {
        // Closing comes first so that the whole output is in the file when it is read back.
        EXPECT_TRUE(m_xml->Close());
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        std::string out;
        // Carriage returns are dropped, so the expected texts can be written with plain \n.
        for (char ch : s)
            if (ch != '\r')
                out += ch;
        return out;
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // Goes on one character after each match, so overlapping matches count as well: "aa" is
        // found twice in "aaa".
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    CDbFlash* Flash(CLayer* layer, int x, int y, const char* net = nullptr, uint32_t flags = 0, int dcode = 11)
    {
        EXPECT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, flags, net ? StringId(net) : 0, 0, false));
        // A new item is in the last slot of its layer. The cast holds because AddFlash has just
        // put a flash there.
        return static_cast<CDbFlash*>(layer->GetSlot(layer->GetSlotCount() - 1)->item);
    }
    CDbItem* Draw(CLayer* layer, int x1, int y1, int x2, int y2, const char* net = nullptr)
    {
        EXPECT_TRUE(layer->AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), 10, 0, net ? StringId(net) : 0, 0, false));
        return layer->GetSlot(layer->GetSlotCount() - 1)->item;
    }
    CFootPrintLibrary& Library() { return GetFootPrintLibrary(*m_design); }
    CFootPrint* Footprint(const char* name, std::vector<CPin> pins)
    {
        CFootPrint* fp = Library().NewFootPrint();
        fp->name = name;
        fp->SetPins(std::move(pins));
        return fp;
    }
    // A pin without a pad stack name gets reference 0. Mount type is left at its default, which
    // the pin type test relies on.
    static CPin Pin(const char* name, int x, int y, const char* padstack = nullptr)
    {
        CPin p;
        p.name = StringId(name);
        p.location = TPt<int>(x, y);
        p.aperture = 11;
        p.placedAperture = 11;
        p.padStackRef = padstack ? StringId(padstack) : 0;
        return p;
    }
    CPartBlock* Part(const char* refDes, CFootPrint* fp, CDevice* device, bool top = true)
    {
        auto* part = new CPartBlock(m_design);
        // Numbers are raised before use, so the first part gets 1. The count belongs to the
        // fixture and not to a design.
        part->Id = ++m_partIds;
        part->RefDes = refDes;
        part->Top = top;
        // Pins found by their placed footprint pins.
        part->Unassociated = true;
        part->FootPrintId = static_cast<uint32_t>(fp->number);
        // A part without a device carries all bits set as its device number, since 0 could be
        // taken for a real one.
        part->DeviceId = device ? static_cast<uint32_t>(device->number) : 0xFFFFFFFFu;
        m_design->RegisterBlock(part);
        m_design->PartIdChanged();
        return part;
    }
    static bool LogHas(const std::string& text)
    {
        // The whole text has to match, not just a part of it; LogCount compares in the same way.
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
    static int LogCount(const std::string& text)
    {
        int n = 0;
        for (const tagBXLOG& e : LogEntries())
            n += e.text == text;
        return n;
    }

    CLayerTable* m_design = nullptr;
    CLayer* m_top = nullptr;
    CLayer* m_inner = nullptr;
    CLayer* m_bottom = nullptr;
    CLayer* m_nc = nullptr;
    std::unique_ptr<CXmlWriter> m_xml;
    std::unique_ptr<CIpc2581Context> m_context;
    CIpc2581Options m_options = DefaultOptions();
    bool m_writeNets = false;
    std::string m_path;
    int m_partIds = 0;
};
