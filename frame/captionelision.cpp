/*
 * Shortens a caption from its end until it and "..." fit a pixel width, measured by a given
 * function or, through the second overload, by a font's metrics.
 */
#include "frame/captionelision.h"

#include <QFontMetrics>

QString elideCaption(const QString &caption, int width, const TextWidth &measure)
{
    if (measure(caption) <= width)
        return caption;
    QString ellipsis = QStringLiteral("...");
    QString kept = caption;
    while (!kept.isEmpty()) {
        int cut = 1;
        // A trailing surrogate pair is cut whole, so no lone high surrogate is measured or
        // returned.
        if (kept.size() >= 2 && kept.back().isLowSurrogate() &&
            kept.at(kept.size() - 2).isHighSurrogate())
            cut = 2;
        kept.chop(cut);
        if (measure(kept + ellipsis) <= width)
            return kept + ellipsis;
    }
    return ellipsis;
}

QString elideCaption(const QString &caption, int width, const QFontMetrics &metrics)
{
    return elideCaption(caption, width, [&metrics](const QString &text) {
        return metrics.horizontalAdvance(text);
    });
}
