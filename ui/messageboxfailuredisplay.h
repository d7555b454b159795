#pragma once

#include "ui/failuredisplay.h"

/** The modal error box: captioned with the application title, an OK button, the error icon. */
class MessageBoxFailureDisplay : public FailureDisplay
{
public:
    void showFailure(const QString &message) override;
};
