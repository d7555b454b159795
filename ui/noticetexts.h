#pragma once

#include <QString>
#include <QStringList>

// The About panel's notice. The window is built with the four lines; start-up replaces them
// with the same characters joined into one line, which the memo's word wrap breaks to its width.
inline const QStringList NoticeStoredLines = {
    QStringLiteral("本工具帮你分四章写小说。"),
    QStringLiteral("每次修改都立即自动保存，"),
    QStringLiteral("章节存放在novel"),
    QStringLiteral("文件夹中，无需手动保存。"),
};
inline const QString NoticeOneLine = NoticeStoredLines.join(QString());
