/*
 * Looks buttons up in CaptionButtons by linear search. An unlisted button gets the last index, so
 * at() stays in range.
 */
#include "frame/captionbuttons.h"

std::size_t captionButtonIndex(FrameButton button)
{
    std::size_t index = 0;
    while (index + 1 < CaptionButtons.size() && CaptionButtons.at(index).button != button)
        ++index;
    return index;
}

const CaptionButtonInfo &captionButton(FrameButton button)
{
    return CaptionButtons.at(captionButtonIndex(button));
}
