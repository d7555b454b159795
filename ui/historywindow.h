#pragma once

#include "ui/fixedlook.h"

#include "chapters/chapterhistory.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Announcer;
class HandlerGuard;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

/**
 * The window that shows a chapter's history: its versions newest first, the chosen one's text
 * read-only, a search through the versions' texts, and the restore of a version.
 *
 * The list comes from the history's file names alone; a version's file is read only when its
 * row is chosen or a search looks into it. A version that cannot be read (cut short, changed,
 * larger than the size limit) shows why in place of its text and cannot be restored.
 *
 * Return on the list (or the button "恢复此版本") hands the version's exact bytes to the
 * restore function, through the handler guard; the window closes, accepted, only when the
 * restore did not fail. Escape and "关闭" close it and change nothing.
 *
 * Its colours, font and style are the program's own and never the desktop theme's.
 */
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    using RestoreFunction = std::function<void(const QByteArray &bytes)>;

    /**
     * The window over parent, modal to it, listing history.versions(chapter); the history is
     * not kept beyond the constructor. A version larger than sizeLimit bytes is listed, but its
     * file is neither read nor searched. Throws nothing: a history that cannot be read lists
     * nothing, and the newest version, shown at once, shows why it cannot be read instead.
     */
    HistoryWindow(const ChapterHistory &history, int chapter, const QString &chapterName,
                  qint64 sizeLimit, HandlerGuard &guard, RestoreFunction restore,
                  QWidget *parent = nullptr);
    ~HistoryWindow() override;

    /** The caption: "<chapter name>的历史版本". */
    static QString title(const QString &chapterName);
    /** A version's row: "<local time yyyy-MM-dd HH:mm:ss>  <reason>  <N> 字". */
    static QString rowText(const HistoryVersion &version);

    static const QString RestoreCaption;
    static const QString CloseCaption;
    static const QString SearchPlaceholder;
    /** What the text pane says for a chapter without versions. */
    static const QString NoVersionsText;
    /** What precedes the failure's text in place of a version that cannot be read. */
    static const QString UnreadableLead;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(const QString &chapterName);
    void listVersions(const QList<int> &indexes);
    void showVersion(int row);
    void search();
    void restoreShown();
    void focusSearch();

    HandlerGuard &m_guard;
    RestoreFunction m_restore;
    qint64 m_sizeLimit;
    QList<HistoryVersion> m_versions;
    // The phrase the list was last filtered by; the shown version has it selected.
    QString m_phrase;
    // The shown version's bytes; none while no version is shown or it cannot be read.
    std::optional<QByteArray> m_shownBytes;

    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTimer *m_searchTimer = nullptr;
    Announcer *m_announcer = nullptr;
    // Last, so that it goes first: it frees the controls before their style.
    FixedLook m_look{*this};
};
