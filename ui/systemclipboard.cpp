#include "ui/systemclipboard.h"

#include "chapters/codepage.h"
#include "platform/failure.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QClipboard &SystemClipboard::open()
{
    // QGuiApplication::clipboard() goes on to a missing platform when only a core application
    // exists, so the application's kind is checked first.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        throw Failure(QStringLiteral("Cannot open clipboard"));
    return *clipboard;
}

void SystemClipboard::putText(const QByteArray &bytes)
{
    QClipboard &clipboard = open();
    // A fresh holder with text alone: whatever forms the clipboard held before are dropped.
    // The clipboard takes the holder over and deletes it when the next one is placed.
    auto *data = new QMimeData; // NOLINT(cppcoreguidelines-owning-memory)
    data->setText(CodePage::decode(bytes));
    clipboard.setMimeData(data);
}

QByteArray SystemClipboard::getText()
{
    const QMimeData *data = open().mimeData();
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
