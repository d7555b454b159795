#pragma once

/**
 * Sizes of the window frame in pixels. A border runs round the whole window; inside it the
 * caption bar lies on top of the client area. The caption buttons sit in the bar: the
 * system-menu button at its left end, minimize, maximize/restore and close at its right end.
 * The caption text goes between them, inside its margins.
 */
struct FrameMetrics
{
    int borderLeft = 4;
    int borderTop = 4;
    int borderRight = 4;
    int borderBottom = 4;
    /** The caption bar's height, below the top border. */
    int captionHeight = 22;

    int buttonWidth = 21;
    int buttonHeight = 18;
    /** Room between neighbouring buttons. */
    int buttonSpacing = 2;
    /** From the bar's top to the buttons' top. */
    int buttonTop = 2;
    /** From the bar's right end to the close button. */
    int buttonsRight = 3;
    /** From the bar's left end to the system-menu button. */
    int systemButtonLeft = 3;

    /** The caption text's area: from the bar's left end, its top and its bottom, and ... */
    int textLeft = 30;
    int textTop = 0;
    int textBottom = 0;
    /** ... from the leftmost button on the right. */
    int textRight = 6;

    /** How far along an edge, from the window's corner, the corner's resize zone reaches. */
    int cornerGrip = 12;
};
