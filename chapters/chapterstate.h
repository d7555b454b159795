#pragma once

#include <QString>
#include <QtGlobal>

/** How many chapters a novel has. */
constexpr int ChapterCount = 4;

/** True for the chapters 1 to ChapterCount. */
constexpr bool isChapter(qint32 chapter)
{
    return chapter >= 1 && chapter <= ChapterCount;
}

/** The message of the failure of a command that needs a chapter open while none is. */
inline const QString NoChapterOpenMessage = QStringLiteral("No chapter is open");

/** The chapter's name as its button says it: "第一章" … "第四章"; empty for no chapter. */
QString chapterName(int chapter);

/** Which chapter receives the editor's text, and whether a change of the text saves it. */
struct ChapterState
{
    /** 1 to 4 once a chapter is open; 0 until start-up has opened chapter 1. */
    qint32 CurrentChapter = 0;
    /** True while every change of the editor's text saves the current chapter. */
    bool AutoSaveArmed = false;
};
