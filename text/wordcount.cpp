#include "text/wordcount.h"

#include <QChar>

WordCount &WordCount::operator+=(const WordCount &other)
{
    words += other.words;
    chinese += other.chinese;
    nonSpace += other.nonSpace;
    paragraphs += other.paragraphs;
    return *this;
}

namespace {

enum class Kind : quint8 {
    Break,    // ends a paragraph
    Space,    // separates, counts nothing
    Chinese,  // one in words and in chinese
    Mark,     // one in words: a square of East Asian text that is no Chinese character
    Joiner,   // a mark, but inside a run of other characters part of the run: ’ ‐ ‑
    Attached, // belongs to the character before it
    Other,    // a run of these is one word
};

constexpr bool within(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

// Everything set one per square beside Chinese characters, that the writer reads as a
// character of its own.
bool isEastAsianMark(char32_t c)
{
    if (c < 0x2010)
        return c == 0x00B7 || within(c, 0x1100, 0x115F);
    if (c < 0x3001)
        return within(c, 0x2010, 0x2027) || within(c, 0x2030, 0x205E) ||
               within(c, 0x2E3A, 0x2E3B) || within(c, 0x2E80, 0x2FFF);
    if (c < 0xE000)
        return within(c, 0x3001, 0x33FF) || within(c, 0xA960, 0xA97F) || within(c, 0xAC00, 0xD7A3);
    // Private use: in a code page 936 text, the characters a writer made for rare Chinese ones.
    return within(c, 0xE000, 0xF8FF) || within(c, 0xFE10, 0xFE1F) || within(c, 0xFE30, 0xFE6F) ||
           within(c, 0xFF01, 0xFFEF) || within(c, 0x1AFF0, 0x1B16F) || c >= 0xF0000;
}

Kind kindOf(char32_t c)
{
    if (c < 0x80) {
        if (c == '\n' || c == '\r')
            return Kind::Break;
        if (c == ' ' || within(c, '\t', '\f'))
            return Kind::Space;
        return Kind::Other;
    }
    // The bulk of a Chinese text, before any table lookup.
    if (within(c, 0x4E00, 0x9FFF))
        return Kind::Chinese;
    // The editor's own paragraph and line separators and the frame markers are written to the
    // file as CR LF: they end a paragraph as that line break would.
    if (c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1)
        return Kind::Break;
    // A lone surrogate: a byte no character stands for, seen by the writer as one sign.
    if (within(c, 0xD800, 0xDFFF))
        return Kind::Other;
    if (QChar::isSpace(c))
        return Kind::Space;
    if (within(c, 0x3400, 0x4DBF) || within(c, 0xF900, 0xFAFF) || c == 0x3007 ||
        within(c, 0x20000, 0x3FFFF))
        return Kind::Chinese;
    // Vowels and final consonants of decomposed Hangul belong to the syllable's first letter.
    if (within(c, 0x1160, 0x11FF) || within(c, 0xD7B0, 0xD7FF))
        return Kind::Attached;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return Kind::Attached;
    default:
        break;
    }
    if (c == 0x2019 || c == 0x2010 || c == 0x2011)
        return Kind::Joiner;
    return isEastAsianMark(c) ? Kind::Mark : Kind::Other;
}

// The code point at p, a surrogate pair taken whole; p moves past it.
char32_t nextCodePoint(const char16_t *&p, const char16_t *end)
{
    const char16_t unit = *p++;
    if (QChar::isHighSurrogate(unit) && p < end && QChar::isLowSurrogate(*p))
        return QChar::surrogateToUcs4(unit, *p++);
    return unit;
}

} // namespace

WordCount countWords(QStringView text)
{
    WordCount count;
    bool inRun = false;         // the last character continued or started a run of others
    bool afterText = false;     // the last character was not whitespace
    bool paragraphText = false; // the paragraph holds something other than whitespace
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        Kind kind = kindOf(nextCodePoint(p, end));
        if (kind == Kind::Joiner) {
            // "don’t" is one word, ‘他’ three.
            const char16_t *next = p;
            kind = inRun && next < end && kindOf(nextCodePoint(next, end)) == Kind::Other
                       ? Kind::Attached
                       : Kind::Mark;
        } else if (kind == Kind::Attached && !afterText) {
            kind = Kind::Other;
        }
        switch (kind) {
        case Kind::Break:
            count.paragraphs += paragraphText ? 1 : 0;
            paragraphText = false;
            inRun = false;
            afterText = false;
            continue;
        case Kind::Space:
            inRun = false;
            afterText = false;
            continue;
        case Kind::Chinese:
            ++count.chinese;
            ++count.words;
            inRun = false;
            break;
        case Kind::Mark:
        case Kind::Joiner:
            ++count.words;
            inRun = false;
            break;
        case Kind::Attached:
            break;
        case Kind::Other:
            count.words += inRun ? 0 : 1;
            inRun = true;
            break;
        }
        ++count.nonSpace;
        afterText = true;
        paragraphText = true;
    }
    count.paragraphs += paragraphText ? 1 : 0;
    return count;
}
