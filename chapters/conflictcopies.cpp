#include "chapters/conflictcopies.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <array>

namespace {

struct CopyPattern
{
    QRegularExpression name; // captures the chapter, the date and the time
    QString dateFormat;
    QString timeFormat; // empty: the pattern names no time
};

// The part a user or a device names may hold anything but a line break or a path separator;
// the chapter's base name and the extension are exactly the chapter file's.
const std::array<CopyPattern, 4> CopyPatterns = {{
    {QRegularExpression(
         QStringLiteral("^(0[1-4])\\.sync-conflict-(\\d{8})-(\\d{6})-[A-Z0-9]{7}\\.chr$")),
     QStringLiteral("yyyyMMdd"), QStringLiteral("HHmmss")},
    {QRegularExpression(QStringLiteral("^(0[1-4]) \\(conflicted copy (?:[^/\\n]+ )?"
                                       "(\\d{4}-\\d\\d-\\d\\d) (\\d{6})\\)\\.chr$")),
     QStringLiteral("yyyy-MM-dd"), QStringLiteral("HHmmss")},
    {QRegularExpression(QStringLiteral("^(0[1-4]) \\([^/\\n]+(?:'|\u2019)s conflicted copy "
                                       "(\\d{4}-\\d\\d-\\d\\d)\\)(?: \\(\\d{1,9}\\))?\\.chr$")),
     QStringLiteral("yyyy-MM-dd"), QString()},
    {QRegularExpression(QStringLiteral("^(0[1-4]) \\(SFConflict [^/\\n ]+ "
                                       "(\\d{4}-\\d\\d-\\d\\d)-(\\d\\d-\\d\\d-\\d\\d)\\)\\.chr$")),
     QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH-mm-ss")},
}};

} // namespace

int conflictCopyChapter(const QString &fileName)
{
    for (const CopyPattern &pattern : CopyPatterns) {
        const QRegularExpressionMatch match = pattern.name.match(fileName);
        if (!match.hasMatch())
            continue;
        // "01.sync-conflict-20261399-…" is a name that looks like a copy, not one.
        if (!QDate::fromString(match.captured(2), pattern.dateFormat).isValid())
            return 0;
        if (!pattern.timeFormat.isEmpty() &&
            !QTime::fromString(match.captured(3), pattern.timeFormat).isValid())
            return 0;
        return match.captured(1).toInt();
    }
    return 0;
}
