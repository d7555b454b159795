#include "ui/messageboxfailuredisplay.h"

#include "platform/applicationtitle.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> MessageBoxFailureDisplay::createBox(const QString &message)
{
    // No parent: the box must also appear while start-up runs, before the window is shown.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle,
                                             failureDisplayText(message), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void MessageBoxFailureDisplay::showFailure(const QString &message)
{
    createBox(message)->exec();
}
