// Fixture of the CAM350 reader tests: the design-file session with one table of 32 layers, and
// helpers that read a database text into it and look at the log it left.
#pragma once

#include <string>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "layers/AppDesignTables.h"
#include "io/cam350/Cam350Read.h"
#include "io/native/ImageDesigns.h"
#include "native/DesignTableFixture.h"

class Cam350Test : public DesignTableFixture {
protected:
    Cam350Test() : DesignTableFixture("cam350") {}

    void SetUp() override
    {
        DesignTableFixture::SetUp();
        SetDefaultLayerCount(32);
        m_table = &NewTable();
        SetCurrentLayerTable(m_table);
        SetDesignTables(&m_designTables);
        SetImageDesigns(&m_imageDesigns);
        ProgramColors().Read("[RGB]\n255 0 0 red\n0 255 0 green\n0 0 255 blue\n255 255 0 yellow\n"
                             "0 255 255 cyan\n0 0 0 black\n",
                             "color.rgb");
    }
    void TearDown() override
    {
        m_reader.reset();  // a panel design shares the table's apertures
        SetDesignTables(nullptr);
        SetImageDesigns(nullptr);
        DesignTableFixture::TearDown();
    }

    // The header every database starts with.
    static std::string Header(const char* version = "7.5")
    {
        return std::string("*STATUSB MODE 1\nDATABASE 1\nVERSION 1\nDBVERSION ") + version + "\n";
    }
    bool Read(const std::string& text)
    {
        m_reader = std::make_unique<cam350::CCam350Reader>(*m_table);
        return m_reader->OpenText("test.cam", text);
    }
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    static int CountLogged(const std::string& text)
    {
        int n = 0;
        for (const tagBXLOG& e : LogEntries())
            n += e.text.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    CAppDesignTables m_designTables;
    CNativeImageDesigns m_imageDesigns;
    CLayerTable* m_table = nullptr;
    std::unique_ptr<cam350::CCam350Reader> m_reader;
};
