/*
 * Maps each HistoryReason to the one text shown in the history list and carried in version file
 * names, and back, through a single ten-entry table so both directions agree; it also groups
 * reasons for thinning.
 */
#include "chapters/historyreason.h"

#include <array>

namespace {

struct ReasonText
{
    HistoryReason reason;
    const char16_t *text;
};

// One table: the list shows these texts and the version files' names carry them.
constexpr std::array<ReasonText, 10> ReasonTexts = {{
    {HistoryReason::Opened, u"打开时"},
    {HistoryReason::Switched, u"切换前"},
    {HistoryReason::Closed, u"关闭前"},
    {HistoryReason::LargeRemoval, u"大段删除前"},
    {HistoryReason::Timed, u"定时"},
    {HistoryReason::EditorGivenUp, u"编辑器中的版本"},
    {HistoryReason::DiskGivenUp, u"磁盘上的版本"},
    {HistoryReason::Restored, u"恢复前"},
    {HistoryReason::SyncConflict, u"同步冲突副本"},
    {HistoryReason::ReplacedAll, u"全部替换前"},
}};

} // namespace

QString historyReasonText(HistoryReason reason)
{
    for (const ReasonText &entry : ReasonTexts)
        if (entry.reason == reason)
            return QString::fromUtf16(entry.text);
    // A reason missing from the table gives an empty string.
    return QString();
}

std::optional<HistoryReason> historyReasonFromText(QStringView text)
{
    // Exact match only: any other text, even one differing in case or spacing, gives no reason.
    for (const ReasonText &entry : ReasonTexts)
        if (text == QStringView(entry.text))
            return entry.reason;
    return std::nullopt;
}

bool isGivenUpVersion(HistoryReason reason)
{
    return reason == HistoryReason::EditorGivenUp || reason == HistoryReason::DiskGivenUp;
}

bool isBeforeLargeEdit(HistoryReason reason)
{
    return reason == HistoryReason::LargeRemoval || reason == HistoryReason::ReplacedAll;
}

bool isProtectedVersion(HistoryReason reason)
{
    // Every given-up reason is protected, and sync conflict copies are protected as well.
    return isGivenUpVersion(reason) || reason == HistoryReason::SyncConflict;
}
