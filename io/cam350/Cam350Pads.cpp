// Free pads, vias and the padstacks vias place, of a CAM350 database.
#include <memory>

#include "appsvc/LogList.h"
#include "io/cam350/Cam350Read.h"

namespace cam350 {

// Takes characters straight from the input, since the text may hold spaces that would split a
// word. The size counts one place for a terminator, so 128 admits 127 characters; one more gives
// kTooLong.
int CCam350Reader::ReadQuotedText(std::string& text, std::size_t size)
{
    text.clear();
    // The characters of a peeked word have already left the input, so its opening quote can no
    // longer be found there. The word is dropped and the record refused.
    if (m_hasPeeked) {  // a peeked word is where the text starts
        m_hasPeeked = false;
        m_atLineStart = m_peekedAtLineStart;
        return kFormatError;
    }
    int c;
    do {
        c = m_in.Get();
        if (c < 0)
            return kEndOfInput;
    } while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0);
    if (c != '"')
        return kFormatError;
    // What follows the closing quote is still unread, so a later SkipLine or ReadRestOfLine must
    // not take the line as finished.
    m_atLineStart = false;
    for (;;) {
        c = m_in.Get();
        if (c < 0)
            return kEndOfInput;
        // A backslash before a quote is dropped and the quote kept, so a\"b is stored as a"b.
        // Before any other character the backslash is stored like the rest.
        if (c == '\\' && m_in.Peek() == '"')
            c = m_in.Get();
        else if (c == '"')
            return kDone;
        else if (c == '\n' || c == '\r')
            return kFormatError;  // no line end inside a quoted text
        if (text.size() + 1 >= size)
            return kTooLong;
        text.push_back(static_cast<char>(c));
    }
}

// The version doubles as the number of extra integers after each pad's value: version 0 has none,
// version 2 has two, which are read and dropped.
int CCam350Reader::ReadPads(int version)
{
    int count = 0;
    int r = ReadInteger(count);
    if (r != kDone)
        return r;
    if (count < 0)
        return FieldFault(NegativeCountFault("pad count", count));
    // A pad is five numbers, each with a separator, so eight bytes is a low estimate of its
    // length. With 80 bytes left, up to 11 pads pass and a count of 12 is refused before the loop
    // starts.
    if (count > (m_in.Length() - m_in.Position()) / 8 + 1)
        return FieldFault(CountFault("pad count", count));
    for (int i = 0; i < count; ++i) {
        TPt<int> at;
        int layer = 0, ap = 0, value = 0, dropped = 0;
        if ((r = ReadPoint(at)) != kDone || (r = ReadInteger(layer)) != kDone || (r = ReadApertureRef(ap)) != kDone ||
            (r = ReadInteger(value)) != kDone)
            return r;
        for (int k = 0; k < version; ++k)
            if ((r = ReadInteger(dropped)) != kDone)
                return r;
        if ((r = AddFlashItem(at, layer, ap, m_net, value)) != kDone)
            return r;
    }
    return kDone;
}

int CCam350Reader::ReadPadstack(int version)
{
    int number = 0, pairs = 0, dropped = 0;
    std::string name;
    int r;
    if ((r = ReadInteger(number)) != kDone || (r = ReadInteger(pairs)) != kDone ||
        (r = ReadQuotedText(name, 128)) != kDone)
        return r;
    if (version >= 2 && (r = ReadInteger(dropped)) != kDone)
        return r;
    // Bounds the number as well as the pair count, because the number sets the size of m_padstacks
    // below. With 400 bytes left the limit is 101.
    const std::int64_t left = (m_in.Length() - m_in.Position()) / 4 + 1;
    if (number < 0 || number > left)
        return FieldFault(number < 0 ? NegativeCountFault("padstack number", number) : CountFault("padstack number", number));
    if (pairs < 0 || pairs > left)
        return FieldFault(pairs < 0 ? NegativeCountFault("pair count", pairs) : CountFault("pair count", pairs));
    // Built apart from the table and moved in at the end, so a record that fails midway leaves
    // m_padstacks as it was.
    auto stack = std::make_unique<CCam350PadStack>();
    stack->name = name;
    for (int i = 0; i < pairs; ++i) {
        int layer = 0, dcode = 0;
        if ((r = ReadInteger(layer)) != kDone || (r = ReadApertureRef(dcode)) != kDone)
            return r;
        stack->pairs.push_back({layer, dcode});
    }
    // Numbers that are skipped become null entries, which PlacePadstack treats as missing. A
    // number met twice replaces the earlier stack.
    if (static_cast<std::size_t>(number) >= m_padstacks.size())
        m_padstacks.resize(static_cast<std::size_t>(number) + 1);
    m_padstacks[static_cast<std::size_t>(number)] = std::move(stack);
    return kDone;
}

// Flashes the stack's apertures at one point. An unknown number is not an error: the via is left
// out, the load goes on, and one log line per load tells of it.
int CCam350Reader::PlacePadstack(int number, const TPt<int>& at, int value, std::uint64_t net)
{
    const CCam350PadStack* stack = number >= 0 && static_cast<std::size_t>(number) < m_padstacks.size()
                                       ? m_padstacks[static_cast<std::size_t>(number)].get()
                                       : nullptr;
    if (!stack) {
        if (!m_missingPadstackMet)
            AddLogLine("Non-existent padstack(s) referenced.", LOG_INFORMATION);
        m_missingPadstackMet = true;
        return kDone;
    }
    for (const auto& [layer, dcode] : stack->pairs)
        if (const int r = AddFlashItem(at, layer, dcode, net, value); r != kDone)
            return r;
    return kDone;
}

int CCam350Reader::ReadVias(int version)
{
    int count = 0;
    int r = ReadInteger(count);
    if (r != kDone)
        return r;
    if (count < 0)
        return FieldFault(NegativeCountFault("via count", count));
    if (count > (m_in.Length() - m_in.Position()) / 6 + 1)
        return FieldFault(CountFault("via count", count));
    for (int i = 0; i < count; ++i) {
        TPt<int> at;
        int stack = 0, value = 0;
        if ((r = ReadPoint(at)) != kDone || (r = ReadInteger(stack)) != kDone || (r = ReadInteger(value)) != kDone)
            return r;
        // From version 1 on, whatever follows the value is passed over as text, so the number of
        // extra fields does not matter. If the value ended its line, ReadRestOfLine returns at
        // once without touching the next one.
        if (version >= 1) {
            std::string rest;
            if ((r = ReadRestOfLine(rest)) != kDone)
                return r;
        }
        if ((r = PlacePadstack(stack, at, value, m_net)) != kDone)
            return r;
    }
    return kDone;
}

}  // namespace cam350
