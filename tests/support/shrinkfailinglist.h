#pragma once

#include <QElapsedTimer>

#include <functional>
#include <vector>

/**
 * Shrinks a list of steps that makes a check fail, by delta debugging: tries the list without
 * one chunk of steps at a time and keeps every shorter list that still fails; when no chunk of
 * a size can go, tries chunks half as long, down to single steps. The result fails, and no
 * single step can be left out of it without the failure going away, unless the time ran out
 * first: then it is the shortest failing list found so far.
 */
template <typename Step>
std::vector<Step> shrinkFailingList(std::vector<Step> steps,
                                    const std::function<bool(const std::vector<Step> &)> &fails,
                                    qint64 timeLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    size_t chunk = qMax<size_t>(steps.size() / 2, 1);
    while (!steps.empty() && !clock.hasExpired(timeLimitMs)) {
        bool removedAny = false;
        for (size_t start = 0; start < steps.size() && !clock.hasExpired(timeLimitMs);) {
            std::vector<Step> rest(steps.begin(), steps.begin() + qsizetype(start));
            rest.insert(rest.end(), steps.begin() + qsizetype(qMin(start + chunk, steps.size())),
                        steps.end());
            if (fails(rest)) {
                // The next chunk has moved into the place of the one just removed.
                steps = std::move(rest);
                removedAny = true;
            } else {
                start += chunk;
            }
        }
        if (!removedAny) {
            if (chunk == 1)
                break;
            chunk /= 2;
        }
    }
    return steps;
}
