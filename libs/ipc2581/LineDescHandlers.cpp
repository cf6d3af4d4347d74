// Line descriptions, colours and fonts, and their dictionaries.
#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"

namespace Mivvet {

// Reads line descriptions and colours, either inline or by reference to a dictionary entry, and
// hands each result to the handler that encloses it. The Dispatch functions push the handler that
// fits the current element, and the Deliver functions cast the parent to the receiving interface.
// The same colour handler can therefore fill a dictionary entry or set the current colour,
// depending on its parent. References are looked up at once, so an entry must be read before it is
// used.
int LineEndCode(STRID w)
{
    // 0 means not given or unknown, which is kept apart from an explicit NONE, code 1.
    if (!w)
        return 0;
    if (w == N.k_NONE)
        return 1;
    if (w == N.k_ROUND)
        return 2;
    if (w == N.k_SQUARE)
        return 3;
    return 0;
}

// Red is the lowest byte: 255, 128, 0 gives 255 + 32768 = 33023. The masks keep one channel from
// spilling into the next, so 256 becomes 0, and the result is never negative.
int ColorValue(int r, int g, int b) { return (r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF); }

// Returns false, with nothing pushed, when the element is not a colour, so a caller can go on to
// other tests.
bool DispatchColor(CElementHandler& parent)
{
    const STRID e = parent.Owner().CurrentElement();
    if (e == N.e_Color)
        parent.PushChild<CColorElementHandler>();
    else if (e == N.e_ColorRef)
        parent.PushChild<CColorRefElementHandler>();
    else if (e == N.e_ColorTerm)
        parent.PushChild<CColorTermElementHandler>();
    else
        return false;
    return true;
}

// With withLineDesc false only a reference is accepted, and an inline LineDesc returns false like
// any unrelated element.
bool DispatchLineDesc(CElementHandler& parent, bool withLineDesc)
{
    const STRID e = parent.Owner().CurrentElement();
    if (withLineDesc && e == N.e_LineDesc)
        parent.PushChild<CLineDescElementHandler>();
    else if (e == N.e_LineDescRef)
        parent.PushChild<CLineDescRefElementHandler>();
    else
        return false;
    return true;
}

namespace {

void DeliverLineDesc(CHandlerContext& c, pxdb::CAperture* aperture)
{
    // A parent that does not take line descriptions makes the cast null, and the aperture is
    // silently passed over.
    if (auto* receiver = dynamic_cast<CLineDescGroupHandler*>(c.parent))
        receiver->SetLineDesc(aperture);
}

void DeliverColor(CHandlerContext& c, int color)
{
    if (auto* receiver = dynamic_cast<CColorHandler*>(c.parent))
        receiver->SetColor(color);
}

}  // namespace

CDictionaryLineDescElementHandler::CDictionaryLineDescElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.unit = UnitCode(Text(N.a_units));
}

bool CDictionaryLineDescElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_EntryLineDesc)
        PushChild<CEntryLineDescElementHandler>();
    return true;
}

CEntryLineDescElementHandler::CEntryLineDescElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The id travels in the context to the nested LineDesc, which passes it to GetLineAperture.
    m_ctx.entryId = Id(N.a_id);
}

bool CEntryLineDescElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_LineDesc)
        PushChild<CLineDescElementHandler>();
    return true;
}

CLineDescElementHandler::CLineDescElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const int lineEnd = LineEndCode(Id(N.a_lineEnd));
    const int width = Length(N.a_lineWidth);
    // A zero width inside a slot asks for no aperture and delivers none, so the parent keeps what
    // it had. Outside a slot, zero width is passed on.
    if (m_ctx.inSlot && width == 0)
        return;
    pxdb::CAperture* ap = Owner().GetLineAperture(m_ctx.entryId, lineEnd, width, m_ctx.tolMinus, m_ctx.tolPlus,
                                                  m_ctx.inSlot, m_ctx.plating);
    DeliverLineDesc(m_ctx, ap);
}

CLineDescRefElementHandler::CLineDescRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // An unknown id delivers nothing, which leaves the parent's earlier line description in force.
    if (pxdb::CAperture* ap = Owner().FindLineDesc(Id(N.a_id)))
        DeliverLineDesc(m_ctx, ap);
}

bool CDictionaryColorElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_EntryColor)
        PushChild<CEntryColorElementHandler>();
    return true;
}

CEntryColorElementHandler::CEntryColorElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.entryId = Id(N.a_id);
}

bool CEntryColorElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Color)
        PushChild<CColorElementHandler>();
    return true;
}

// Called by the nested Color handler through DeliverColor. Here the colour goes into the
// dictionary under the entry's id, whereas in a set it becomes the current colour.
void CEntryColorElementHandler::SetColor(int color) { Owner().AddColor(m_ctx.entryId, color); }

CColorElementHandler::CColorElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    DeliverColor(m_ctx, ColorValue(Integer(N.a_r), Integer(N.a_g), Integer(N.a_b)));
}

CColorRefElementHandler::CColorRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // An id not in the dictionary leaves the current colour as it was.
    if (const CColorDictionaryEntry* e = Owner().FindColor(Id(N.a_id)))
        DeliverColor(m_ctx, e->color);
}

CColorTermElementHandler::CColorTermElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const STRID name = Id(N.a_name);
    // A named colour is passed as its negated id, so id 12 becomes -12. For ids from 1 to
    // 0x7FFFFFFF this stays below zero and cannot clash with a value from ColorValue.
    if (name)
        DeliverColor(m_ctx, -(int)(name & 0xFFFFFFFFu));
}

CDictionaryFontElementHandler::CDictionaryFontElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.unit = UnitCode(Text(N.a_units));
}

}  // namespace Mivvet
