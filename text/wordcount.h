#pragma once

#include <QStringView>
#include <QtGlobal>

/** A text's figures, as Chinese word processors count them. */
struct WordCount
{
    qsizetype words = 0;      // 字数
    qsizetype chinese = 0;    // 中文字符
    qsizetype nonSpace = 0;   // 字符数（不计空格）: code points that are not whitespace
    qsizetype paragraphs = 0; // 段落数: paragraphs holding at least one non-whitespace character

    WordCount &operator+=(const WordCount &other);
    friend bool operator==(const WordCount &left, const WordCount &right)
    {
        return left.words == right.words && left.chinese == right.chinese &&
               left.nonSpace == right.nonSpace && left.paragraphs == right.paragraphs;
    }
    friend bool operator!=(const WordCount &left, const WordCount &right)
    {
        return !(left == right);
    }
};

/**
 * Counts a text in one pass, as a Chinese writer expects its 字数:
 * - a Chinese character counts one in words and in chinese: the CJK unified ideographs
 *   (U+4E00–U+9FFF, extension A, and everything in the ideographic planes U+20000–U+3FFFF),
 *   the compatibility ideographs (U+F900–U+FAFF) and 〇;
 * - an East Asian mark counts one in words alone: the CJK symbols and punctuation
 *   (U+3001–U+303F: 、。〈〉《》「」『』【】〔〕～ …), the fullwidth and halfwidth forms (U+FF01–
 *   U+FFEF: ，！？：；（）and fullwidth letters and digits), the vertical, small and compatibility
 *   forms (U+FE10–U+FE1F, U+FE30–U+FE6F), the general punctuation's dashes, quotes, bullets and
 *   ellipsis (U+2010–U+2027, U+2030–U+205E: — ‘ ’ “ ” …, each character of …… and —— apart),
 *   the two- and three-em dashes ⸺ ⸻, the middle dot ·, radicals, strokes and ideographic
 *   description characters, enclosed and compatibility CJK (㈠ ㎡); kana, bopomofo and Hangul
 *   count one each as well, as they are set one per square like the characters around them;
 *   and so does a private-use character, which in a code page 936 text is a user-defined
 *   character, most often a rare Chinese one;
 * - whitespace counts nothing (spaces of every kind: the ideographic space U+3000 that opens a
 *   paragraph, tabs, the no-break space, line breaks);
 * - every run of other characters without whitespace (Latin letters, digits, ASCII
 *   punctuation, other scripts, emoji) counts one: "3.14", "don't", "Wi-Fi". A typographic
 *   apostrophe ’ or a hyphen ‐ ‑ between two such characters belongs to the run ("don’t"),
 *   anywhere else it is a mark of its own;
 * - a combining mark or a format character (a variation selector, a zero-width joiner) belongs
 *   to the character before it: it counts in nonSpace alone; with nothing before it, it counts
 *   as other characters do;
 * - a character beyond the BMP is one code point; a lone surrogate (the code page's escape of a
 *   byte no character stands for) is one as well, counted as other characters are.
 * A paragraph ends at \n, \r\n, \r, U+2028, U+2029 (how a selection's text breaks its lines)
 * and the document's frame markers U+FDD0 and U+FDD1; only paragraphs with something other
 * than whitespace count. Allocates nothing. Throws nothing.
 */
WordCount countWords(QStringView text);
