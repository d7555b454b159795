#include "chapters/chapterwordcount.h"

#include "chapters/chapterfiles.h"
#include "failure/failure.h"
#include "text/codepage.h"
#include "text/linebreaks.h"

#include <utility>

ChapterWordCount countChapterFile(int chapter)
{
    ChapterWordCount result;
    std::optional<ChapterFileContent> content;
    try {
        content = readChapterFile(chapter);
    } catch (const Failure &failure) {
        // Not hidden but handed on: the figures show the chapter as unreadable, with this
        // reason, where a count of 0 would tell the writer the chapter is empty.
        result.failure = failure.message();
        return result;
    }
    if (!content) {
        result.count = WordCount();
        return result;
    }
    // As the editor would hold it: a lone CR or LF that another program left is a line break
    // there, not a byte it cannot show.
    result.count = countWords(CodePage::decode(LineBreaks::normalize(content->bytes)));
    return result;
}
