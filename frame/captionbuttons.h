#pragma once

#include "frame/framelayout.h"
#include "frame/plaincaptionbutton.h"
#include "frame/systemmenuitem.h"
#include "skin/skinnames.h"

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

/** What a caption button is while the window is in one state: normal, or maximized. */
struct CaptionButtonFace
{
    /** The system menu's command a click runs; none for the button that opens the menu. */
    std::optional<SystemCommand> command;
    /** The skin's picture of the button (its pieces are named by captionButtonPiece()). */
    SkinNames::CaptionButton picture;
    /** What a plain button shows when the skin has no picture. */
    PlainCaptionGlyph glyph;
};

/** Everything the frame's parts know about one caption button. */
struct CaptionButtonInfo
{
    FrameButton button;
    /** What the pointer is over on the button. */
    FrameZone zone;
    /**
     * What assistive technology calls a button that runs no command; a button that runs one
     * is called by that command's text in the system menu, so the two always agree.
     */
    QStringView name;
    CaptionButtonFace normal;
    /** While the window is maximized (the maximize button restores then). */
    CaptionButtonFace maximized;

    const CaptionButtonFace &face(bool windowMaximized) const
    {
        return windowMaximized ? maximized : normal;
    }
};

/**
 * The caption buttons from left to right, the one place they are listed. The first sits at the
 * caption bar's left end; the others sit side by side at its right end, the last rightmost.
 */
inline constexpr std::array<CaptionButtonInfo, 4> CaptionButtons = {{
    {FrameButton::SystemMenu,
     FrameZone::SystemMenuButton,
     u"系统菜单",
     {std::nullopt, SkinNames::CaptionButton::SystemMenu, drawSystemMenuGlyph},
     {std::nullopt, SkinNames::CaptionButton::SystemMenu, drawSystemMenuGlyph}},
    {FrameButton::Minimize,
     FrameZone::MinimizeButton,
     {},
     {SystemCommand::Minimize, SkinNames::CaptionButton::Minimize, drawMinimizeGlyph},
     {SystemCommand::Minimize, SkinNames::CaptionButton::Minimize, drawMinimizeGlyph}},
    {FrameButton::Maximize,
     FrameZone::MaximizeButton,
     {},
     {SystemCommand::Maximize, SkinNames::CaptionButton::Maximize, drawMaximizeGlyph},
     {SystemCommand::Restore, SkinNames::CaptionButton::Restore, drawRestoreGlyph}},
    {FrameButton::Close,
     FrameZone::CloseButton,
     {},
     {SystemCommand::Close, SkinNames::CaptionButton::Close, drawCloseGlyph},
     {SystemCommand::Close, SkinNames::CaptionButton::Close, drawCloseGlyph}},
}};

/** A button's place in CaptionButtons, counted from the left. Throws nothing. */
std::size_t captionButtonIndex(FrameButton button);

/** A button's entry in CaptionButtons. Throws nothing. */
const CaptionButtonInfo &captionButton(FrameButton button);
