// "*COMPOSITES": composites kept for the composite layers built at the end of the load.
#include <cctype>

#include "io/cam350/Cam350Read.h"

namespace cam350 {

namespace {

// The next "number word" pair of a layer list; false when either is missing.
bool NextCompositePair(const std::string& text, std::size_t& pos, int& number, std::string& word)
{
    // Parsing runs on local positions, and pos moves only when a whole pair was read. For "3 DARK
    // 5 CLEAR" the first call gives 3 and DARK and sets pos to 6; the second gives 5 and CLEAR.
    std::size_t p = pos;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
        ++p;
    std::size_t q = p;
    if (q < text.size() && (text[q] == '-' || text[q] == '+'))
        ++q;
    // Marks where digits must begin, so a sign with no digit after it is refused.
    const std::size_t digits = q;
    while (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q])))
        ++q;
    if (q == digits || !ParseLongText(std::string_view(text).substr(p, q - p), number))
        return false;
    while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
        ++q;
    std::size_t e = q;
    while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e])))
        ++e;
    if (e == q)
        return false;
    word = text.substr(q, e - q);
    pos = e;
    return true;
}

}  // namespace

// Takes number, polarity and name from one line and the members from the next. Nothing is stored
// until both lines have been read.
int CCam350Reader::ReadComposite()
{
    int number = 0, r;
    if ((r = ReadInteger(number)) != kDone)
        return r;
    std::string word;
    const Kw pol = ReadKeyword(r, word);
    if (r != kDone)
        return r;
    if (pol != Kw::kDARK && pol != Kw::kCLEAR) {
        LogUnknownRecord(46, word);
        return kFormatError;
    }
    std::string name, list;
    if ((r = ReadWord(name, 128)) != kDone || (r = SkipLine()) != kDone)
        return r;
    // The layer list is the whole next line.
    m_atLineStart = false;
    if ((r = ReadRestOfLine(list)) != kDone)
        return r;
    auto compo = std::make_unique<CCompo>();
    compo->number = number;
    compo->dark = pol == Kw::kDARK;
    compo->name = name;
    // The reference stays valid after the move, because only the owning pointer changes hands, not
    // the object.
    CCompo& c = *compo;
    m_composites.push_back(std::move(compo));
    std::size_t pos = 0;
    int layer = 0;
    std::string polarity;
    // The list ends quietly at the first text that is no pair, so an empty line gives a composite
    // without members; a pair with another polarity word is a format error.
    while (NextCompositePair(list, pos, layer, polarity)) {
        if (polarity != "DARK" && polarity != "CLEAR")
            return kFormatError;
        c.layers.push_back(CCompoLyr{layer, polarity == "DARK", 0});
    }
    c.layerCount = static_cast<int>(c.layers.size());
    return kDone;
}

int CCam350Reader::ReadComposites()
{
    return ReadBlockRecords(14, [&](Kw id) -> RecordStep {
        if (id == Kw::ks_END_COMPOSITES)
            return EndBlockLine();
        if (id == Kw::kComposite)
            return ReadComposite();
        return RecordStep::Other();
    });
}

}  // namespace cam350
