#pragma once

#include <QtGlobal>

/** Which chapter receives the editor's text, and whether a change of the text saves it. */
struct ChapterState
{
    /** 1 to 4 once a chapter is open; 0 until start-up has opened chapter 1. */
    qint32 CurrentChapter = 0;
    /** True while every change of the editor's text saves the current chapter. */
    bool AutoSaveArmed = false;
};
