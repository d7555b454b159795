#include "ui/messageboxfailuredisplay.h"

#include <QMessageBox>

#include <utility>

MessageBoxFailureDisplay::MessageBoxFailureDisplay(QString title) : m_title(std::move(title)) {}

std::unique_ptr<QMessageBox> MessageBoxFailureDisplay::createBox(const QString &message) const
{
    // No parent: the box must also appear while start-up runs, before the window is shown.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, m_title,
                                             failureDisplayText(message), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void MessageBoxFailureDisplay::showFailure(const QString &message)
{
    createBox(message)->exec();
}
