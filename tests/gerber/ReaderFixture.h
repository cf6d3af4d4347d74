// Fixture of the Gerber reader tests: a clean session, an own aperture list and design, and a
// read of a text through the reader onto the design's first layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "fab/PolyItemConvert.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

// The head of most test layers: 2.4 inch coordinates and a 0.010 inch circle as D10.
inline constexpr const char* kInchHeader = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%";

class GerberReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
    }
    void TearDown() override
    {
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }

    // Reads the text onto layer n (0-based) with the fixture's format; the reader's result.
    int Read(std::string_view text, int n = 0, bool preview = false)
    {
        CLayer* l = m_design->GetLayer(n);
        l->importFormat = format;
        if (l->File.empty())
            l->SetFile((m_folder / "layer.gbr").c_str());
        CMemoryByteSource source(text);
        return reader.Read(source, l, nullptr, preview, 0, l->File);
    }

    CLayer* Layer(int n = 0) const { return m_design->GetLayer(n); }
    CLayerTable& Design() { return *m_design; }
    CApertureList& Apertures() { return *m_apertures; }
    std::vector<CDbItem*> Items(int n = 0) const
    {
        std::vector<CDbItem*> out;
        CLayer* l = Layer(n);
        if (!l->HasStorage())
            return out;
        for (int64_t k = 0; k < l->GetSlotCount(); ++k)
            if (CDbItem* it = l->GetItem(static_cast<int>(k)))
                out.push_back(it);
        return out;
    }
    // The writer's plain RS-274-X: 2.4 inch, absolute, leading zeros dropped, G codes, not modal,
    // no comments, nets or user data, each block ending "*" CR LF.
    static tagFILEFORMAT PlainOutputFormat()
    {
        tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
        out.dialect = kDialectRS274X;
        out.integerDigits = 2;
        out.decimalDigits = 4;
        out.metric = 0;
        out.mode = kModeAbsolute;
        out.zeroSuppression = kZeroLeading;
        out.comments = 0;
        out.gCommands = 1;
        out.modal = 0;
        out.nets = 0;
        out.userData = 0;
        out.SetTerminator("*\r\n");
        out.formatFlags = 0;
        return out;
    }

    // How many log entries hold the text.
    static int LogCount(std::string_view text)
    {
        int n = 0;
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                ++n;
        return n;
    }
    std::string Folder() const { return m_folder.Path(); }
    std::string WriteFile(std::string_view name, std::string_view content) const;

    std::shared_ptr<tagFILEFORMAT> format;
    CGerberReader reader;

private:
    pxtest::TempFolder m_folder{"gerber"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

// The reader's tests whose items find their apertures in their own table's list and clean up their
// polygons through the program's ports, as the program installs them (the default ones know only
// the design-wide list and keep polygons as read).
class GerberProgramReaderTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        m_ports.Keep(DesignLayers, SetDesignLayers);
        m_ports.Keep(ItemPolygons, SetItemPolygons);
        SetDesignLayers(&LayerTableDesignLayers());
        SetItemPolygons(&ProgramItemPolygons());
        SetCurrentLayerTable(&Design());
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        m_ports.Restore();
        GerberReaderTest::TearDown();
    }

private:
    pxtest::CKeptPorts m_ports;
};
