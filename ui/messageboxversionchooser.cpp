/*
 * Asks, in a modal warning box, which of two differing versions of a chapter to keep, and names
 * the file the other version is saved to. questionText fills in the chapter name, its path, both
 * button captions and both copy paths. chooseVersion shows the box until one of its two buttons is
 * clicked and maps that button to a Choice.
 */
#include "ui/messageboxversionchooser.h"

#include "chapters/chapterstate.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <utility>

const QString MessageBoxVersionChooser::KeepDiskCaption = QStringLiteral("保留磁盘上的版本");
const QString MessageBoxVersionChooser::KeepEditorCaption = QStringLiteral("保留编辑器中的版本");

MessageBoxVersionChooser::MessageBoxVersionChooser(QString title, QWidget *parent)
    : m_title(std::move(title)), m_parent(parent)
{
}

QString MessageBoxVersionChooser::questionText(const Question &question)
{
    const QString chapter = chapterName(question.chapter);
    // Every %1 is the chapter name; %3 to %6 pair each button caption with the copy path that
    // choice writes.
    return QStringLiteral("%1的文件“%2”已被其他程序修改，与编辑器中的%1不同。\n\n"
                          "要保留哪一个版本？另一个版本不会丢失，会完整地另存为一个文件：\n"
                          "· %3：编辑器中的正文另存为“%4”；\n"
                          "· %5：磁盘上的版本另存为“%6”。\n\n"
                          "回答之前，%1不会被保存。")
        .arg(chapter, question.chapterPath, KeepDiskCaption, question.editorCopyPath,
             KeepEditorCaption, question.diskCopyPath);
}

VersionChooser::Choice MessageBoxVersionChooser::chooseVersion(const Question &question)
{
    QMessageBox box(QMessageBox::Warning, m_title, questionText(question), QMessageBox::NoButton,
                    m_parent);
    // File names may hold anything, markup included.
    box.setTextFormat(Qt::PlainText);
    QPushButton *keepDisk = box.addButton(KeepDiskCaption, QMessageBox::AcceptRole);
    QPushButton *keepEditor = box.addButton(KeepEditorCaption, QMessageBox::AcceptRole);
    // What the writer sees stays unless they choose otherwise; Escape and the close button
    // answer nothing, so the box stays until a version is chosen.
    box.setDefaultButton(keepEditor);
    box.setEscapeButton(static_cast<QAbstractButton *>(nullptr));
    // exec also returns when the box is closed without a button, leaving clickedButton neither of
    // the two, so the loop shows the box again.
    do
        box.exec();
    while (box.clickedButton() != keepDisk && box.clickedButton() != keepEditor);
    return box.clickedButton() == keepDisk ? Choice::KeepDisk : Choice::KeepEditor;
}
