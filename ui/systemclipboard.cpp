#include "ui/systemclipboard.h"

#include "failure/failure.h"
#include "platform/clipboardownercheck.h"
#include "text/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
const QString CannotOpen = QStringLiteral("Cannot open clipboard");
}

SystemClipboard::SystemClipboard(ClipboardOwnerCheck *ownerCheck) : m_ownerCheck(ownerCheck) {}

QClipboard &SystemClipboard::open()
{
    // QGuiApplication::clipboard() goes on to a missing platform when only a core application
    // exists, so the application's kind is checked first.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        throw Failure(CannotOpen);
    return *clipboard;
}

QMimeData *SystemClipboard::plainTextData(const QByteArray &bytes)
{
    // A fresh holder with text alone: no rich text, HTML or Markdown forms, which would carry
    // the editor's paragraphs in other line breaks than the text.
    auto *data = new QMimeData; // NOLINT(cppcoreguidelines-owning-memory)
    data->setText(CodePage::decode(bytes));
    return data;
}

void SystemClipboard::putText(const QByteArray &bytes)
{
    QClipboard &clipboard = open();
    // Whatever forms the clipboard held before are dropped. The clipboard takes the holder
    // over and deletes it when the next one is placed.
    clipboard.setMimeData(plainTextData(bytes));
}

bool SystemClipboard::holderIsSilent()
{
    if (!m_ownerCheck || !QGuiApplication::instance())
        return false;
    return !QGuiApplication::clipboard()->ownsClipboard() &&
           m_ownerCheck->ownerIsSilent(ClipboardOwnerCheck::Selection::Clipboard);
}

bool SystemClipboard::selectionHolderIsSilent()
{
    if (!m_ownerCheck || !QGuiApplication::instance())
        return false;
    return !QGuiApplication::clipboard()->ownsSelection() &&
           m_ownerCheck->ownerIsSilent(ClipboardOwnerCheck::Selection::Primary);
}

QByteArray SystemClipboard::getText()
{
    QClipboard &clipboard = open();
    // Our own content is at hand without asking anyone, and asking ourselves would wait for
    // an answer this thread gives only after the wait.
    if (m_ownerCheck && !clipboard.ownsClipboard() &&
        m_ownerCheck->ownerIsSilent(ClipboardOwnerCheck::Selection::Clipboard))
        throw Failure(CannotOpen);
    const QMimeData *data = clipboard.mimeData();
    if (!data || !data->hasText())
        return QByteArray();
    QString text = data->text();
    // Text from other programs may carry CR LF or CR breaks; the code page would keep the CR
    // as a byte of its own and double the break. This program never places a CR character.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray bytes = CodePage::encode(text);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}
