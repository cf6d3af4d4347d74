// The layer table tells every listener what changed; a listener that goes is told nothing more.
#include "LayerFixture.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "layers/LayerTableListener.h"

namespace {

// Takes a listener out again however the test ends.
struct Listening {
    explicit Listening(ILayerTableListener* l) : listener(l) { AddLayerTableListener(l); }
    ~Listening() { RemoveLayerTableListener(listener); }
    ILayerTableListener* listener;
};

class CEventLog : public ILayerTableListener {
public:
    explicit CEventLog(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void OnLayerViewsChanged() override { Note("views"); }
    void OnToolTableViewsChanged() override { Note("tool tables"); }
    void OnLayerCountChanged(int count) override { Note("count " + std::to_string(count)); }
    void OnDesignDataReleased(CLayerTable& table) override
    {
        released.push_back(&table);
        Note("released");
    }
    std::vector<CLayerTable*> released;

private:
    void Note(const std::string& what) { m_log.push_back(m_name + ": " + what); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Leaves the list the first time it is told anything.
class COneShot : public ILayerTableListener {
public:
    void OnLayerCountChanged(int) override
    {
        ++told;
        RemoveLayerTableListener(this);
    }
    int told = 0;
};

}  // namespace

TEST_F(LayerTest, ListenersHearTheTableInOrderUntilRemoved)
{
    std::vector<std::string> log;
    CEventLog first(log, "first"), second(log, "second");
    Listening a(&first), b(&second);
    AddLayerTableListener(&first);  // once is enough

    // A new table's first reset starts it from nothing and tells its layer count.
    CLayerTable* t = NewTable();
    const std::string count = "count " + std::to_string(t->GetCount());
    EXPECT_EQ(log,
              (std::vector<std::string>{"first: released", "second: released", "first: " + count, "second: " + count}));
    log.clear();
    first.released.clear();
    second.released.clear();

    GetDesignEnv().DesignLoaded = 1;
    t->GetLayer(2)->SetType(LT_NC, true);
    t->GetLayer(2)->SetType(LT_NC, true);  // no change, no word
    EXPECT_EQ(log, (std::vector<std::string>{"first: views", "second: views"}));
    log.clear();

    RemoveLayerTableListener(&second);
    t->Reset(0);
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log.front(), "first: released");
    EXPECT_EQ(first.released, (std::vector<CLayerTable*>{t}));
    EXPECT_TRUE(second.released.empty());
    log.clear();

    m_tables.clear();  // a table that goes releases its data too
    EXPECT_EQ(log, (std::vector<std::string>{"first: released"}));
    RemoveLayerTableListener(&first);

    COneShot once;
    Listening c(&once);
    NewTable();
    NewTable();
    EXPECT_EQ(once.told, 1);
}

TEST_F(LayerTest, ADestroyedListenerIsNeverToldAgain)
{
    // The listener's storage outlives it and is wiped when it goes: a call into it after that
    // would run through a null table of virtual functions.
    alignas(CEventLog) unsigned char storage[sizeof(CEventLog)];
    std::vector<std::string> log;
    auto* gone = new (storage) CEventLog(log, "gone");
    AddLayerTableListener(gone);
    gone->~CEventLog();
    std::memset(storage, 0, sizeof storage);

    std::vector<std::string> stays;
    CEventLog kept(stays, "kept");
    Listening k(&kept);
    NewTable();
    NotifyLayerViewsChanged();
    m_tables.clear();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stays.back(), "kept: released");
}
