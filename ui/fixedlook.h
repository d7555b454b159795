#pragma once

#include <QStyle>

#include <memory>

class QWidget;

/**
 * Gives a window of its own (a dialog, a tool window) the program's fixed colours, font and
 * style instead of the desktop theme's, on it and on every control it holds now. Returns the
 * style, which the window keeps until its controls are gone; none when Qt has no Fusion.
 * Throws nothing.
 */
std::unique_ptr<QStyle> giveFixedLook(QWidget &window);
