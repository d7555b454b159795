#include "ui/messageboxfailuredisplay.h"

#include "platform/applicationtitle.h"

#include <QMessageBox>

void MessageBoxFailureDisplay::showFailure(const QString &message)
{
    // No parent: the box must also appear while start-up runs, before the window is shown.
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, failureDisplayText(message),
                    QMessageBox::Ok);
    box.exec();
}
