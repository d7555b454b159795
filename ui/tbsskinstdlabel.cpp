/*
 * Builds the skinned one-line label; applySkin recolours its text from a fresh plain palette each
 * time, then lets the base class apply the rest of the look.
 */
#include "ui/tbsskinstdlabel.h"

#include "skin/plainpalette.h"
#include "skin/skinfont.h"
#include "skin/skinnames.h"

#include <QApplication>

TbsSkinStdLabel::TbsSkinStdLabel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent),
      SkinnedControlOf(*this, SkinNames::StdLabel,
                       fontWithWindowsHeight(QStringLiteral("MS Sans Serif"), -11))
{
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(false);
    // The base's constructor ran before this control's own looks existed: apply them now.
    TbsSkinStdLabel::applySkin();
}

void TbsSkinStdLabel::applySkin()
{
    QPalette colours = plainPalette();
    // Skin colours count only while the skin font is used; otherwise a valid default font colour,
    // else the plain palette's, is kept.
    const LabelLook *label = UseSkinFont() ? look() : nullptr;
    if (label && label->text) {
        colours.setColor(QPalette::WindowText, *label->text);
        colours.setColor(QPalette::Disabled, QPalette::WindowText, *label->textDisabled);
    } else if (DefaultFontColor().isValid()) {
        colours.setColor(QPalette::WindowText, DefaultFontColor());
    }
    setPalette(colours);
    SkinnedControl::applySkin();
}
