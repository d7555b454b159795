/*
 * Maps chapter numbers 1 to ChapterCount to their fixed names, and any other number to an empty
 * string.
 */
#include "chapters/chapterstate.h"

#include <array>

QString chapterName(int chapter)
{
    static const std::array<const char16_t *, ChapterCount> names = {u"第一章", u"第二章",
                                                                     u"第三章", u"第四章"};
    // isChapter keeps the index in range: chapter 1 reads names[0], chapter 4 reads names[3].
    return isChapter(chapter) ? QString::fromUtf16(names.at(std::size_t(chapter - 1))) : QString();
}
