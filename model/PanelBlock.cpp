#include "model/PanelBlock.h"

#include "model/BlockText.h"
#include "model/ItemStore.h"

using namespace blocktext;

namespace {

// A "$" line opens a record that its own "$End" closes; "$Flipped" is a value line.
bool OpensRecord(std::string_view t)
{
    return !t.empty() && t.front() == '$' && t.substr(0, 4) != "$End" && t.substr(0, 8) != "$Flipped";
}

}  // namespace

bool CPanelBlock::Read(const BlockLineReader& nextLine)
{
    m_head.clear();
    m_tail.clear();
    m_read.clear();
    int depth = 0;
    std::string raw;
    while (nextLine(raw)) {
        const std::string_view t = Trim(raw);
        if (depth == 0) {
            if (t == "$Instance") {
                auto instance = std::make_unique<CDbInstance>(this);
                instance->Read(nextLine);
                m_read.push_back(std::move(instance));
                continue;
            }
            if (t.substr(0, 4) == "$End")
                return true;
        } else if (t.substr(0, 4) == "$End") {
            --depth;
        }
        if (OpensRecord(t))
            ++depth;
        (m_read.empty() ? m_head : m_tail).push_back(raw);
    }
    return false;
}

void CPanelBlock::Write(std::string& out) const
{
    if (!HasLiveInstance())
        return;
    out += "\t$PanelBlock\n";
    for (const std::string& line : m_head)
        out += line + "\n";
    for (CDbInstance* instance : m_instances) {
        const CItemSlot* slot = instance->GetStoreSlot();
        if (slot && slot->item == instance && !slot->IsDeleted())
            instance->Write(out);
    }
    for (const std::string& line : m_tail)
        out += line + "\n";
    out += "\t$End\n";
}

bool CPanelBlock::GetExtents(TRct<int>& out) const
{
    out = TRct<int>::Empty();
    return false;
}

std::vector<std::unique_ptr<CDbInstance>> CPanelBlock::TakeReadInstances() { return std::move(m_read); }
