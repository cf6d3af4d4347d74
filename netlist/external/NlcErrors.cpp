#include "netlist/external/NlcErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Quoting.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "netlist/NetlistCheck.h"

namespace {

std::string NlcFormat(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string NlcFormat(const char* pattern, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
}

unsigned Hex(int v) { return static_cast<unsigned>(v); }

const char* NameOf(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

CLayer* LayerById(uint32_t id)
{
    CLayerTable* table = GetLayerTable();
    return table && id ? table->FindLayerById(id) : nullptr;
}

// Continued lines: a backslash outside quotes before a line break (or the blank the section
// writer made of it) joins the lines. Tabs go as well. A continuation removed may bring an
// earlier backslash up to the next break: that one joins too, so a second pass changes nothing.
std::string JoinContinuations(const char* text)
{
    std::string out;
    if (!text)
        return out;
    bool quoted = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\t')
            continue;
        if (quoted) {
            out += c;
            if (c == '\\' && p[1]) {
                out += *++p;
                continue;
            }
            if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '\n' || c == ' ') {
            if (!out.empty() && out.back() == '\r' && out.size() >= 2 && out[out.size() - 2] == '\\' && c == '\n') {
                out.resize(out.size() - 2);
                continue;
            }
            if (!out.empty() && out.back() == '\\') {
                out.pop_back();
                continue;
            }
        }
        if (c == '"')
            quoted = true;
        out += c;
    }
    return out;
}

// The first place of the word outside quotes; npos when none.
std::size_t FindOutsideQuotes(const std::string& text, const char* word)
{
    const std::size_t n = std::strlen(word);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            continue;
        }
        if (text.compare(i, n, word) == 0)
            return i;
    }
    return std::string::npos;
}

// A name written by the no-copper and no-external texts: quoted unless the design says bare.
std::string NameField(const char* name)
{
    if (GetEnvironment().Flags & 0x8000)
        return name;
    return QuoteString(name);
}

// The quoted texts of a text in order; after receives the offset behind the last one.
std::vector<std::string> QuotedTexts(const std::string& text, std::size_t& after)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    after = 0;
    while (true) {
        const std::size_t q = text.find('"', pos);
        if (q == std::string::npos)
            break;
        std::size_t end = 0;
        out.push_back(ExtractQuoted(std::string_view(text).substr(q), &end));
        pos = q + std::max<std::size_t>(end, 1);
        after = pos;
    }
    return out;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ','))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != ',')
            ++end;
        if (end > pos)
            out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// The side word, one character after it, then a name quoted or up to a blank; pos behind it.
int ReadSideAndName(const std::string& text, std::string& name, std::size_t& pos)
{
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ')
        ++p;
    std::size_t end = p;
    while (end < text.size() && text[end] != ' ')
        ++end;
    const int side = text.compare(p, end - p, "Top") == 0 ? 1 : 3;
    p = std::min(text.size(), end + 1);
    if (p < text.size() && text[p] == '"') {
        std::size_t e = 0;
        name = ExtractQuoted(std::string_view(text).substr(p), &e);
        p += e;
    } else {
        end = p;
        while (end < text.size() && text[end] != ' ')
            ++end;
        name = text.substr(p, end - p);
        p = end;
    }
    pos = p;
    return side;
}

// Decimal words after pos; missing ones read 0.
std::vector<long long> Numbers(const std::string& text, std::size_t pos, int count)
{
    std::vector<long long> out(count, 0);
    const char* p = text.c_str() + std::min(pos, text.size());
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p)
            break;
        out[i] = v;
        p = end;
    }
    return out;
}

int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The pad rectangle of a point: width by height (the width when none), rotated about the point.
TRct<int> PadRect(const CExternalNetPt& pt)
{
    CNLCPadMarker m;
    m.Build(pt.location, pt.padWidth, pt.padHeight ? pt.padHeight : pt.padWidth, pt.padRotation);
    return m.GetExtents();
}

bool SamePad(const CExternalNetPt& a, const CExternalNetPt& b)
{
    return a.location == b.location && a.side == b.side && a.padWidth == b.padWidth && a.padHeight == b.padHeight &&
        a.padRotation == b.padRotation && a.layerDCode == b.layerDCode && a.internalNet == b.internalNet &&
        a.netName == b.netName && a.layerIndex == b.layerIndex && a.layerId == b.layerId &&
        a.reference == b.reference && a.pin == b.pin && a.accessPresent == b.accessPresent &&
        a.accessFlag1 == b.accessFlag1 && a.accessFlag2 == b.accessFlag2 && a.accessSide == b.accessSide;
}

}  // namespace

CExternalNetPt NlcPointCopy(const CExternalNetPt& pt)
{
    CExternalNetPt c;
    c.location = pt.location;
    c.side = pt.side;
    c.padShape = pt.padShape;
    c.padWidth = pt.padWidth;
    c.padHeight = pt.padHeight;
    c.padRotation = pt.padRotation;
    c.layerDCode = pt.layerDCode;
    c.internalNet = pt.internalNet;
    c.netName = pt.netName;
    c.layerIndex = pt.layerIndex;
    c.layerId = pt.layerId;
    c.reference = pt.reference;
    c.pin = pt.pin;
    c.accessPresent = pt.accessPresent;
    c.accessFlag1 = pt.accessFlag1;
    c.accessFlag2 = pt.accessFlag2;
    c.accessSide = pt.accessSide;
    c.legalShort = pt.legalShort;
    return c;
}

// ---------------------------------------------------------------------------------------
// records

CNLCOpenNoNetPt CNLCOpenNoNetPt::FromPoint(const CExternalNetPt& pt)
{
    CNLCOpenNoNetPt r;
    r.location = pt.location;
    r.thru = pt.side == ExNetThrough;
    r.layerId = r.thru ? 0 : pt.layerId;
    return r;
}

void CNLCGTNetInfo::CollectLayers()
{
    if (layersCollected)
        return;
    layersCollected = true;
    layers.clear();
    CLayerTable* table = GetLayerTable();
    if (!table || name == 0 || name == kNlcSkippedNet)
        return;
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!layer || !layer->IsCopperLayer() || !layer->HasStorage())
            continue;
        layer->ResetBrowser(false);
        while (CDbItem* item = layer->BrowseNext())
            if (item->GetNet() == name) {
                layers.push_back(n);
                break;
            }
    }
}

std::string CNLCGTNetInfo::GetLayerText()
{
    CollectLayers();
    std::string out;
    for (std::size_t i = 0; i < layers.size();) {
        std::size_t j = i;
        while (j + 1 < layers.size() && layers[j + 1] == layers[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += j > i ? NlcFormat("%d-%d", layers[i] + 1, layers[j] + 1) : NlcFormat("%d", layers[i] + 1);
        i = j + 1;
    }
    return out;
}

bool CNLCGTNetInfo::IsEqual(CNLCGTNetInfo& other)
{
    if (name != other.name)
        return false;
    CollectLayers();
    other.CollectLayers();
    if (layers.size() != other.layers.size())
        return false;
    return std::all_of(layers.begin(), layers.end(), [&](int n) {
        return std::find(other.layers.begin(), other.layers.end(), n) != other.layers.end();
    });
}

void CNLCPadMarker::Build(const TPt<int>& at, int w, int h, int rot)
{
    location = at;
    width = w;
    height = h;
    rotation = rot;
    outline.clear();
    round = h == 0;
    built = true;
    if (round)
        return;
    const int hw = w / 2, hh = h / 2;
    const TPt<int> corners[4] = {
        {at.x - hw, at.y - hh}, {at.x - hw, at.y + hh}, {at.x + hw, at.y + hh}, {at.x + hw, at.y - hh}};
    const double a = rot / 1000.0 * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (const TPt<int>& p : corners) {
        if (rot == 0) {
            outline.push_back(p);
            continue;
        }
        const double dx = p.x - at.x, dy = p.y - at.y;
        outline.emplace_back(static_cast<int>(std::lround(at.x + dx * c - dy * s)),
                             static_cast<int>(std::lround(at.y + dx * s + dy * c)));
    }
    outline.push_back(outline.front());
}

TRct<int> CNLCPadMarker::GetExtents() const
{
    if (!built)
        return TRct<int>::Empty();
    if (round) {
        const int r = width / 2;
        return TRct<int>(location.x - r, location.y - r, location.x - r + width, location.y - r + width);
    }
    TRct<int> r = TRct<int>::Empty();
    bool first = true;
    for (const TPt<int>& p : outline) {
        if (first) {
            r = TRct<int>(p.x, p.y, p.x, p.y);
            first = false;
            continue;
        }
        r.x1 = std::min(r.x1, p.x);
        r.y1 = std::min(r.y1, p.y);
        r.x2 = std::max(r.x2, p.x);
        r.y2 = std::max(r.y2, p.y);
    }
    return r;
}

// ---------------------------------------------------------------------------------------
// common part

CNLCErrorBase::CNLCErrorBase(int type, bool stampNet) : CAnalysisError(type)
{
    CLayerTable* table = GetLayerTable();
    const int number = table ? table->FindLayerNumberByType(LT_EXTERNAL_NET) : -1;
    if (number >= 0)
        externalLayer.SetIndex(number);
    if (stampNet)
        netIdentity = GetDesignEnv().NetID;
}

CNLCErrorBase::CNLCErrorBase(const CNLCErrorBase& o, RootCopy how)
    : CAnalysisError(o, how), externalLayer(o.externalLayer), netIdentity(o.netIdentity)
{}

void CNLCErrorBase::ReadData(const char* text)
{
    m_pending = JoinContinuations(text);
    m_hasPending = true;
}

std::string CNLCErrorBase::FormatData(bool fileForm) const
{
    if (m_hasPending)
        return m_pending;
    return ToText(fileForm);
}

bool CNLCErrorBase::IsOnLayer(const CLayer* layer)
{
    CLayer* stored = externalLayer.IsEmpty() ? nullptr : LayerById(static_cast<uint32_t>(externalLayer.id));
    if (stored)
        externalLayer.Refresh();
    if (!stored)
        return layer == nullptr;
    return layer == stored;
}

bool CNLCErrorBase::IsValid()
{
    if (netIdentity == -1 || netIdentity != GetDesignEnv().NetID)
        return false;
    CLayerTable* table = GetLayerTable();
    if (!table || !EnsureNetlist(*table, 0, false, 0, true))
        return false;
    return !externalLayer.IsEmpty() && LayerById(static_cast<uint32_t>(externalLayer.id)) != nullptr;
}

// ---------------------------------------------------------------------------------------
// open

CNLCOpenError::CNLCOpenError() : CNLCErrorBase(104, false) {}

CNLCOpenError::CNLCOpenError(const CExternalNet& n, const CExternalNetPt& first) : CNLCErrorBase(104, true), net(n.name)
{
    m_extents = n.GetExtents();
    AddPoint(first);
}

CNLCOpenError::CNLCOpenError(const CNLCOpenError& o)
    : CNLCErrorBase(o, RootCopy::ExtentsAndFix), net(o.net), noNetPoints(o.noNetPoints), noNetCount(o.noNetCount),
      internalNets(o.internalNets)
{}

void CNLCOpenError::AddPoint(const CExternalNetPt& pt)
{
    if (pt.internalNet == 0) {
        ++noNetCount;
        if (static_cast<int>(noNetPoints.size()) < kNlcMaxNoNetPoints)
            noNetPoints.push_back(CNLCOpenNoNetPt::FromPoint(pt));
        return;
    }
    for (const CNLCGTNetInfo& i : internalNets)
        if (i.name == pt.internalNet)
            return;
    internalNets.emplace_back(pt.internalNet);
}

CExternalNet* CNLCOpenError::GetNet() const
{
    CExternalNets* nets = GetExternalNets();
    return nets && net ? nets->FindNet(net) : nullptr;
}

std::string CNLCOpenError::ToText(bool fileForm) const
{
    if (!net)
        return {};
    std::string out = QuoteString(NameOf(net));
    std::size_t count = 0;
    const auto entry = [&](const std::string& e) {
        out += ", ";
        count += e.size() + 2;
        if (fileForm && count > 80) {
            out += "\\\n";
            count = e.size();
        }
        out += e;
    };
    for (const CNLCGTNetInfo& i : internalNets) {
        if (i.name == kNlcSkippedNet)
            continue;
        entry(QuoteString(i.name == 0 ? "Net None" : NameOf(i.name)));
    }
    out += NlcFormat(", %d", noNetCount);
    for (const CNLCOpenNoNetPt& p : noNetPoints) {
        std::string where;
        CLayer* layer = p.thru ? nullptr : LayerById(p.layerId);
        if (p.thru)
            where = "Thru";
        else if (!layer)
            where = "Unknown";
        else
            where = fileForm ? NlcFormat("%x", static_cast<unsigned>(p.layerId)) : NlcFormat("%d", layer->number + 1);
        entry(NlcFormat("%x, %x (%s)", Hex(p.location.x), Hex(p.location.y), where.c_str()));
    }
    std::vector<std::string> areas;
    for (const CNLCOpenErrorPinPoint& pp : pinPoints) {
        CAnalysisItemRef a = pp.a, b = pp.b;
        if (!ResolveItemReference(a) || !ResolveItemReference(b))
            continue;
        areas.push_back(NlcFormat("(%x %x %x %x)", Hex(a.layerId), Hex(a.itemId), Hex(b.layerId), Hex(b.itemId)));
    }
    if (!areas.empty()) {
        const auto token = [&](const std::string& t) {
            if (fileForm && count + t.size() >= 80) {
                out += "\\\n";
                count = 0;
            } else {
                out += ' ';
                ++count;
            }
            out += t;
            count += t.size();
        };
        token("PinPointAreas:");
        for (const std::string& a : areas)
            token(a);
    }
    return out;
}

void CNLCOpenError::ResolveText()
{
    CExternalNets* nets = GetExternalNets();
    if (!m_hasPending || !nets)
        return;
    std::string text = m_pending;
    std::vector<CNLCOpenErrorPinPoint> areas;
    if (const std::size_t at = FindOutsideQuotes(text, "PinPointAreas:"); at != std::string::npos) {
        std::size_t pos = at;
        while ((pos = text.find('(', pos)) != std::string::npos) {
            unsigned la = 0, ia = 0, lb = 0, ib = 0;
            CNLCOpenErrorPinPoint pp;
            if (std::sscanf(text.c_str() + pos, "(%x %x %x %x)", &la, &ia, &lb, &ib) == 4) {
                ResolveItemRef(pp.a, la, ia);
                ResolveItemRef(pp.b, lb, ib);
            }
            areas.push_back(pp);
            ++pos;
        }
        text.erase(at);
    }
    CExternalNet* found = nullptr;
    std::vector<CNLCGTNetInfo> infos;
    int count = 0;
    std::vector<CNLCOpenNoNetPt> points;
    if (text.find('"') == std::string::npos) {
        const std::vector<std::string> words = Words(text);
        if (!words.empty())
            found = nets->FindNet(StringId(words.front()));
        if (!found)
            return;  // stays pending
        for (std::size_t i = 1; i < words.size(); ++i)
            infos.emplace_back(StringId(words[i]));
    } else {
        std::size_t after = 0;
        const std::vector<std::string> quoted = QuotedTexts(text, after);
        found = nets->FindNet(StringId(quoted.front()));
        if (!found)
            return;  // stays pending
        for (std::size_t i = 1; i < quoted.size(); ++i)
            infos.emplace_back(quoted[i] == "Net None" ? STRID(0) : StringId(quoted[i]));
        std::size_t p = after;
        while (p < text.size() && (text[p] == ',' || text[p] == ' '))
            ++p;
        std::size_t end = p;
        while (end < text.size() && text[end] != ',' && text[end] != ' ')
            ++end;
        count = ClampInt(std::strtoll(text.substr(p, end - p).c_str(), nullptr, 10));
        count = std::max(count, 0);
        p = end;
        while (p < text.size() && static_cast<int>(points.size()) < kNlcMaxNoNetPoints) {
            while (p < text.size() && (text[p] == ',' || text[p] == ' '))
                ++p;
            if (p >= text.size())
                break;
            CNLCOpenNoNetPt r;
            unsigned x = 0, y = 0;
            char where[64] = {};
            if (std::sscanf(text.c_str() + p, "%x, %x (%63[^)])", &x, &y, where) == 3) {
                r.location = TPt<int>(static_cast<int>(x), static_cast<int>(y));
                if (std::strcmp(where, "Thru") == 0)
                    r.thru = true;
                else if (std::strcmp(where, "Unknown") != 0)
                    r.layerId = static_cast<uint32_t>(std::strtoul(where, nullptr, 16));
            }
            points.push_back(r);
            // On to the next triple: behind its closing parenthesis.
            const std::size_t close = text.find(')', p);
            if (close == std::string::npos)
                break;
            p = close + 1;
        }
    }
    net = found ? found->name : 0;
    internalNets = std::move(infos);
    noNetCount = count;
    noNetPoints = std::move(points);
    pinPoints = std::move(areas);
    if (found)
        m_extents = found->GetExtents();
    DropPendingText();
}

std::string CNLCOpenError::GetDescription(int option)
{
    const bool oneLine = option != 0;
    if (!net)
        return {};
    const std::string S = oneLine ? ", " : "\n";
    const std::string T = oneLine ? "  " : "\n";
    std::string out = "External Net: ";
    out += NameOf(net);
    const auto dropSeparator = [&]() {
        if (oneLine && out.size() >= S.size() && out.compare(out.size() - S.size(), S.size(), S) == 0)
            out.erase(out.size() - S.size());
    };
    if (!internalNets.empty()) {
        out += oneLine ? "  " : "\n\n";
        out += "Internal Nets:" + T;
        for (CNLCGTNetInfo& i : internalNets) {
            if (i.name == 0 || i.name == kNlcSkippedNet)
                continue;
            out += NameOf(i.name);
            out += " - Layers: " + i.GetLayerText() + S;
        }
        dropSeparator();
    }
    if (noNetCount != 0) {
        out += T + NlcFormat("No net at %d external net point(s):  ", noNetCount) + T;
        for (const CNLCOpenNoNetPt& p : noNetPoints) {
            out += FormatCoord(p.location.x) + ", " + FormatCoord(p.location.y);
            CLayer* layer = p.thru ? nullptr : LayerById(p.layerId);
            if (p.thru)
                out += " (Thru Point)";
            else if (layer)
                out += NlcFormat(" (L%d:%s)", layer->number + 1, layer->GetName());
            else
                out += " (Unknown)";
            out += S;
        }
        if (static_cast<int>(noNetPoints.size()) < noNetCount)
            out += "Too many to list...";
        else
            dropSeparator();
    }
    return out;
}

bool CNLCOpenError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CNLCOpenError*>(&other);
    if (!o || !IsSameSpot(other))
        return false;
    if (net != o->net || !externalLayer.SameLayer(o->externalLayer))
        return false;
    if (noNetPoints.size() != o->noNetPoints.size() || internalNets.size() != o->internalNets.size())
        return false;
    for (const CNLCOpenNoNetPt& p : noNetPoints)
        if (std::find(o->noNetPoints.begin(), o->noNetPoints.end(), p) == o->noNetPoints.end())
            return false;
    for (CNLCGTNetInfo& i : internalNets)
        if (std::none_of(o->internalNets.begin(), o->internalNets.end(),
                         [&](CNLCGTNetInfo& j) { return i.IsEqual(j); }))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// short

CNLCShortError::CNLCShortError() : CNLCErrorBase(105, false) {}

CNLCShortError::CNLCShortError(const CExternalNet& q, const CExternalNet& p, STRID internal)
    : CNLCErrorBase(105, true), nets{q.name, p.name}, internalNet(internal)
{
    m_extents = q.GetExtents();
    m_extents.Cover(p.GetExtents());
}

CNLCShortError::CNLCShortError(const CNLCShortError& o)
    : CNLCErrorBase(o, RootCopy::ExtentsOnly), nets(o.nets), internalNet(o.internalNet.name), colourStart(o.colourStart)
{
    for (const CNLCShortErrorPinPoint& pp : o.pinPoints) {
        CNLCShortErrorPinPoint c;
        c.a = pp.a;
        c.b = pp.b;
        c.layer = pp.layer;
        pinPoints.push_back(c);
    }
}

std::string CNLCShortError::ToText(bool fileForm) const
{
    std::string out = QuoteString(NameOf(internalNet.name));
    std::size_t count = out.size();
    for (STRID n : nets) {
        const std::string q = QuoteString(NameOf(n));
        out += ',';
        if (fileForm && count + q.size() + 1 > 80) {
            out += "\\\n";
            count = 0;
        } else {
            out += ' ';
            ++count;
        }
        out += q;
        count += q.size();
    }
    if (!pinPoints.empty()) {
        out += ",\\\n\t\t\tPinPointShortData:";
        for (const CNLCShortErrorPinPoint& pp : pinPoints) {
            CAnalysisLayerRef l = pp.layer;
            const int number = l.IsEmpty() ? -1 : l.Refresh();
            out += NlcFormat("\\\n\t\t\t\t[%d %x %x %d %x %x %d]", number, Hex(pp.a.location.x), Hex(pp.a.location.y),
                             pp.a.side, Hex(pp.b.location.x), Hex(pp.b.location.y), pp.b.side);
        }
    }
    return out;
}

void CNLCShortError::ResolveText()
{
    CExternalNets* ex = GetExternalNets();
    if (!m_hasPending || !ex)
        return;
    std::string text = m_pending;
    std::vector<CNLCShortErrorPinPoint> pins;
    if (const std::size_t at = FindOutsideQuotes(text, "PinPointShortData:");
        at != std::string::npos && FindOutsideQuotes(text, "PinPointAreas:") == std::string::npos) {
        std::size_t pos = at;
        while ((pos = text.find('[', pos)) != std::string::npos) {
            CNLCShortErrorPinPoint pp;
            int layer = 0, sa = 0, sb = 0;
            unsigned ax = 0, ay = 0, bx = 0, by = 0;
            if (std::sscanf(text.c_str() + pos, "[%d %x %x %d %x %x %d]", &layer, &ax, &ay, &sa, &bx, &by, &sb) == 7) {
                CLayerTable* table = GetLayerTable();
                if (table && layer >= 0 && layer < table->GetCount() && table->GetLayer(layer))
                    pp.layer.SetIndex(layer);
                pp.a.location = TPt<int>(static_cast<int>(ax), static_cast<int>(ay));
                pp.a.side = sa;
                pp.b.location = TPt<int>(static_cast<int>(bx), static_cast<int>(by));
                pp.b.side = sb;
            }
            pins.push_back(pp);
            ++pos;
        }
        text.erase(at);
    }
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    std::vector<std::string> names;
    std::string internal;
    if (start >= text.size() || text[start] != '"') {
        names = Words(text);
        if (!names.empty()) {
            internal = names.front();
            names.erase(names.begin());
        }
    } else {
        std::size_t after = 0;
        names = QuotedTexts(text, after);
        internal = names.front();
        names.erase(names.begin());
    }
    internalNet = CNLCGTNetInfo(internal.empty() ? STRID(0) : StringId(internal));
    nets.clear();
    m_extents = TRct<int>::Empty();
    for (const std::string& n : names)
        if (CExternalNet* found = ex->FindNet(StringId(n))) {
            nets.push_back(found->name);
            m_extents.Cover(found->GetExtents());
        }
    // Each copy is the first point of the error's nets at its location and side.
    for (CNLCShortErrorPinPoint& pp : pins) {
        int copied = 0;
        bool doneA = false, doneB = false;
        for (STRID n : nets) {
            const CExternalNet* found = ex->FindNet(n);
            if (!found)
                continue;
            for (const auto& p : found->points) {
                if (copied == 2)
                    break;
                if (!doneA && p->location == pp.a.location && p->side == pp.a.side) {
                    pp.a = NlcPointCopy(*p);
                    doneA = true;
                    ++copied;
                } else if (!doneB && p->location == pp.b.location && p->side == pp.b.side) {
                    pp.b = NlcPointCopy(*p);
                    doneB = true;
                    ++copied;
                }
            }
        }
    }
    pinPoints = std::move(pins);
    DropPendingText();
}

std::string CNLCShortError::GetDescription(int option)
{
    const bool oneLine = option != 0;
    std::string out = oneLine ? "External Nets: " : "External Nets:\n";
    if (oneLine) {
        for (STRID n : nets)
            out += std::string(" ") + NameOf(n) + ",";
        if (!nets.empty())
            out.pop_back();
    } else {
        for (STRID n : nets)
            out += std::string(NameOf(n)) + "\n";
    }
    out += oneLine ? "  " : "\n";
    out += "Internal Net:  ";
    out += NameOf(internalNet.name);
    out += " - Layers: " + internalNet.GetLayerText();
    return out;
}

bool CNLCShortError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CNLCShortError*>(&other);
    if (!o || !IsSameSpot(other) || !externalLayer.SameLayer(o->externalLayer))
        return false;
    if (!internalNet.IsEqual(o->internalNet) || nets.size() != o->nets.size())
        return false;
    return std::all_of(o->nets.begin(), o->nets.end(),
                       [&](STRID n) { return std::find(nets.begin(), nets.end(), n) != nets.end(); });
}

// ---------------------------------------------------------------------------------------
// no copper

CNLCNoCopperError::CNLCNoCopperError() : CNLCErrorBase(106, false) {}

CNLCNoCopperError::CNLCNoCopperError(const CExternalNet& owner, const CExternalNetPt& pt, int s)
    : CNLCErrorBase(106, true), net(owner.name), location(pt.location), side(s)
{
    m_extents = PadRect(pt);
}

CNLCNoCopperError::CNLCNoCopperError(const CNLCNoCopperError& o)
    : CNLCErrorBase(o, RootCopy::ExtentsOnly), net(o.net), location(o.location), side(o.side)
{}

CExternalNetPt* CNLCNoCopperError::GetPoint() const
{
    CExternalNets* nets = GetExternalNets();
    return nets && net ? nets->FindPoint(net, location.x, location.y) : nullptr;
}

std::string CNLCNoCopperError::ToText(bool) const
{
    std::string out = side == 1 ? "Top " : "Bot ";
    out += GetPoint() ? NameField(NameOf(net)) : NameField("Unknown");
    out += NlcFormat(" %d %d", location.x, location.y);
    return out;
}

void CNLCNoCopperError::ResolveText()
{
    if (!m_hasPending || !GetExternalNets())
        return;
    std::string name;
    std::size_t pos = 0;
    side = ReadSideAndName(m_pending, name, pos);
    const std::vector<long long> xy = Numbers(m_pending, pos, 2);
    net = name.empty() ? STRID(0) : StringId(name);
    location = TPt<int>(ClampInt(xy[0]), ClampInt(xy[1]));
    if (const CExternalNetPt* pt = GetPoint())
        m_extents = PadRect(*pt);
    DropPendingText();
}

std::string CNLCNoCopperError::GetDescription(int option)
{
    std::string out = side == 1 ? "Top Layer at: " : "Bottom Layer at: ";
    out += FormatCoord(location.x) + ", " + FormatCoord(location.y);
    out += option != 0 ? "  " : "\n\n";
    out += "External Net: ";
    out += GetPoint() ? NameOf(net) : "Unknown";
    return out;
}

bool CNLCNoCopperError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CNLCNoCopperError*>(&other);
    if (!o || !IsSameSpot(other))
        return false;
    const CExternalNetPt* a = GetPoint();
    return a && a == o->GetPoint() && side == o->side;
}

// ---------------------------------------------------------------------------------------
// no external net

CNLCNoExNetError::CNLCNoExNetError() : CNLCErrorBase(107, false) {}

CNLCNoExNetError::CNLCNoExNetError(const TPt<int>& at, const TRct<int>& flashExtents, int s, STRID internal)
    : CNLCErrorBase(107, true), location(at), side(s), internalNet(internal)
{
    m_extents = flashExtents;
}

CNLCNoExNetError::CNLCNoExNetError(const CNLCNoExNetError& o)
    : CNLCErrorBase(o, RootCopy::ExtentsOnly), location(o.location), side(o.side), internalNet(o.internalNet.name)
{}

std::string CNLCNoExNetError::ToText(bool) const
{
    std::string out = side == 1 ? "Top " : "Bot ";
    out += NameField(NameOf(internalNet.name));
    out +=
        NlcFormat(" %d %d %d %d %d %d", location.x, location.y, m_extents.x1, m_extents.x2, m_extents.y1, m_extents.y2);
    return out;
}

void CNLCNoExNetError::ResolveText()
{
    if (!m_hasPending || !GetExternalNets())
        return;
    std::string name;
    std::size_t pos = 0;
    side = ReadSideAndName(m_pending, name, pos);
    const std::vector<long long> v = Numbers(m_pending, pos, 6);
    location = TPt<int>(ClampInt(v[0]), ClampInt(v[1]));
    const int x1 = ClampInt(v[2]), x2 = ClampInt(v[3]), y1 = ClampInt(v[4]), y2 = ClampInt(v[5]);
    m_extents = TRct<int>(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    internalNet = CNLCGTNetInfo(name.empty() ? STRID(0) : StringId(name));
    DropPendingText();
}

std::string CNLCNoExNetError::GetDescription(int option)
{
    std::string out = side == 1 ? "Top Layer at: " : "Bottom Layer at: ";
    out += FormatCoord(location.x) + ", " + FormatCoord(location.y);
    out += option != 0 ? "  " : "\n\n";
    out += "Internal Net:  ";
    out += NameOf(internalNet.name);
    out += " - Layers: " + internalNet.GetLayerText();
    return out;
}

bool CNLCNoExNetError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CNLCNoExNetError*>(&other);
    if (!o || !IsSameSpot(other))
        return false;
    if (location == o->location && side == o->side && externalLayer.SameLayer(o->externalLayer) &&
        netIdentity == o->netIdentity)
        return true;
    return internalNet.IsEqual(o->internalNet);
}

// ---------------------------------------------------------------------------------------
// pad size

CNLCPadSizeError::CNLCPadSizeError() : CNLCErrorBase(108, false) {}

CNLCPadSizeError::CNLCPadSizeError(const CExternalNetPt& pt, CDbItem* it) : CNLCErrorBase(108, false)
{
    pad = NlcPointCopy(pt);
    if (it)
        SetAnalysisItemRefFromItem(item, it);
}

CNLCPadSizeError::CNLCPadSizeError(const CNLCPadSizeError& o)
    : CNLCErrorBase(o, RootCopy::TypeOnly), pad(o.pad), item(o.item), marker(o.marker)
{
    m_extents = o.m_extents;
}

CDbItem* CNLCPadSizeError::GetItem(int i)
{
    if (i != 0)
        return nullptr;
    return ResolveItemReference(item);
}

bool CNLCPadSizeError::DropLayer(const CLayer* layer) { return layer && layer->Type == LT_EXTERNAL_NET; }

bool CNLCPadSizeError::IsValid()
{
    if (externalLayer.IsEmpty() || !LayerById(static_cast<uint32_t>(externalLayer.id)))
        return false;
    return ResolveItemReference(item) != nullptr;
}

TRct<int> CNLCPadSizeError::GetExtents()
{
    if (marker.built)
        return marker.GetExtents();
    CNLCPadMarker m;
    m.Build(pad.location, pad.padWidth, pad.padHeight, pad.padRotation);
    return m.GetExtents();
}

std::string CNLCPadSizeError::ToText(bool fileForm) const
{
    CAnalysisItemRef ref = item;
    CLayer* itemLayer = ref.layerId ? LayerById(static_cast<uint32_t>(ref.layerId)) : nullptr;
    if (fileForm)
        return NlcFormat("%x, %x, %x, %d, %x, %x, %x, %x, %d", Hex(externalLayer.id), itemLayer ? Hex(ref.layerId) : 0u,
                         Hex(ref.itemId), pad.layerIndex, Hex(pad.location.x), Hex(pad.location.y), Hex(pad.padWidth),
                         Hex(pad.padHeight), pad.padRotation);
    CAnalysisLayerRef ex = externalLayer;
    const int exNumber = ex.IsEmpty() ? -1 : ex.Refresh();
    const int position = itemLayer ? GetAnalysisItemIndex(ref) : -1;
    return NlcFormat("%d, %d, %d, %d, %s, %s, %s, %s, %d", exNumber, itemLayer ? itemLayer->number + 1 : 0, position,
                     pad.layerIndex, FormatCoord(pad.location.x).c_str(), FormatCoord(pad.location.y).c_str(),
                     FormatCoord(pad.padWidth).c_str(), FormatCoord(pad.padHeight).c_str(), pad.padRotation);
}

void CNLCPadSizeError::ResolveText()
{
    if (!m_hasPending || !GetExternalNets())
        return;
    unsigned v[8] = {};
    int layerIndex = 0, rotation = 0;
    std::sscanf(m_pending.c_str(), "%x, %x, %x, %d, %x, %x, %x, %x, %d", &v[0], &v[1], &v[2], &layerIndex, &v[3], &v[4],
                &v[5], &v[6], &rotation);
    externalLayer = CAnalysisLayerRef();
    if (LayerById(v[0]))
        externalLayer.SetId(v[0]);
    ResolveItemRef(item, v[1], v[2]);
    pad.layerIndex = layerIndex;
    pad.location = TPt<int>(static_cast<int>(v[3]), static_cast<int>(v[4]));
    pad.padWidth = static_cast<int>(v[5]);
    pad.padHeight = static_cast<int>(v[6]);
    pad.padRotation = rotation;
    marker.Build(pad.location, pad.padWidth, pad.padHeight, pad.padRotation);
    DropPendingText();
}

std::string CNLCPadSizeError::GetDescription(int)
{
    std::string shape, text;
    if (pad.padHeight != 0) {
        shape = "Rectangle";
        text = pad.padRotation != 0 ? NlcFormat("%s x %s Rotated %g", FormatCoord(pad.padWidth).c_str(),
                                                FormatCoord(pad.padHeight).c_str(), pad.padRotation / 1000.0)
                                    : FormatCoord(pad.padWidth) + " x " + FormatCoord(pad.padHeight);
    } else {
        shape = "Round";
        text = FormatCoord(pad.padWidth);
    }
    return "External Point:\n\n" + shape + ":" + text + NlcFormat("\nL%d, X:", pad.layerIndex) +
        FormatCoord(pad.location.x) + ", Y:" + FormatCoord(pad.location.y) + "\n\nInternal Item:";
}

bool CNLCPadSizeError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CNLCPadSizeError*>(&other);
    if (!o || !IsSameSpot(other))
        return false;
    return SamePad(pad, o->pad) && item.itemId == o->item.itemId && item.layerId == o->item.layerId;
}

// ---------------------------------------------------------------------------------------
// factory and resolution

namespace {

template <class E>
CAnalysisError* MakeNlcError()
{
    return new E;
}

void ResolveOne(CAnalysisError* e)
{
    if (auto* n = dynamic_cast<CNLCErrorBase*>(e))
        n->ResolveText();
}

}  // namespace

void RegisterNetlistCompareErrors()
{
    RegisterErrorMaker(104, MakeNlcError<CNLCOpenError>);
    RegisterErrorMaker(105, MakeNlcError<CNLCShortError>);
    RegisterErrorMaker(106, MakeNlcError<CNLCNoCopperError>);
    RegisterErrorMaker(107, MakeNlcError<CNLCNoExNetError>);
    RegisterErrorMaker(108, MakeNlcError<CNLCPadSizeError>);
}

void ResolveNetlistCompareErrors(CAnalysisErrorList& list)
{
    for (CAnalysisError* e : list.Errors())
        if (e && e->GetType() >= 104 && e->GetType() <= 108)
            ResolveOne(e);
}

void ResolveNetlistCompareErrors()
{
    if (!GetExternalNets())
        return;
    for (CAnalysisPass* pass : AnalysisSetup().Passes())
        if (pass)
            ResolveNetlistCompareErrors(pass->Errors());
    CAnalysisResults& results = AnalysisResults();
    for (CAnalysisErrorList* list : results.lists)
        if (list)
            ResolveNetlistCompareErrors(*list);
    for (CAnalysisErrorRun* run : results.runs)
        if (run)
            for (CAnalysisPass* pass : run->Passes())
                if (pass)
                    ResolveNetlistCompareErrors(pass->Errors());
    ResolveNetlistCompareErrors(results.ignored);
}
