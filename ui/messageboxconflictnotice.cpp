/*
 * Tells the writer, in a modal information box, that a sync tool left another copy of a chapter in
 * its folder. noticeText builds the text, createBox wraps it in a box with the stored title over
 * the stored parent, and tellConflictCopy shows that box and waits for OK.
 */
#include "ui/messageboxconflictnotice.h"

#include "chapters/chapterstate.h"

#include <QDir>
#include <QMessageBox>

#include <utility>

MessageBoxConflictNotice::MessageBoxConflictNotice(QString title, QWidget *parent)
    : m_title(std::move(title)), m_parent(parent)
{
}

QString MessageBoxConflictNotice::noticeText(int chapter, const QString &path)
{
    const QString name = chapterName(chapter);
    // Each %1 takes the chapter name, and the path is shown with the platform's separators, so on
    // Windows "novel/x.txt" reads "novel\x.txt".
    return QStringLiteral("同步工具在章节文件夹中留下了%1的另一个版本：“%2”。\n\n"
                          "它已完整地存入%1的历史版本（右键单击正文，选择“历史版本…”即可查看、"
                          "搜索和恢复）。程序不会改动或删除这个文件。")
        .arg(name, QDir::toNativeSeparators(path));
}

std::unique_ptr<QMessageBox> MessageBoxConflictNotice::createBox(int chapter,
                                                                 const QString &path) const
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, m_title,
                                             noticeText(chapter, path), QMessageBox::Ok, m_parent);
    // The sync tool names the copy after a user or a device: anything, markup included.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void MessageBoxConflictNotice::tellConflictCopy(int chapter, const QString &path)
{
    createBox(chapter, path)->exec();
}
