// Fixture of the NC reader tests: a real layer table with the NC tool library, mill routs and
// NC item kinds installed, an NC layer, and the read of a program text onto it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerFixture.h"
#include "io/nc/NcImport.h"
#include "nc/millpath/MillRouts.h"
#include "platform/UiPort.h"

class NcReaderTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_ncPorts.Keep(MillRouts, SetMillRouts);
        m_ncPorts.Keep(NcItems, SetNcItems);
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        m_design = NewTable();
        m_layer = m_design->GetLayer(0);
        format = EnvFormats().Input(kFormatKindDrill);
        format.dialect = kNcExcellon2;
        format.integerDigits = 2;
        format.decimalDigits = 4;
        format.zeroSuppression = kZeroLeading;
        format.metric = 0;
    }
    void TearDown() override
    {
        NcLayerTest::TearDown();
    }

    // Reads the text onto the fixture's layer; the abort text when the read ended in one.
    std::string Read(std::string_view text, bool quiet = false)
    {
        try {
            ImportNCData(std::string(text), "test.drl", *m_layer, format, quiet, nullptr, true, false, options);
        } catch (const CCommandAbortException& e) {
            return e.GetReason();
        }
        return {};
    }
    std::vector<CDbItem*> Items() const
    {
        std::vector<CDbItem*> out;
        if (!m_layer->HasStorage())
            return out;
        for (int64_t k = 0; k < m_layer->GetSlotCount(); ++k) {
            CItemSlot* s = m_layer->GetSlot(k);
            if (s && s->item && !s->IsDeleted())
                out.push_back(s->item);
        }
        return out;
    }
    std::vector<CDbItem*> ItemsOfType(int type) const
    {
        std::vector<CDbItem*> out;
        for (CDbItem* it : Items())
            if (it->GetType() == type)
                out.push_back(it);
        return out;
    }
    CNCToolTable* Tools() const { return m_layer->GetNCToolTable(); }
    static int LogCount(std::string_view text)
    {
        int n = 0;
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                ++n;
        return n;
    }

    tagFILEFORMAT format;
    tagNCIMPORTOPTIONS options;
    CLayerTable* m_design = nullptr;
    CLayer* m_layer = nullptr;
};
