#pragma once

#include "chapters/versionchooser.h"

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

/**
 * The box that asks which version of a chapter to keep, captioned with the application title,
 * with one button for each version and no way to close it unanswered.
 */
class MessageBoxVersionChooser : public VersionChooser
{
public:
    /** Boxes captioned with the title, over parent. */
    MessageBoxVersionChooser(QString title, QWidget *parent);

    Choice chooseVersion(const Question &question) override;

    /** The box's text for the question. */
    static QString questionText(const Question &question);

    /** The caption of the button that keeps the disk's or the editor's version. */
    static const QString KeepDiskCaption;
    static const QString KeepEditorCaption;

private:
    QString m_title;
    QWidget *m_parent;
};
