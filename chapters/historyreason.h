#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/** Why a version of a chapter was kept in its history. */
enum class HistoryReason {
    Opened,        // the first time the chapter was opened in a run, before any change
    Switched,      // the writer left the chapter for another one
    Closed,        // the window closed
    LargeRemoval,  // just before an edit that removed much of the text
    Timed,         // the chapter had been changing for a while
    EditorGivenUp, // the editor's text, given up for another program's version
    DiskGivenUp,   // another program's version, given up for the editor's text
    Restored,      // the text a restored version replaced
    SyncConflict,  // a conflict copy of the chapter that a sync tool left in the chapter folder
    ReplacedAll,   // just before every match of a phrase was replaced
};

/**
 * The reason's text, as the history's list shows it and as a version's file name carries it:
 * "打开时", "切换前", "关闭前", "大段删除前", "定时", "编辑器中的版本", "磁盘上的版本", "恢复前",
 * "同步冲突副本", "全部替换前".
 */
QString historyReasonText(HistoryReason reason);

/** The reason a text names, as file names carry it; nothing for any other text. */
std::optional<HistoryReason> historyReasonFromText(QStringView text);

/** True for versions the writer gave up in the question about another program's version. */
bool isGivenUpVersion(HistoryReason reason);

/**
 * True for the text kept just before one edit changed much of it (a large removal, a replace
 * of every match): kept from thinning for a while, as the writer may regret the edit later.
 */
bool isBeforeLargeEdit(HistoryReason reason);

/**
 * True for versions that are never thinned away, whatever their age: the given-up ones, and
 * the sync tools' conflict copies, which may be their only trace once the tool removes them.
 */
bool isProtectedVersion(HistoryReason reason);
