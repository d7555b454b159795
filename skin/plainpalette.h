#pragma once

#include <QPalette>

/**
 * The colours every control of the skinned window draws with where its skin gives none, and
 * the whole look of the controls that name no skin: the classic desktop colours the skins are
 * designed against (white text boxes with black text, light grey faces, a blue selection). They
 * are fixed: a desktop theme's palette, a dark one say, never reaches the skinned window, whose
 * skin pictures stay light under any theme. Throws nothing.
 */
QPalette plainPalette();
