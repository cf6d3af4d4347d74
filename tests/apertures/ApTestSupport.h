/*
 * Sets up global state for each aperture test and catches Gerber output in memory. The fixture
 * resets the session, stores the settings and only then builds the list, which it registers as the
 * design list. The recorder keeps what it is handed in vectors and reports success every time.
 */
#pragma once
// Fixture of the aperture class tests: a design aperture list with the intrinsic macros and the
// equality tolerance read afresh from the settings.

#include <gtest/gtest.h>

#include <string>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

class ApertureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        SetApplicationDataFolder(PRADELIX_RESOURCE_DIR);
        AppSettings().PutInt("General", "Aperture Equality Tolerance", 10);
        m_list = new CApertureList(true);
        EnsureIntrinsics(*m_list);
        SetDesignApertureList(m_list);
    }
    void TearDown() override
    {
        // Unregistered before the delete, so that the global design list does not point at freed
        // memory while the session is reset.
        SetDesignApertureList(nullptr);
        delete m_list;
        ResetSession();
    }

    // The shipped intrinsics file defines these; a checkout without it gets the same definitions.
    static void EnsureIntrinsics(CApertureList& list)
    {
        // With 0 the call only looks the name up, with 1 it creates it. Finding C is taken to mean
        // that all four are there.
        if (list.FindOrAddMacro("C", 0))
            return;
        auto def = [&](const char* name, std::initializer_list<const char*> lines) {
            tagAPMACRO* m = list.FindOrAddMacro(name, 1);
            m->flags |= tagAPMACRO::FLAG_INTRINSIC;
            for (const char* l : lines)
                m->AddPrimitive(l);
        };
        def("C", {"1,1,$1,0,0"});
        def("R", {"21,1,$1,$2,0,0,0"});
        // For 0.2 by 0.1, $5 is 0 and $6 is 1: a 0.1 by 0.1 rectangle ($8, $10) and circles of 0.1
        // ($13) at x +0.05 and -0.05. A tall shape moves the circles along y.
        def("O",
            {"$5=$2>$1", "$6=1-$5", "$7=$2X$6", "$8=$1-$7", "$9=$1X$5", "$10=$2-$9", "$13=$7+$9", "$14=$1-$2",
             "$15=$14X$6", "$16=$15/2", "$17=0-$16", "$18=$2-$1", "$19=$18X$5", "$20=$19/2", "$21=0-$20",
             "21,1,$8,$10,0,0,0", "1,1,$13,$16,$20", "1,1,$13,$17,$21"});
        def("P", {"5,1,$2,0,0,$1,$3"});
    }

    static void SetTolerance(int t)
    {
        AppSettings().PutInt("General", "Aperture Equality Tolerance", t);
        ResetSession();
    }

    CApertureList* m_list = nullptr;
};

// Collects what an aperture definition writes to a Gerber file.
class RecordingGerberOutput : public CGerberApOutput {
public:
    explicit RecordingGerberOutput(bool metric = false, uint32_t flags = 0) : m_metric(metric), m_flags(flags) {}
    bool IsMetric() const override { return m_metric; }
    uint32_t GetFormatFlags() const override { return m_flags; }
    bool WriteParameterBlock(const std::string& text) override
    {
        blocks.push_back(text);
        return true;
    }
    bool WriteMacroDefinition(const tagAPMACRO& macro) override
    {
        macros.push_back(macro.name);
        macroPrims.push_back(macro.prims.size());
        return true;
    }
    std::vector<std::string> blocks;
    // Runs parallel to macroPrims: entry i of both describes the same macro.
    std::vector<std::string> macros;
    std::vector<size_t> macroPrims;

private:
    bool m_metric;
    uint32_t m_flags;
};
