// "*FONTS" and the text styles.
#include <cstdio>

#include "appsvc/LogList.h"
#include "io/import/cam350/Cam350Read.h"

namespace cam350 {

namespace {

// Justification code of a style -> horizontal, vertical, flag.
void SplitJustification(int code, int& h, int& v, bool& flag)
{
    // The columns are code, horizontal, vertical: code 18 gives h 2 and v 1.
    struct Row {
        int code, h, v;
    };
    static constexpr Row kRows[] = {{4, 1, 2},  {5, 0, 2},  {6, 2, 2},  {9, 0, 3},  {10, 2, 3}, {12, 1, 3},
                                    {17, 0, 1}, {18, 2, 1}, {20, 1, 1}, {34, 2, 0}, {36, 1, 0}};
    flag = false;
    h = 0;
    v = 0;
    // Codes from 256 up never reach the table; they share one result, and the flag is set for them
    // alone. A smaller code without a row keeps 0, 0 and no flag.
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

}  // namespace

// Reads the fields strictly in file order and stores the font only after the last one, so a header
// that breaks off leaves the font table unchanged. The third form has four more integers and one
// more word, which are read only to keep the following fields in step.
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
    // A later header with the same name replaces the earlier font.
    m_fonts[name] = std::move(font);
    return kDone;
}

// Reads records up to the end keyword. Only the end of input stops it early: other errors inside a
// record are dropped and reading goes on at the next word, so one bad font does not end the
// section. A style that names a font lost this way fails later in ReadTextStyle.
int CCam350Reader::ReadFonts()
{
    for (;;) {
        int r = kDone;
        std::string word;
        const Kw id = ReadKeyword(r, word);
        if (r == kEndOfInput)
            return kEndOfInput;
        if (r != kDone)
            continue;  // an overlong word: on with the next
        if (id == Kw::ks_END_FONTS)
            return kDone;
        int h = kDone;
        if (id == Kw::kFONTHEADER2 || id == Kw::kFONTHEADER3) {
            h = ReadFontHeader(id == Kw::kFONTHEADER3);
        } else if (id == Kw::kFONTLINE) {
            int count = 0;
            h = ReadInteger(count);
            // Each count stands for three integers, taken as at least two bytes each, so 6 bytes
            // per group. With 60 bytes left at most 60 / 6 + 1 = 11 groups are accepted; a damaged
            // count is refused before the loop.
            if (h == kDone && (count < 0 || count > (m_in.Length() - m_in.Position()) / 6 + 1))
                h = kFormatError;
            // The product is formed in 64 bits, since three times a large int count could
            // overflow.
            for (long long k = 0; h == kDone && k < 3LL * count; ++k) {
                int dropped = 0;
                h = ReadInteger(dropped);
            }
        } else {
            const KeywordEntry* e = FindKeyword(word);
            // Unknown words and skip-line keywords lose the rest of their line; after other known
            // keywords the next word is tried as a keyword.
            if (!e || e->kind == KeywordKind::SkipLine)
                h = SkipLine();
        }
        if (h == kEndOfInput)
            return kEndOfInput;
    }
}

int CCam350Reader::ReadTextStyle()
{
    int number = 0, size = 0, charSp = 0, lineSp = 0, code = 0, flags = 0;
    double rotation = 0, real2 = 0, widthFactor = 0;
    std::string name;
    int r;
    // The chain stops at the first failing read and returns its code, so the order of the terms is
    // the order of the fields in the file.
    if ((r = ReadInteger(number)) != kDone || (r = ReadSize(size)) != kDone || (r = ReadSize(charSp)) != kDone ||
        (r = ReadSize(lineSp)) != kDone || (r = ReadReal(rotation)) != kDone || (r = ReadReal(real2)) != kDone ||
        (r = ReadReal(widthFactor)) != kDone || (r = ReadInteger(code)) != kDone ||
        (r = ReadInteger(flags)) != kDone || (r = ReadWord(name, 260)) != kDone)
        return r;
    // The fonts must have been read before the styles, as an undefined font name is a format error
    // for the style.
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
    // The vertical value is passed before the horizontal one, the reverse of SplitJustification's
    // order. The two lowest bits of flags become separate switches: flags 3 sets both, 2 only the
    // second.
    CTextInfo style(number, size, charSp, lineSp, rotation, real2, widthFactor, v, h, flag, (flags & 1) != 0,
                    (flags & 2) != 0, font->second);
    // The insert comes last in the condition, so a face is recorded only when it is really
    // replaced, and each missing face is reported once however many styles ask for it.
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

const CFontHeader* CCam350Reader::FindFont(const std::string& name) const
{
    // Uses find, as indexing would add an empty font for an unknown name.
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : &it->second;
}

const CTextInfo* CCam350Reader::FindTextStyle(int number) const
{
    auto it = m_textStyles.find(number);
    return it == m_textStyles.end() ? nullptr : &it->second;
}

}  // namespace cam350
