#pragma once
// Reading IPC-2581 text from files of a temporary folder, with the domains' logs as strings. The
// texts spell requirement sets <ReqSet ...>, which the reads take as the format's element.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"
#include "pxdb/stackup/StackupModel.h"
#include "support/TempFolder.h"

namespace ipctest {

inline std::vector<std::string> LogOf(pxdb::CPcbDomain* domain)
{
    std::vector<std::string> out;
    for (auto it = domain->GetFirstLogEntry(); it; ++it)
        out.push_back(StringPtr(*it));
    return out;
}

// The domains of one call, freed with the holder (with what they own).
struct Domains {
    TList<pxdb::CPcbDomain*> list;
    ~Domains()
    {
        for (pxdb::CPcbDomain* d : list)
            delete d;
    }
    int Count() const { return list.GetCount(); }
    pxdb::CPcbDomain* operator[](int i)
    {
        auto* n = list.GetNodeAt(i);
        return n ? n->value : nullptr;
    }
};

// A fixture with a clean session, a fixed clock at 12:34:56, no chooser and no reporter, and a
// temporary folder for the files a test writes.
class Ipc2581Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        m_clock.Set(CFixedClock::MakeTime(2026, 5, 4, 12, 34, 56), 0);
        SetClock(&m_clock);
        SetMivvetStepChooser({});
        SetMivvetMessageReporter([this](const std::string& s) { reported.push_back(s); });
        m_prevSink = SetLogSink([this](LOGENTRYTYPE, const std::string& s) { logged.push_back(s); });
    }
    void TearDown() override
    {
        SetMivvetStepChooser({});
        SetMivvetMessageReporter({});
        SetLogSink(m_prevSink);
        SetClock(nullptr);
        ResetSession();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << Mivvet::SpellReqSetElements(text);
        return path;
    }
    // Design import of the text with the step given.
    bool Read(const std::string& text, const char* step, Domains& out, bool stackupOnly = false)
    {
        return ParseOffspringFile(out.list, Write("t.xml", text).c_str(), step, stackupOnly, false, nullptr);
    }

    std::vector<std::string> reported;
    std::vector<std::string> logged;
    pxtest::TempFolder m_dir;

private:
    CFixedClock m_clock;
    LogSink m_prevSink;
};

// A document around CadData content, in the given unit.
inline std::string Doc(const std::string& cadData, const std::string& header = "",
                       const std::string& units = "MILLIMETER", const std::string& content = "")
{
    return "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"C\" xmlns=\"http://webstds.ipc.org/2581\">"
           "<Content>" +
        content + "</Content><Ecad><CadHeader units=\"" + units + "\">" + header + "</CadHeader><CadData>" + cadData +
        "</CadData></Ecad></IPC-2581>\n";
}

inline std::string UserProp(pxdb::CNamedEntity* obj, const char* name)
{
    const pxdb::CPropertyList* list = obj ? obj->GetUserPropList() : nullptr;
    const STRID id = StringPresent(name);
    const pxdb::CUserProp* p = list && id ? list->FindProp(id) : nullptr;
    return p ? StringPtr(p->GetValue()) : "<none>";
}

}  // namespace ipctest

#include "libs/ipc2581/ContentHandler.h"

namespace ipctest {

// One collecting pass over text in memory, the content handler kept for a look at what it holds.
struct Pass {
    Domains domains;
    std::unique_ptr<Mivvet::CSAXContentHandler> handler;
    pxxml::XmlResult result;
    explicit Pass(const std::string& text, bool stackupOnly = false, bool reqSetsOnly = false)
    {
        handler = std::make_unique<Mivvet::CSAXContentHandler>(&domains.list);
        handler->SetStackupOnly(stackupOnly);
        handler->SetReqSetsOnly(reqSetsOnly);
        result = pxxml::ParseXmlBuffer(Mivvet::SpellReqSetElements(text), *handler);
    }
    ~Pass() { handler.reset(); }
    Mivvet::CSAXContentHandler& h() { return *handler; }
};

inline int GetInt(pxdb::CDbBase* obj, pxdb::PropId id)
{
    pxdb::VARIABLE v;
    EXPECT_TRUE(obj && obj->Do(pxdb::DoAction::Get, id, v));
    return (int)v.i;
}

}  // namespace ipctest
