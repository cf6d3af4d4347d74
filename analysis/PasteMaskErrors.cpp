// The paste-mask errors: their stored and readable records, and the way to their repairs (the
// paste fix port).
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "analysis/PasteFix.h"
#include "appsvc/Units.h"
#include "core/Port.h"

namespace {

// Answers while no fix is installed: it returns the error's present state, so CPasteMaskError::Fix
// has nothing new to store and needs no null check.
class CNoPasteFix final : public IPasteFix {
public:
    int Fix(CPasteMaskError& error) override { return error.GetFixState(); }
};

// One port serves all paste-mask errors. constinit sets it up before any dynamic initialisation
// runs, so it is ready even for a SetPasteFix call made from another static object's constructor.
constinit TPort<IPasteFix, CNoPasteFix> pasteFixPort;

// A record read field by field: a field that is missing or malformed ends it, and it and every
// later field keep the value they had (the defaults of a new error).
class CPmRecord {
public:
    explicit CPmRecord(const char* text) : m_in(text) {}
    CDrcFieldReader& In() { return m_in; }
    void Value(int& field)
    {
        // The read goes into a local first, so a failed one cannot disturb the field.
        int32_t v = 0;
        if (m_in.Next('x', v))
            field = v;
    }
    void Flag(bool& field)
    {
        int32_t v = 0;
        if (m_in.Next('x', v))
            field = v != 0;
    }
    // Layer id and $$UID; a layer id the design lacks leaves layer -1 and id 0 (no repair).
    void Ref(CAnalysisItemRef& ref)
    {
        int32_t layerId = 0, uid = 0;
        const bool haveLayer = m_in.Next('x', layerId);
        // The id is read only after a layer was found. With no layer the reference stays
        // untouched; with a layer but no id, it is cleared and resolved with id 0.
        const bool haveUid = haveLayer && m_in.Next('x', uid);
        if (!haveLayer)
            return;
        // Clearing first keeps parts of an earlier reference from surviving beside the new layer
        // and id.
        ref.Clear();
        ResolveItemRef(ref, static_cast<uint32_t>(layerId), haveUid ? static_cast<uint32_t>(uid) : 0u);
        if (ref.layerIndex < 0)
            ref.layerId = 0;
    }

private:
    CDrcFieldReader m_in;
};

void PmAppend(std::vector<std::string>& to, const std::vector<std::string>& more) { to.insert(to.end(), more.begin(), more.end()); }

// Layer first, then item id: the order in which CPmRecord::Ref reads them back.
std::vector<std::string> PmRefFields(const CAnalysisItemRef& ref) { return {ErrorHexField(ref.layerId), ErrorHexField(ref.itemId)}; }
// The readable counterpart of PmRefFields, used only when fileForm is false.
std::vector<std::string> PmShownRef(const CAnalysisItemRef& ref) { return {ErrorShownLayer(ref.layerId), ErrorShownUid(ref)}; }

}  // namespace

IPasteFix::~IPasteFix() = default;

void SetPasteFix(IPasteFix* fix) { pasteFixPort.Install(fix); }

int CPasteMaskError::Fix()
{
    // The port gets the error itself, not a copy, so a repair can read and change it; the returned
    // state then replaces the stored one.
    m_fixState = pasteFixPort.Get().Fix(*this);
    return m_fixState;
}

// Goes on with the caller's reader, so it must run after the fields of the error's own kind. The
// order here must match TailFields; a field put in the middle would shift the later ones in
// records already stored.
void CPasteMaskError::ReadTail(CDrcFieldReader& in)
{
    // As CPmRecord reads: a missing field keeps the value it had.
    auto value = [&in](int& field) {
        int32_t v = 0;
        if (in.Next('x', v))
            field = v;
    };
    auto flag = [&in](bool& field) {
        int32_t v = 0;
        if (in.Next('x', v))
            field = v != 0;
    };
    flag(isRow);
    flag(finePitchEdgeToEdge);
    value(finePitchSpacing);
    flag(corners.roundingOn);
    flag(corners.byPercentage);
    value(corners.percentage);
    value(corners.fixedSize);
}

std::vector<std::string> CPasteMaskError::TailFields() const
{
    // These seven fields end the file form of each error kind below, and the readable forms leave
    // them out.
    return {ErrorHexField(isRow),
            ErrorHexField(finePitchEdgeToEdge),
            ErrorHexField(finePitchSpacing),
            ErrorHexField(corners.roundingOn),
            ErrorHexField(corners.byPercentage),
            ErrorHexField(static_cast<int32_t>(corners.percentage)),
            ErrorHexField(static_cast<int32_t>(corners.fixedSize))};
}

// ---------------------------------------------------------------------------------------
// missing opening (128)

void CPMMissingMaskPadError::ReadData(const char* text)
{
    CPmRecord r(text);
    r.Ref(item);
    // This record holds a single reference, so the second is emptied rather than left from an
    // earlier read.
    item2.Clear();
    r.Value(undersize);
    r.Value(perpendicularUndersize);
    r.Value(parallelUndersize);
    ReadTail(r.In());
}

std::string CPMMissingMaskPadError::FormatData(bool fileForm) const
{
    // The readable form shows only the item and the main undersize. ReadData expects the file
    // form, which has 12 fields: 2 for the item, 3 sizes and the 7 of the tail.
    if (!fileForm)
        return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item), FormatCoord(undersize)});
    std::vector<std::string> f = PmRefFields(item);
    PmAppend(f, {ErrorHexField(undersize), ErrorHexField(perpendicularUndersize), ErrorHexField(parallelUndersize)});
    PmAppend(f, TailFields());
    return ErrorFieldsJoined(f);
}

// ---------------------------------------------------------------------------------------
// misalignment (129)

void CPMMisalignmentError::ReadData(const char* text)
{
    CPmRecord r(text);
    // The two references take the first four fields, item before item2. Swapping the calls would
    // exchange them without any read failing.
    r.Ref(item);
    r.Ref(item2);
    r.Value(tolerance);
    r.Value(misalignment);
    ReadTail(r.In());
}

std::string CPMMisalignmentError::FormatData(bool fileForm) const
{
    if (!fileForm) {
        std::vector<std::string> f = PmShownRef(item);
        PmAppend(f, PmShownRef(item2));
        PmAppend(f, {FormatCoord(tolerance), FormatCoord(misalignment)});
        return ErrorFieldsJoined(f);
    }
    // The file form has 13 fields: two pairs, the tolerance, the misalignment and the tail.
    std::vector<std::string> f = PmRefFields(item);
    PmAppend(f, PmRefFields(item2));
    PmAppend(f, {ErrorHexField(tolerance), ErrorHexField(misalignment)});
    PmAppend(f, TailFields());
    return ErrorFieldsJoined(f);
}

// ---------------------------------------------------------------------------------------
// opening too large (130)

void CPMMinSizeError::ReadData(const char* text)
{
    CPmRecord r(text);
    r.Ref(item);
    r.Ref(item2);
    r.Value(undersize);
    // This value is stored between the undersize and the perpendicular one, which CPMCornerError
    // does not do. Read by that class, it would land in perpendicularUndersize, and the parallel
    // value would land in isRow.
    r.Value(actualUndersize);
    r.Value(perpendicularUndersize);
    r.Value(parallelUndersize);
    ReadTail(r.In());
}

std::string CPMMinSizeError::FormatData(bool fileForm) const
{
    if (!fileForm) {
        std::vector<std::string> f = PmShownRef(item);
        PmAppend(f, PmShownRef(item2));
        // All four sizes are shown here, so the readable form has 8 fields against 15 in the file
        // form.
        PmAppend(f, {FormatCoord(undersize), FormatCoord(actualUndersize), FormatCoord(perpendicularUndersize),
                     FormatCoord(parallelUndersize)});
        return ErrorFieldsJoined(f);
    }
    std::vector<std::string> f = PmRefFields(item);
    PmAppend(f, PmRefFields(item2));
    PmAppend(f, {ErrorHexField(undersize), ErrorHexField(actualUndersize), ErrorHexField(perpendicularUndersize), ErrorHexField(parallelUndersize)});
    PmAppend(f, TailFields());
    return ErrorFieldsJoined(f);
}

// ---------------------------------------------------------------------------------------
// corners (131)

void CPMCornerError::ReadData(const char* text)
{
    CPmRecord r(text);
    r.Ref(item);
    r.Ref(item2);
    // A record that ends after this value still loads: the other two sizes and the tail keep what
    // the error held before.
    r.Value(undersize);
    r.Value(perpendicularUndersize);
    r.Value(parallelUndersize);
    ReadTail(r.In());
}

std::string CPMCornerError::FormatData(bool fileForm) const
{
    if (!fileForm) {
        std::vector<std::string> f = PmShownRef(item);
        PmAppend(f, PmShownRef(item2));
        PmAppend(f, {FormatCoord(undersize), FormatCoord(perpendicularUndersize), FormatCoord(parallelUndersize)});
        return ErrorFieldsJoined(f);
    }
    // The file form has 14 fields: two pairs, three sizes and the tail, in the order ReadData
    // takes them.
    std::vector<std::string> f = PmRefFields(item);
    PmAppend(f, PmRefFields(item2));
    PmAppend(f, {ErrorHexField(undersize), ErrorHexField(perpendicularUndersize), ErrorHexField(parallelUndersize)});
    PmAppend(f, TailFields());
    return ErrorFieldsJoined(f);
}
