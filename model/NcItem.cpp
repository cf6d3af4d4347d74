/*
 * Holds the port to the rout maker and the plain fields shared by items on NC layers. A width
 * request goes through MillRouts() at the time of the call, so it follows whatever SetMillRouts
 * installed last, and the answer is not stored in the item.
 */
#include "model/NcItem.h"

#include "appsvc/Env.h"
#include "core/Port.h"
#include "model/MillRout.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IMillRouts, CNullMillRouts> routPort;

}  // namespace

IMillRout::~IMillRout() = default;
IMillRouts::~IMillRouts() = default;
bool IMillRouts::AddGeneratedDrills(const CDbItem&, IMillRout&, CAnalysisErrorList*) { return false; }
void IMillRouts::RemoveGeneratedDrills(const CDbItem&, const IMillRout&, bool) {}

IMillRouts& MillRouts() { return routPort.Get(); }

void SetMillRouts(IMillRouts* routs) { routPort.Install(routs); }

// A tool of zero or below takes the environment's current tool once, at construction; a later
// change of that setting leaves the item alone.
CDbNC::CDbNC(int tool, int group) : m_tool(tool > 0 ? tool : GetDesignEnv().CurrentTool), m_group(group) {}

CDbNC::CDbNC(const tagITEMBASEREC& rec, int16_t tool, int16_t group) : CDbItem(rec), m_tool(tool), m_group(group) {}

CDbNC::CDbNC(const CDbNC& other)
    : CDbItem(other), stopBefore(other.stopBefore), stopAfter(other.stopAfter), messageBefore(other.messageBefore),
      messageAfter(other.messageAfter), m_tool(other.m_tool), m_group(other.m_group), m_exportOrder(-1),
      m_plating(other.m_plating)
{}

bool CDbNC::IsEqual(const CDbItem& other) const
{
    if (!CDbItem::IsEqual(other) || !other.IsNC())
        return false;
    // The IsNC() test above makes this cast valid, so it must stay ahead of it.
    const CDbNC& o = static_cast<const CDbNC&>(other);
    return m_tool == o.m_tool && m_group == o.m_group && m_plating == o.m_plating && stopBefore == o.stopBefore &&
        stopAfter == o.stopAfter && messageBefore == o.messageBefore && messageAfter == o.messageAfter;
}

int CDbNC::GetWidth() const { return MillRouts().ToolSize(*this); }

bool CDbNC::MatchesNCFilter(int kind, int group, int tool) const
{
    // Kind 1 turns mills away and kind 2 drills; another value, such as 0, takes both.
    if ((kind == 1 && IsMill()) || (kind == 2 && IsDrill()))
        return false;
    if (group != -1 && group != m_group)
        return false;
    return tool == -1 || tool == m_tool;
}
