#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

/** What a frame request comes down to in the window's present state. */
enum class FrameStep {
    Maximize,
    Restore,
    Unroll,
};

/**
 * The frame's own state: maximized or normal, rolled up or not (with the mark telling that
 * the roll-up happened while maximized), the bounds kept for restoring and the height kept
 * for un-rolling. It never touches a window: each request takes the window's present bounds
 * and answers the bounds to apply, or nothing when the request is ignored in this state.
 * A fresh state is normal, not rolled up, with nothing remembered.
 */
class FrameState
{
public:
    bool isMaximized() const { return m_maximized; }
    bool isRolledUp() const { return m_rolledUp; }
    /** True while rolled up with the roll-up made in the maximized state. */
    bool isRolledUpWhileMaximized() const { return m_rolledUpWhileMaximized; }
    /** The bounds a restore goes back to; set only while maximized. */
    std::optional<QRect> restoreBounds() const { return m_restoreBounds; }
    /** The height an un-roll goes back to; set only while rolled up. */
    std::optional<int> unrolledHeight() const { return m_unrolledHeight; }

    /**
     * Whether the window is shown maximized, the state the window system is told and reports
     * back: maximized and not rolled up while maximized, since a rolled-up bar does not fill
     * the work area (a window manager would hold a maximized window at the work area's size).
     */
    bool showsMaximized() const { return m_maximized && !m_rolledUpWhileMaximized; }

    /** Whether a caption drag may move the window: not while maximized. */
    bool canMove() const { return !m_maximized; }
    /** Whether the edges resize the window: only when neither maximized nor rolled up. */
    bool canResize() const { return !m_maximized && !m_rolledUp; }

    /** What a left double-click on the caption bar does now. Throws nothing. */
    FrameStep captionDoubleClickStep() const;
    /** What the system menu's Restore item does now. Throws nothing. */
    FrameStep restoreItemStep() const;

    /**
     * Maximizes: remembers `bounds` and answers the work area. Ignored (nothing answered)
     * while already maximized. A rolled-up window keeps its rolled-up state and remembered
     * height, so restoring takes it back to its rolled-up bounds. Throws nothing.
     */
    std::optional<QRect> maximize(const QRect &bounds, const QRect &workArea);

    /**
     * Restores from maximized: answers the remembered bounds and forgets them. Ignored while
     * not maximized. A window rolled up while maximized comes back un-rolled as it was before
     * maximizing, since its roll-up belonged to the maximized state. Throws nothing.
     */
    std::optional<QRect> restore();

    /**
     * Rolls up: remembers the height and answers `bounds` with `rolledUpHeight`, keeping the
     * position and width; in the maximized state it also sets the rolled-up-while-maximized
     * mark. Ignored while already rolled up. Throws nothing.
     */
    std::optional<QRect> rollUp(const QRect &bounds, int rolledUpHeight);

    /**
     * Un-rolls: answers `bounds` with the remembered height and clears the mark. Ignored when
     * not rolled up, and while maximized and rolled up without the mark (rolled up first,
     * maximized afterwards). Throws nothing.
     */
    std::optional<QRect> unroll(const QRect &bounds);

    /** Runs the request a step names (see maximize, restore, unroll). Throws nothing. */
    std::optional<QRect> perform(FrameStep step, const QRect &bounds, const QRect &workArea);

    /**
     * Takes over a maximize or restore that the window system made (the window manager, its
     * keyboard shortcut, a tiling layout, another program), given whether it now shows the
     * window maximized. A report that matches showsMaximized() changes nothing: that is how
     * the frame's own requests come back. Otherwise the state becomes what maximize() or
     * restore() would leave, with `normalBounds` (the window's last bounds in the normal
     * state) remembered for a later restore; a bar rolled up while maximized that the window
     * system maximizes is un-rolled. The window system has placed the window already, so
     * nothing is answered. Throws nothing.
     */
    void followWindowSystem(bool maximized, const QRect &normalBounds);

    /**
     * Where a caption drag puts a window of the given bounds for the proposed top-left
     * corner: snapped to the work area's edges, or left where it is while maximized.
     * Throws nothing.
     */
    QPoint dragTo(const QRect &bounds, QPoint proposed, const QRect &workArea) const;

private:
    bool m_maximized = false;
    bool m_rolledUp = false;
    bool m_rolledUpWhileMaximized = false;
    std::optional<QRect> m_restoreBounds;
    std::optional<int> m_unrolledHeight;
};
