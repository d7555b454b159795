#pragma once

/**
 * Sizes of the window frame in pixels. The caption bar runs from the window's top edge to
 * the client area and includes the top border; the left, right and bottom borders surround
 * the client area. Caption buttons are centred vertically in the bar below the top border.
 */
struct FrameMetrics
{
    int borderWidth = 4;
    int captionHeight = 26;
    int buttonWidth = 21;
    int buttonHeight = 18;
    int buttonSpacing = 2;
    /** Room between a border and the nearest caption button. */
    int buttonMargin = 3;
    /** Room between the caption text and the buttons on either side. */
    int captionTextMargin = 6;
    /** How far along an edge, from the window's corner, the corner's resize zone reaches. */
    int cornerGrip = 12;
};
