// "*FONTS" and the text styles.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"

namespace cam350 {

namespace {

// Justification code of a style -> horizontal, vertical, flag.
void SplitJustification(int code, int& h, int& v, bool& flag)
{
    struct Row {
        int code, h, v;
    };
    // A code of 12 gives h 1 and v 3. A code without a row, 33 for instance, leaves the defaults
    // set below: 0, 0 and a false flag.
    static constexpr Row kRows[] = {{4, 1, 2},  {5, 0, 2},  {6, 2, 2},  {9, 0, 3},  {10, 2, 3}, {12, 1, 3},
                                    {17, 0, 1}, {18, 2, 1}, {20, 1, 1}, {34, 2, 0}, {36, 1, 0}};
    flag = false;
    h = 0;
    v = 0;
    if (code >= 256) {
        h = 1;
        v = 2;
        flag = true;
        return;
    }
    for (const Row& r : kRows)
        if (r.code == code) {
            h = r.h;
            v = r.v;
        }
}

bool IsStrokeFontName(const std::string& name)
{
    std::string l(name);
    // The unsigned char parameter matters: tolower is undefined for the negative values a signed
    // char takes above 127.
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return l == "simple" || l == "simple.efn";
}

// The text between the first and the last double quote, unquoted, split at each "\r".
bool SplitQuotedText(const std::string& rest, std::vector<std::string>& lines, std::string& after)
{
    const std::size_t open = rest.find('"');
    // Searching from the end keeps escaped quotes inside the text. One lone quote makes both
    // searches meet and is refused; two adjacent quotes are accepted as an empty text.
    const std::size_t close = rest.rfind('"');
    if (open == std::string::npos || close == open)
        return false;
    const std::string inner = rest.substr(open + 1, close - open - 1);
    after = rest.substr(close + 1);
    // One line exists from the start, so lines.back() is valid at the first character and an empty
    // text yields one empty line.
    lines.assign(1, std::string());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // An escape takes two characters: A\rB\"C becomes the lines A and B"C. An unlisted escape
        // such as \t keeps its backslash, and so does a backslash that ends the text, having no
        // partner.
        if (c == '\\' && i + 1 < inner.size()) {
            const char n = inner[++i];
            if (n == 'r')
                lines.emplace_back();
            else if (n == '"' || n == '\'' || n == '\\')
                lines.back().push_back(n);
            else {
                lines.back().push_back(c);
                lines.back().push_back(n);
            }
            continue;
        }
        lines.back().push_back(c);
    }
    return true;
}

}  // namespace

// Takes the fields strictly in file order; the longer form has four more integers and one more
// word, which are read past. The font is stored after the last field has been read, so a failed
// record leaves m_fonts as it was.
int CCam350Reader::ReadFontHeader(bool third)
{
    int i[5] = {};
    int r = kDone;
    for (int& v : i)
        if ((r = ReadInteger(v)) != kDone)
            return r;
    if (third)
        for (int k = 0; k < 4; ++k) {
            int dropped = 0;
            if ((r = ReadInteger(dropped)) != kDone)
                return r;
        }
    std::string first, second, name, face;
    if ((r = ReadWord(first, 1024)) != kDone)
        return r;
    if (third && (r = ReadWord(second, 1024)) != kDone)
        return r;
    if ((r = ReadWord(name, 260)) != kDone || (r = ReadQuotedText(face, 1024)) != kDone)
        return r;
    CFontHeader font(i[0], i[1], i[2], i[3], i[4], first, name, face);
    if (font.noProportions) {
        char text[400];
        std::snprintf(text, sizeof text, "Font \"%s\" gives no character proportions; its texts take none.",
                      name.c_str());
        AddLogLine(text, LOG_WARNING);
    }
    m_fonts[name] = std::move(font);
    return kDone;
}

int CCam350Reader::ReadFonts()
{
    for (;;) {
        int r = kDone;
        std::string word;
        // Without the position, a too-long word that ReadKeyword did not consume would be met
        // again on each turn and the loop would not end.
        const std::int64_t start = m_in.Position();
        const Kw id = ReadKeyword(r, word);
        if (r == kTooLong && m_in.Position() != start)
            continue;  // an overlong word: on with the next
        if (r != kDone)
            return r;
        if (id == Kw::ks_END_FONTS)
            return kDone;
        int h = kDone;
        if (id == Kw::kFONTHEADER2 || id == Kw::kFONTHEADER3) {
            h = ReadFontHeader(id == Kw::kFONTHEADER3);
        } else if (id == Kw::kFONTLINE) {
            int count = 0;
            h = ReadInteger(count);
            // One count stands for three integers, at least a digit and a separator apiece, hence
            // six bytes. With 60 bytes left the largest accepted count is 11, so a corrupt count
            // is refused before the loop runs on it.
            if (h == kDone && (count < 0 || count > (m_in.Length() - m_in.Position()) / 6 + 1))
                h = kFormatError;
            for (long long k = 0; h == kDone && k < 3LL * count; ++k) {
                int dropped = 0;
                h = ReadInteger(dropped);
            }
        } else {
            const KeywordEntry* e = FindKeyword(word);
            if (!e || e->kind == KeywordKind::SkipLine)
                h = SkipLine();
        }
        // A failed record goes on with the next word, unless nothing is left to read.
        if (h == kEndOfInput || (h != kDone && m_in.Peek() < 0))
            return h == kEndOfInput ? h : kEndOfInput;
    }
}

// Needs the fonts read first, as the style is built from the entry in m_fonts. An undefined font
// fails the record, and no style is stored under the number.
int CCam350Reader::ReadTextStyle()
{
    int number = 0, size = 0, charSp = 0, lineSp = 0, code = 0, flags = 0;
    double rotation = 0, real2 = 0, widthFactor = 0;
    std::string name;
    int r;
    if ((r = ReadInteger(number)) != kDone || (r = ReadSize(size)) != kDone || (r = ReadSize(charSp)) != kDone ||
        (r = ReadSize(lineSp)) != kDone || (r = ReadReal(rotation)) != kDone || (r = ReadReal(real2)) != kDone ||
        (r = ReadReal(widthFactor)) != kDone || (r = ReadInteger(code)) != kDone ||
        (r = ReadInteger(flags)) != kDone || (r = ReadWord(name, 260)) != kDone)
        return r;
    auto font = m_fonts.find(name);
    if (font == m_fonts.end()) {
        char text[400];
        std::snprintf(text, sizeof text, "Text style %d names the font \"%s\", which the database does not define.",
                      number, name.c_str());
        AddLogLine(text, LOG_ERROR);
        return kFormatError;
    }
    int h = 0, v = 0;
    bool flag = false;
    SplitJustification(code, h, v, flag);
    // The vertical code goes in before the horizontal one; both are int, so a swap would compile.
    // The flags are taken bit by bit: 2 gives false, true and 3 gives true for both.
    CTextInfo style(number, size, charSp, lineSp, rotation, real2, widthFactor, v, h, flag, (flags & 1) != 0,
                    (flags & 2) != 0, font->second);
    // The insert comes last in the condition, so a face enters the set when it really is missing,
    // and the insert's result limits the warning to one per face, however many styles ask for it.
    if (!style.faceAsked.empty() && style.faceUsed != style.faceAsked && m_missingFaces.insert(style.faceAsked).second) {
        char text[400];
        if (style.faceUsed.empty())
            std::snprintf(text, sizeof text,
                          "Font face \"%s\" is not installed, nor is \"%s\": its text styles take the font's "
                          "proportions.",
                          style.faceAsked.c_str(), kFallbackFace);
        else
            std::snprintf(text, sizeof text, "Font face \"%s\" is not installed: its text styles are measured in \"%s\".",
                          style.faceAsked.c_str(), style.faceUsed.c_str());
        AddLogLine(text, LOG_WARNING);
    }
    m_textStyles[number] = std::move(style);
    return kDone;
}

// Returns null for one reason, an undefined style, which lets the caller word the error. longest
// is the character count of the longest line; the justified position depends on it.
std::unique_ptr<CDbText> CCam350Reader::MakeStyledText(int dcode, int styleNumber, int longest, int x, int y)
{
    const CTextInfo* style = FindTextStyle(styleNumber);
    if (!style)
        return nullptr;
    auto text = std::make_unique<CDbText>(dcode);
    text->SetHeight(style->height);
    text->SetTextWidth(style->pitch);
    // fmod brings the angle into the range of int before the cast and keeps its sign; the cast
    // drops the fraction: -450.5 becomes -90, 359.9 becomes 359. An infinite or NaN angle counts
    // as 0.
    const int degrees = std::isfinite(style->rotation) ? static_cast<int>(std::fmod(style->rotation, 360.0)) : 0;
    text->SetRotation(degrees);
    text->SetMirror(style->flag1 ? 1 : 0);
    text->SetCharSpacing(style->GetScaleX());
    text->SetLineSpacing(style->GetScaleY());
    TPt<int> at;
    if (IsStrokeFontName(style->font.fontName)) {
        text->SetFontKind(TEXT_FONT_STROKE);
        int w = 0, h = 0;
        if (CApertureList* list = m_design.GetApertureList(); list && dcode >= 0)
            if (const CAperture* ap = list->GetAperture(dcode)) {
                w = ap->GetWidth();
                h = ap->GetHeight();
            }
        at = TPt<int>(style->GetJustifiedX(x, longest, w), style->GetJustifiedY(y, h));
    } else {
        text->SetFontKind(TEXT_FONT_TRUETYPE);
        text->SetFont(StringId(style->faceUsed.empty() ? style->font.fontName.c_str() : style->faceUsed.c_str()));
        at = TPt<int>(style->GetJustifiedX(x, longest, 0), style->GetJustifiedY(y, 0));
    }
    if (degrees != 0) {
        // The justified point was found for unrotated text, so its offset is turned about the
        // anchor x, y: an offset of 10, 0 at 90 degrees becomes 0, 10. The truncated angle is
        // used, so the position agrees with SetRotation.
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const double dx = static_cast<double>(at.x) - x, dy = static_cast<double>(at.y) - y;
        at = TPt<int>(static_cast<int>(std::lround(x + dx * std::cos(a) - dy * std::sin(a))),
                      static_cast<int>(std::lround(y + dx * std::sin(a) + dy * std::cos(a))));
    }
    text->SetLocation(at);
    return text;
}

int CCam350Reader::ReadTextItem(std::unique_ptr<CDbText>& text, int& value)
{
    text.reset();
    int style = 0, dropped = 0;
    TPt<int> at;
    int r;
    if ((r = ReadInteger(style)) != kDone || (r = ReadSize(at.x)) != kDone || (r = ReadSize(at.y)) != kDone ||
        (r = ReadSize(dropped)) != kDone || (r = ReadSize(dropped)) != kDone)
        return r;
    std::string rest;
    if ((r = ReadRestOfLine(rest)) != kDone)
        return r;
    std::vector<std::string> lines;
    std::string after;
    if (!SplitQuotedText(rest, lines, after) || !ParseLongText(after, value)) {
        AddLogLine("A text record lacks its quoted text or its step-and-repeat value.", LOG_ERROR);
        return kFormatError;
    }
    std::size_t longest = 0;
    for (const std::string& l : lines)
        longest = std::max(longest, l.size());
    // The length is capped at 1048576 while still a size_t, so the cast to int cannot overflow. A
    // negative m_dcode is replaced by aperture 0.
    text = MakeStyledText(m_dcode < 0 ? 0 : m_dcode, style, static_cast<int>(std::min<std::size_t>(longest, 1u << 20)),
                          at.x, at.y);
    if (!text) {
        char line[160];
        std::snprintf(line, sizeof line, "A text refers to the text style %d, which the database does not define.", style);
        AddLogLine(line, LOG_ERROR);
        return kFormatError;
    }
    for (const std::string& l : lines)
        text->AddLine(l);
    return kDone;
}

int CCam350Reader::ReadText()
{
    std::unique_ptr<CDbText> text;
    int value = 0;
    // The record is read to its end before the layer is looked up, so a dropped text leaves the
    // input at the next record.
    if (const int r = ReadTextItem(text, value); r != kDone)
        return r;
    CLayer* layer = GetMappedLayer(m_layer);
    if (!layer)
        return kDone;  // dropped, reported once per layer number
    text->SetFlags(ItemFlags(value));
    // AddItem gets a bare pointer while text keeps ownership: the object is destroyed on return,
    // so the layer must not hold on to it.
    return layer->AddItem(text.get(), SLOT_INDEXED, false, true) ? kDone : kFormatError;
}

const CFontHeader* CCam350Reader::FindFont(const std::string& name) const
{
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : &it->second;
}

const CTextInfo* CCam350Reader::FindTextStyle(int number) const
{
    auto it = m_textStyles.find(number);
    return it == m_textStyles.end() ? nullptr : &it->second;
}

}  // namespace cam350
