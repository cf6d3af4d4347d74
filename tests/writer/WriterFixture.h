// Fixture of the writer tests: the design-file fixture (a clean session, a fixed clock, the read
// side's wiring) and small helpers that build domains.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/StringTable.h"
#include "native/DesignTableFixture.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"
#include "support/FakeImageDesigns.h"

class WriterTest : public DesignTableFixture {
protected:
    WriterTest() : DesignTableFixture("writer") {}

    // The image files a written panel names are not written here: a stand-in design is loaded.
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        m_images.table = &NewTable();
        SetImageDesigns(&m_images);
    }
    void TearDown() override
    {
        SetImageDesigns(nullptr);
        DesignTableFixture::TearDown();
    }

    static void SetInt(pxdb::CDbBase& obj, pxdb::PropId id, long long value)
    {
        pxdb::VARIABLE v = pxdb::VARIABLE::Int(value);
        ASSERT_TRUE(obj.Do(pxdb::DoAction::Set, id, v));
    }
    // A single layer of a larchet use and surface (pxdb::Surface), added to the domain.
    static pxdb::CSingleLayer* AddLayer(pxdb::CPcbDomain& d, const char* name, int use, int surface)
    {
        auto* l = new pxdb::CSingleLayer(StringId(name));
        SetInt(*l, pxdb::PropId::LayerUse, use);
        SetInt(*l, pxdb::PropId::Surface, surface);
        EXPECT_GT(d.AddLayer(l), 0);
        return l;
    }
    static void AddProp(pxdb::CPcbDomain& d, pxdb::CNamedEntity& e, const char* name, const char* value)
    {
        if (!e.GetUserPropList()) {
            auto* list = new pxdb::CPropertyList;
            ASSERT_TRUE(d.AddObject(list));
            e.SetUserPropList(list);
        }
        auto* p = new pxdb::CUserProp(StringId(name));
        p->SetValue(StringId(value));
        e.GetUserPropList()->AddProp(p);
    }
    static pxdb::CDrillTool* AddTool(pxdb::CPcbDomain& d, int number, bool nonPlated, int size, int finished = 0,
                                     int maxTol = 0, int minTol = 0)
    {
        auto* t = new pxdb::CDrillTool;
        SetInt(*t, pxdb::PropId::ToolNumber, number);
        pxdb::VARIABLE np = pxdb::VARIABLE::Bool(nonPlated);
        EXPECT_TRUE(t->Do(pxdb::DoAction::Set, pxdb::PropId::NonPlated, np));
        SetInt(*t, pxdb::PropId::DrillSize, size);
        SetInt(*t, pxdb::PropId::FinishedSize, finished);
        SetInt(*t, pxdb::PropId::MaxTol, maxTol);
        SetInt(*t, pxdb::PropId::MinTol, minTol);
        EXPECT_TRUE(d.AddObject(t));
        return t;
    }
    std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }

    CFakeImageDesigns m_images;
};

std::string ReadWholeFile(const std::string& path);

// A domain owns every object it is given, corners too; what a test builds outside the domain it
// writes (corners of a polygon it holds itself, a net's child) is given to this one, which lives
// to the end of the program.
inline pxdb::CPcbDomain& TestOwner()
{
    static pxdb::CPcbDomain owner;
    return owner;
}

// A corner owned as the domain's objects are.
inline pxdb::CPolyCrn* OwnedCorner(pxdb::CPolyCrn* corner)
{
    TestOwner().AddObject(corner);
    return corner;
}

// Sets an object property the test expects the object to take.
inline void SetObj(pxdb::CDbBase& on, pxdb::PropId id, pxdb::CDbBase* obj)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Object(obj);
    ASSERT_TRUE(on.Do(pxdb::DoAction::Set, id, v));
}

// Gives the domain host information naming its source format.
inline void Format(pxdb::CPcbDomain& d, int format)
{
    auto* host = new pxdb::CHostInfo;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(format);
    ASSERT_TRUE(host->Do(pxdb::DoAction::Set, pxdb::PropId::HostFormat, v));
    d.SetHostInfo(host);
}
