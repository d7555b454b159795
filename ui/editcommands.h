#pragma once

#include <QString>

class ClipboardPort;
class TbsSkinMemo;

/**
 * The command panel's Select All, Copy and Paste. Unlike the editor's own operations, Select
 * All also copies, Copy copies even an empty selection, and Paste always appends the
 * clipboard's text as a new last line. Each command gives the editor the focus back from the
 * button that took it.
 */
class EditCommands
{
public:
    EditCommands(TbsSkinMemo &memo, ClipboardPort &clipboard);

    /**
     * Selects the whole text and copies it by the editor's own copy, the one its context menu
     * uses; then focuses the editor. Never changes the text. Throws nothing.
     */
    void selectAll();

    /**
     * Puts the selected text, CR LF breaks included, on the clipboard (an empty text when
     * nothing is selected); then focuses the editor. Never changes the text. Throws Failure
     * "Cannot open clipboard", leaving the clipboard and the focus as they were.
     */
    void copy();

    /**
     * Appends the clipboard's text S as a new last line: S + CR LF when the text is empty or
     * ends with a line break, otherwise CR LF + S, so even an empty clipboard adds a break.
     * The selection is dropped and the caret ends at the end. The editor raises its change
     * event once, from inside the insertion; a failure of the handler behind it is that
     * handler's to show and the command goes on. The editor's undo cannot take the insertion
     * back: the undo history is emptied. The editor takes the focus before the insertion, so
     * a screen reader hears the focus move before the inserted text. Throws Failure "Cannot
     * open clipboard", or "No chapter is open" while the editor takes no typing, before
     * changing anything. Returns the clipboard's text it appended.
     */
    QString paste();

private:
    TbsSkinMemo &m_memo;
    ClipboardPort &m_clipboard;
};
