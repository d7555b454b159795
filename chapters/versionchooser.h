#pragma once

#include <QString>

/**
 * Asks the writer which version of a chapter to keep when another program wrote its file:
 * the one on disk or the one in the editor. The other is kept as a file of its own.
 */
class VersionChooser
{
public:
    enum class Choice {
        KeepDisk,   // the file's text goes into the editor
        KeepEditor, // the editor's text is saved over the file
    };

    struct Question
    {
        int chapter = 0;
        QString chapterPath;    // the chapter file, as messages name it
        QString editorCopyPath; // where the editor's text is kept when the disk's is chosen
        QString diskCopyPath;   // where the file's text is kept when the editor's is chosen
    };

    virtual ~VersionChooser() = default;

    /** Returns once the writer has answered. */
    virtual Choice chooseVersion(const Question &question) = 0;
};
