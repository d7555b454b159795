#pragma once

#include "ui/fixedlook.h"

#include "text/wordcount.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class Announcer;
class HandlerGuard;
class QLabel;
class QPushButton;
class QTableWidget;
class QThread;

/**
 * The box that shows the 字数统计 of the open chapter, of the editor's selection and of the
 * whole novel, in a read-only table: the figures in columns, the row "<chapter>（本章）", the
 * row "选中部分" while there is a selection, and the row "全书".
 *
 * The files are read and the texts counted on a worker thread: until the figures arrive the
 * cells say so. A chapter whose file cannot be read is never counted as empty: the whole
 * novel's figures then say "无法统计", and a line below the table says which chapter and why.
 *
 * It is made once and kept: not modal, "关闭" and Escape only hide it. Its colours, font and
 * style are the program's own and never the desktop theme's.
 */
class WordCountBox : public QDialog
{
    Q_OBJECT

public:
    WordCountBox(HandlerGuard &guard, QWidget *parent);
    /** Waits for a count still running. */
    ~WordCountBox() override;

    /**
     * Shows the box with fresh figures for chapter (1 to ChapterCount; chapterBytes are the
     * editor's bytes, as the chapter file holds them), the editor's selection (empty: no
     * selection row), and the whole novel: this chapter from chapterBytes, the other chapters
     * read from their files. Asked while a count runs, the count is done again with the newest
     * input once that one ends, and its figures are dropped. Throws nothing.
     */
    void count(int chapter, const QByteArray &chapterBytes, const QString &selectedText);

    static const QString Title;
    static const QString CloseCaption;
    /** A cell whose figure is still being counted. */
    static const QString CountingText;
    /** A cell of the whole novel when a chapter could not be read. */
    static const QString UncountableText;
    static const QString SelectionRow;
    static const QString NovelRow;
    /** The open chapter's row: "<chapter name>（本章）". */
    static QString chapterRow(int chapter);
    /** What the line below the table says of a chapter: "<chapter name>无法读取：<reason>". */
    static QString unreadableLine(int chapter, const QString &failureMessage);

private:
    // 字数, 中文字符, 字符数（不计空格）, 段落数.
    static constexpr int ColumnCount = 4;

    // What the figures are counted from.
    struct Input
    {
        int chapter = 0;
        QByteArray chapterBytes;
        QString selectedText;
    };
    // What a count finds.
    struct Figures
    {
        WordCount chapter;
        std::optional<WordCount> selection;
        std::optional<WordCount> novel; // none when a chapter could not be read
        QStringList unreadable;         // a line for each chapter that could not be read
    };

    // Reads and counts; runs on the worker thread, so it touches nothing of the box.
    static Figures countFigures(const Input &input);
    void buildControls();
    void showRows(const Input &input);
    void startCount();
    void finishCount(const std::shared_ptr<const Figures> &figures);
    void showFigures(const Figures &figures);
    void setRow(int row, const std::optional<WordCount> &count);
    void setCells(int row, const std::array<QString, ColumnCount> &texts);

    HandlerGuard &m_guard;
    // What the next count starts from: the newest input not yet being counted.
    std::optional<Input> m_pending;
    std::unique_ptr<QThread> m_worker;

    QTableWidget *m_table = nullptr;
    QLabel *m_unreadable = nullptr;
    QPushButton *m_closeButton = nullptr;
    Announcer *m_announcer = nullptr;
    // Last, so that it goes first: it frees the controls before their style.
    FixedLook m_look{*this};
};
