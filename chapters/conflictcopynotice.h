#pragma once

#include <QString>

/** Tells the writer that a sync tool left a conflict copy of a chapter in the chapter folder. */
class ConflictCopyNotice
{
public:
    virtual ~ConflictCopyNotice() = default;

    /** Returns once the writer has read it; path is the copy's full path. */
    virtual void tellConflictCopy(int chapter, const QString &path) = 0;
};
