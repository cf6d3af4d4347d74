/*
 * Turns a bill of materials into an XML document or a "$End"-terminated section of the design
 * file, and reads both back. Writing walks the bill's items, reference designators and
 * characteristics and collects indented lines in a CBomDocument. Reading is event driven:
 * CBomXmlHandler builds bills straight into a BomXmlRead while the parser runs, attaching each
 * element to the bill or item started last. A parse failure therefore leaves the bills read so far
 * in the result, next to the error text. LoadDesignBom chains section, document and parser, and
 * gives the first bill to the layer table.
 */
#include "io/native/BomXml.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "layers/LayerTable.h"
#include "libs/xmlwriter/XmlWriter.h"
#include "platform/AtomicFile.h"
#include "platform/xml/XmlReader.h"
#include "pxdb/Bom.h"

namespace {

// Id 0 and an id without a string both come out as empty text, so callers can build attributes
// without checking.
std::string IdText(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

// An empty text has no name id, as the IPC-2581 reader gives it.
STRID TextId(std::string_view text) { return text.empty() ? 0 : StringId(std::string(text).c_str()); }

// Six decimals, no exponent, whatever the user's locale.
std::string DoubleText(double value)
{
    // Large enough for any finite double: the biggest has 309 digits before the point, and the
    // sign, the point and six decimals bring it to 317 characters.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

// The leading number of the text, 0 when there is none (as atof and atoi read).
double LeadingDouble(std::string_view text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed by hand here
    // and below.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // Text after the number is ignored, so "1.5mm" gives 1.5. A number out of range counts as an
    // error and gives 0, like text with no number.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

// Stops at the first character that is not a digit: " +12 pins" gives 12 and "12.7" gives 12. A
// value too large for an int gives 0.
int LeadingInt(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

// Collects the output text line by line. Open only builds a tag and adds nothing to the text; the
// caller finishes it with ">" or "/>" and passes it to Line.
class CBomDocument {
public:
    void Line(int depth, const std::string& tag)
    {
        // Two spaces per level, so a RefDes at depth 3 is indented by six.
        m_text.append(static_cast<std::size_t>(depth) * 2, ' ');
        m_text += tag;
        m_text += '\n';
    }
    // "<name a="v" ..." without its closing bracket.
    static std::string Open(std::string_view name, std::initializer_list<std::pair<const char*, std::string>> attributes)
    {
        std::string tag = "<" + std::string(name);
        // Values are escaped but names are not, so the names passed in must already be valid XML
        // attribute names.
        for (const auto& [key, value] : attributes)
            tag += std::string(" ") + key + "=\"" + EscapeXmlText(value) + "\"";
        return tag;
    }
    // Moves the text out, so it is the last call on a document.
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

// Matches the phrase anywhere in the part number. Items marked this way are left out when the
// document is written.
bool IsNoBomEntry(STRID internalPartNumber) { return IdText(internalPartNumber).find("no BOM entry") != std::string::npos; }

void WriteCharacteristics(CBomDocument& doc, pxdb::CBomItem& item)
{
    auto first = item.GetFirstCharacteristic();
    if (!first)
        return;
    // The group has one category, taken from the first characteristic. The reader gives it to
    // every characteristic that follows, so it is not repeated on the single elements.
    doc.Line(3, CBomDocument::Open("Characteristics", {{"category", IdText((*first)->GetCategory())}}) + ">");
    for (auto c = item.GetFirstCharacteristic(); c; ++c) {
        pxdb::CBomItemCharacteristic* ch = *c;
        if (!ch)
            continue;
        const std::string source = IdText(ch->GetSource());
        const std::string name = IdText(ch->GetName());
        switch (ch->GetType()) {
        case pxdb::CT_TEXTUAL:
            doc.Line(4, CBomDocument::Open("Textual", {{"definitionSource", source},
                                                       {"textualCharacteristicName", name},
                                                       {"textualCharacteristicValue", IdText(ch->GetValue())}}) +
                            "/>");
            break;
        case pxdb::CT_ENUMERATED:
            doc.Line(4, CBomDocument::Open("Enumerated", {{"definitionSource", source},
                                                          {"enumeratedCharacteristicName", name},
                                                          {"enumeratedCharacteristicValue", IdText(ch->GetValue())}}) +
                            "/>");
            break;
        case pxdb::CT_RANGED: {
            // The base class has no limits or tolerances, so the type code decides the cast; a
            // code that did not match the object's class would make it undefined behaviour.
            auto* r = static_cast<pxdb::CBomItemRangedCharacteristic*>(ch);
            doc.Line(4, CBomDocument::Open("Ranged", {{"definitionSource", source},
                                                      {"rangedCharacteristicName", name},
                                                      {"rangedCharacteristicLowerValue", DoubleText(r->GetLowerValue())},
                                                      {"rangedCharacteristicUpperValue", DoubleText(r->GetUpperValue())},
                                                      {"engineeringUnitOfMeasure", IdText(r->GetUnitOfMeasure())},
                                                      {"engineeringNegativeTolerance", DoubleText(r->GetNegTol())},
                                                      {"engineeringPositiveTolerance", DoubleText(r->GetPosTol())}}) +
                            "/>");
            break;
        }
        case pxdb::CT_MEASURED: {
            auto* m = static_cast<pxdb::CBomItemMeasuredCharacteristic*>(ch);
            doc.Line(4, CBomDocument::Open("Measured", {{"definitionSource", source},
                                                        {"measuredCharacteristicName", name},
                                                        {"measuredCharacteristicValue", DoubleText(m->GetValue())},
                                                        {"engineeringUnitOfMeasure", IdText(m->GetUnitOfMeasure())},
                                                        {"engineeringNegativeTolerance", DoubleText(m->GetNegTol())},
                                                        {"engineeringPositiveTolerance", DoubleText(m->GetPosTol())}}) +
                            "/>");
            break;
        }
        // A characteristic of another type is left out, and the rest of the group is still
        // written.
        default:
            break;
        }
    }
    doc.Line(3, "</Characteristics>");
}

void WriteItem(CBomDocument& doc, pxdb::CBomItem& item)
{
    const std::string open = CBomDocument::Open("BomItem", {{"OEMDesignNumberRef", IdText(item.GetOEMDesignNumberRef())},
                                                            {"quantity", IdText(item.GetQuantity())},
                                                            {"pinCount", std::to_string(item.GetNumberIO())},
                                                            {"category", IdText(item.GetCategory())},
                                                            {"internalPartNumber", IdText(item.GetInternalPartNumber())},
                                                            {"description", IdText(item.GetDescription())}});
    // An item with neither reference designators nor characteristics becomes a single self-closed
    // element. Otherwise the tag stays open until the closing line at the end of this function.
    if (!item.GetFirstRefDes() && !item.GetFirstCharacteristic()) {
        doc.Line(2, open + "/>");
        return;
    }
    doc.Line(2, open + ">");
    for (auto r = item.GetFirstRefDes(); r; ++r)
        if (pxdb::CBomItemInstance* ref = *r)
            doc.Line(3, CBomDocument::Open("RefDes", {{"name", IdText(ref->GetRefDes())},
                                                      {"packageRef", IdText(ref->GetPackageRef())},
                                                      {"populate", ref->IsPopulate() ? "true" : "false"},
                                                      {"layerRef", IdText(ref->GetLayerRef())}}) +
                            "/>");
    WriteCharacteristics(doc, item);
    doc.Line(2, "</BomItem>");
}

// ---- Reading --------------------------------------------------------------------------------------

class CBomXmlHandler final : public pxxml::IXmlHandler {
public:
    // Keeps a reference, so the result must outlive the handler and may be moved away only once
    // parsing is over.
    explicit CBomXmlHandler(BomXmlRead& result) : m_result(result) {}

    bool StartElement(const char* localName, const pxxml::XmlAttributes& attributes) override
    {
        // A new child proves that the waiting parent has content, so the parent is handled first.
        // In "<Bom><BomItem quantity="1"/></Bom>" the unnamed bill must exist before its item is
        // added.
        ActOnPending();
        if (attributes.Count() == 0) {
            // An element with neither attributes nor content counts for nothing; one with
            // content acts when its first child starts.
            m_pending = localName;
            return true;
        }
        Act(localName, attributes);
        return true;
    }

    bool EndElement(const char* localName) override
    {
        // The element ended with no child started in between, so it is dropped. Text inside it
        // makes no difference, since only a child element triggers the waiting one.
        if (!m_pending.empty() && m_pending == localName)
            m_pending.clear();
        ActOnPending();
        return true;
    }

private:
    void ActOnPending()
    {
        if (m_pending.empty())
            return;
        // Takes the name out and empties the field in one step, so the element cannot be acted on
        // twice.
        const std::string name = std::exchange(m_pending, {});
        Act(name.c_str(), pxxml::XmlAttributes(nullptr, 0));
    }

    // A missing attribute and an empty one both give an empty view; HasAttr exists for the place
    // where the difference matters.
    static std::string_view Attr(const pxxml::XmlAttributes& a, const char* name)
    {
        for (int i = 0; i < a.Count(); ++i)
            if (std::strcmp(a.Name(i), name) == 0)
                return a.Value(i);
        return {};
    }
    static bool HasAttr(const pxxml::XmlAttributes& a, const char* name)
    {
        for (int i = 0; i < a.Count(); ++i)
            if (std::strcmp(a.Name(i), name) == 0)
                return true;
        return false;
    }
    static STRID Id(const pxxml::XmlAttributes& a, const char* name) { return TextId(Attr(a, name)); }
    static double Number(const pxxml::XmlAttributes& a, const char* name) { return LeadingDouble(Attr(a, name)); }
    static bool Truth(const pxxml::XmlAttributes& a, const char* name)
    {
        // The attribute is copied into a string because the test takes a null-terminated text,
        // which a view does not promise.
        return pxdb::IsTrueText(std::string(Attr(a, name)).c_str());
    }

    // Works on the local name and the current bill, item and category; the nesting itself is not
    // checked. Elements that need a bill or item are ignored until there is one, and unknown names
    // such as the outer "Content" match no branch and do nothing.
    void Act(std::string_view name, const pxxml::XmlAttributes& a)
    {
        if (name == "RefDes") {
            if (m_item)
                m_item->AddRefDes(new pxdb::CBomItemInstance(Id(a, "name"), Id(a, "packageRef"), Truth(a, "populate"),
                                                             Id(a, "layerRef")));
        } else if (name == "Characteristics") {
            // Stays in force until the next "Characteristics" element; starting a new item does
            // not reset it.
            m_category = Id(a, "category");
        } else if (name == "Textual") {
            if (m_item)
                m_item->AddCharacteristic(new pxdb::CBomItemTextualCharacteristic(
                    m_category, Id(a, "definitionSource"), Id(a, "textualCharacteristicName"),
                    Id(a, "textualCharacteristicValue")));
        } else if (name == "Enumerated") {
            // What this program writes, and what files of earlier versions were read for.
            const bool written = HasAttr(a, "enumeratedCharacteristicName") || HasAttr(a, "enumeratedCharacteristicValue");
            if (m_item)
                m_item->AddCharacteristic(new pxdb::CBomItemEnumeratedCharacteristic(
                    m_category, Id(a, "definitionSource"),
                    Id(a, written ? "enumeratedCharacteristicName" : "engineeringCharacteristicName"),
                    Id(a, written ? "enumeratedCharacteristicValue" : "engineeringCharacteristicValue")));
        } else if (name == "Ranged") {
            if (m_item)
                m_item->AddCharacteristic(new pxdb::CBomItemRangedCharacteristic(
                    m_category, Id(a, "definitionSource"), Id(a, "rangedCharacteristicName"),
                    Number(a, "rangedCharacteristicLowerValue"), Number(a, "rangedCharacteristicUpperValue"),
                    Id(a, "engineeringUnitOfMeasure"), Number(a, "engineeringNegativeTolerance"),
                    Number(a, "engineeringPositiveTolerance")));
        } else if (name == "Measured") {
            if (m_item)
                m_item->AddCharacteristic(new pxdb::CBomItemMeasuredCharacteristic(
                    m_category, Id(a, "definitionSource"), Id(a, "measuredCharacteristicName"),
                    Number(a, "measuredCharacteristicValue"), Id(a, "engineeringUnitOfMeasure"),
                    Number(a, "engineeringNegativeTolerance"), Number(a, "engineeringPositiveTolerance")));
        } else if (name == "BomItem") {
            if (!m_bom)
                return;
            // Becomes the current item, which the following RefDes and characteristic elements are
            // added to. It joins the bill before they arrive, so the pointer has to stay valid
            // after AddItem.
            m_item = new pxdb::CBomItem(Id(a, "OEMDesignNumberRef"), Id(a, "quantity"),
                                        LeadingInt(Attr(a, "pinCount")), Id(a, "category"),
                                        Id(a, "internalPartNumber"), Id(a, "description"), 0);
            m_item->SetPackageRef(Id(a, "packageRef"));
            m_bom->AddItem(m_item);
        } else if (name == "Bom") {
            m_result.boms.push_back(std::make_unique<pxdb::CBom>(Id(a, "name")));
            // Points at the bill itself and not at its slot in the list, so adding further bills
            // does not invalidate it.
            m_bom = m_result.boms.back().get();
            // Without this, a RefDes placed before the new bill's first item would be added to the
            // last item of the previous bill.
            m_item = nullptr;
        } else if (name == "BomHeader") {
            if (!m_bom)
                return;
            m_bom->SetAssembly(Id(a, "assembly"));
            m_bom->SetRevision(Id(a, "revision"));
            m_bom->SetAffecting(Truth(a, "affecting"));
        } else if (name == "StepRef") {
            if (m_bom)
                m_bom->AddStepRef(Id(a, "name"));
        }
    }

    BomXmlRead& m_result;
    // The result owns the bill; this is only the one being filled, null until the first "Bom"
    // element.
    pxdb::CBom* m_bom = nullptr;
    pxdb::CBomItem* m_item = nullptr;
    STRID m_category = 0;
    // Name of a started element without attributes that is waiting for a first child; empty when
    // none is waiting.
    std::string m_pending;
};

// Adds the failure to the result but leaves its bills in place, so a caller can still use what was
// read before the error.
BomXmlRead Finish(BomXmlRead result, const pxxml::XmlResult& parsed)
{
    if (!parsed.ok) {
        result.ok = false;
        result.error = pxxml::DescribeFailure(parsed);
    }
    return result;
}

}  // namespace

std::string BomXmlDocument(pxdb::CBom& bom)
{
    CBomDocument doc;
    doc.Line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    doc.Line(0, "<Content>");
    doc.Line(1, CBomDocument::Open("Bom", {{"name", IdText(bom.GetName())}}) + ">");
    const std::string header = CBomDocument::Open("BomHeader", {{"assembly", IdText(bom.GetAssembly())},
                                                                {"revision", IdText(bom.GetRevision())},
                                                                {"affecting", bom.GetAffecting() ? "true" : "false"}});
    // Step references are children of the header, so the header is self-closed only when the bill
    // has none.
    if (!bom.GetFirstStepRef()) {
        doc.Line(2, header + "/>");
    } else {
        doc.Line(2, header + ">");
        for (auto s = bom.GetFirstStepRef(); s; ++s)
            doc.Line(3, CBomDocument::Open("StepRef", {{"name", IdText(*s)}}) + "/>");
        doc.Line(2, "</BomHeader>");
    }
    // Null entries and items whose part number says "no BOM entry" are passed over, so they do not
    // come back when the text is read again.
    for (auto i = bom.GetFirstBomItem(); i; ++i)
        if (pxdb::CBomItem* item = *i; item && !IsNoBomEntry(item->GetInternalPartNumber()))
            WriteItem(doc, *item);
    doc.Line(1, "</Bom>");
    doc.Line(0, "</Content>");
    return doc.Take();
}

// No bill gives an empty text, without even the section name.
std::string BomXmlSection(pxdb::CBom* bom)
{
    if (!bom)
        return {};
    std::string document = BomXmlDocument(*bom);
    // The document ends in a line break and the section adds its own before "$End"; removing one
    // avoids a blank line between them.
    if (!document.empty() && document.back() == '\n')
        document.pop_back();
    return std::string(kBomSectionName) + "\n" + document + "\n$End\n";
}

bool WriteBomXml(const char* path, pxdb::CBom* bom, bool append)
{
    // Having no bill counts as success and is tested before the path, so nothing is logged or
    // touched in that case.
    if (!bom)
        return true;
    if (!path || !*path) {
        AddLogLine("The bill of materials was not written: no file named.", LOG_ERROR);
        return false;
    }
    const std::string section = BomXmlSection(bom);
    // Without append, the section becomes the whole content of the file, replaced in one step.
    if (!append) {
        std::string error;
        if (WriteFileAtomically(path, section, &error))
            return true;
        AddLogLine(std::string("The bill of materials was not written to \"") + path + "\": " + error, LOG_ERROR);
        return false;
    }
    // There is no O_CREAT, so appending works only on a file that already exists; a missing one is
    // reported as an error.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        AddLogLine(std::string("The bill of materials was not written to \"") + path + "\": " + std::strerror(errno),
                   LOG_ERROR);
        return false;
    }
    const char* data = section.data();
    std::size_t left = section.size();
    int err = 0;
    while (left > 0) {
        // A write may take only part of the data, so the loop moves on by what was accepted. Of
        // 1000 bytes with 600 taken, the next round offers the remaining 400.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of zero sets no errno, so EIO stands in for it and the loop cannot spin
            // without progress.
            err = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Closing can report a write error that came late, so its result counts. An earlier error is
    // kept, being the first cause.
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err)
        return true;
    // Bytes appended before the failure stay in the file, which is why this message differs from
    // the ones above.
    AddLogLine(std::string("The bill of materials was cut short in \"") + path + "\": " + std::strerror(err), LOG_ERROR);
    return false;
}

BomXmlRead ReadBomXmlText(std::string_view document)
{
    BomXmlRead result;
    CBomXmlHandler handler(result);
    const pxxml::XmlResult parsed = pxxml::ParseXmlBuffer(document, handler);
    return Finish(std::move(result), parsed);
}

BomXmlRead ReadBomXml(const std::string& path)
{
    BomXmlRead result;
    CBomXmlHandler handler(result);
    const pxxml::XmlResult parsed = pxxml::ParseXmlFile(path, handler);
    return Finish(std::move(result), parsed);
}

// Gets back the plain XML from a section as BomXmlSection writes it: the name line, the "$End"
// line and carriage returns go, and each kept line ends in one line feed.
std::string BomXmlFromSection(std::string_view section)
{
    std::string document;
    bool first = true;
    while (!section.empty()) {
        const std::size_t end = section.find('\n');
        // With no line feed left, end is npos and substr takes the whole rest, so a last line
        // without a break is still read.
        std::string_view line = section.substr(0, end);
        section.remove_prefix(end == std::string_view::npos ? section.size() : end + 1);
        if (first) {
            first = false;
            // The name line is optional: a section that starts directly with XML keeps its first
            // line.
            if (line.starts_with(kBomSectionName))
                continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Has to come before the general "$" test, which would skip the end line and read on into
        // whatever follows.
        if (line.starts_with("$End"))
            break;
        // The writer's lines start with "<" or a space, so a line starting with "$" is not part of
        // the XML and is left out.
        if (line.starts_with("$"))
            continue;
        document += line;
        document += '\n';
    }
    return document;
}

bool LoadDesignBom(CLayerTable& table, std::string_view section)
{
    BomXmlRead read = ReadBomXmlText(BomXmlFromSection(section));
    // A failure is only a warning here, because the bills finished or begun before it are still in
    // the list and are used below.
    if (!read.ok)
        AddLogLine("The design's bill of materials stopped reading: " + read.error + "; " +
                       std::to_string(read.boms.size()) + " bill(s) read up to there.",
                   LOG_WARNING);
    // With no bill found, the table keeps whatever bill it had.
    if (read.boms.empty())
        return false;
    if (read.boms.size() > 1)
        AddLogLine("The design file holds " + std::to_string(read.boms.size()) +
                       " bills of materials: the first is the design's, the others are dropped.",
                   LOG_WARNING);
    // Moves the first bill out of the list; the others are destroyed with the result when the
    // function returns.
    table.SetBom(std::move(read.boms.front()));
    return true;
}
