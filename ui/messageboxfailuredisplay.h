#pragma once

#include "failure/failuredisplay.h"

#include <QString>

#include <memory>

class QMessageBox;

/** The modal error box: captioned with the application title, an OK button, the error icon. */
class MessageBoxFailureDisplay : public FailureDisplay
{
public:
    /** Boxes captioned with the title. */
    explicit MessageBoxFailureDisplay(QString title);

    void showFailure(const QString &message) override;

    /**
     * The box showFailure() shows for the message, not yet shown. Its text is plain text: a
     * message carries file names, which may hold anything, markup included.
     */
    std::unique_ptr<QMessageBox> createBox(const QString &message) const;

private:
    QString m_title;
};
