#pragma once

#include "chapters/conflictcopynotice.h"

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

/**
 * The box that tells the writer of a sync tool's conflict copy of a chapter: captioned with
 * the application title, with the information icon and one OK button.
 */
class MessageBoxConflictNotice : public ConflictCopyNotice
{
public:
    /** Boxes captioned with the title, over parent. */
    MessageBoxConflictNotice(QString title, QWidget *parent);

    void tellConflictCopy(int chapter, const QString &path) override;

    /** The box, not yet shown. */
    std::unique_ptr<QMessageBox> createBox(int chapter, const QString &path) const;

    /** The box's text for the copy at path of the chapter. */
    static QString noticeText(int chapter, const QString &path);

private:
    QString m_title;
    QWidget *m_parent;
};
