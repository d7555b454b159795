#pragma once

#include "chapters/textcapacity.h"

#include <QByteArray>

/**
 * What the chapter operations need of the editor: its whole text as the chapter file's
 * bytes (code page text, CR LF breaks), whole replacement and emptying. Each change of the
 * text raises the editor's change event once, synchronously, before the call returns.
 */
class ChapterEditor
{
public:
    virtual ~ChapterEditor() = default;

    /** The whole text, byte for byte as a chapter file holds it. */
    virtual QByteArray text() const = 0;

    /** How much text the editor can hold. */
    virtual TextCapacity capacity() const = 0;

    /**
     * Replaces the whole text (caret to the start, scrolled to the top, undo history emptied).
     * Throws Failure "Text exceeds memo capacity" when capacity() does not hold the text.
     */
    virtual void replaceText(const QByteArray &bytes) = 0;

    /** Empties the editor. */
    virtual void clear() = 0;

    /**
     * Replaces the whole text as one edit of the writer's: one change event, one step to undo.
     * Throws Failure "Text exceeds memo capacity" when capacity() does not hold the text.
     */
    virtual void replaceTextAsEdit(const QByteArray &bytes) = 0;

    /**
     * How many characters the edits since the last call removed (a line break counts one;
     * loading or emptying the editor counts nothing), then starts counting anew.
     */
    virtual qsizetype takeRemovedCharacters() = 0;

    /** The whole text as it was before its last change; costs at most one copy of it. */
    virtual QByteArray textBeforeLastChange() const = 0;
};
