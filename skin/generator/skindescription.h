#pragma once

#include "skin/skin.h"

#include <QByteArray>

/**
 * Builds a skin from its JSON description:
 *
 *   { "name": "...", "objects": { "<object>": {
 *       "font": { "family": "...", "pixelSize": 13, "bold": false },
 *       "colors": { "<key>": "#rrggbb" or "#aarrggbb", ... },
 *       "metrics": { "<key>": 4, ... },
 *       "recipe": "<recipe>" } } }
 *
 * The recipe (skinrecipes.h) draws the object's pictures from its colours and metrics.
 * Throws std::runtime_error naming the first thing that is malformed.
 */
Skin skinFromDescription(const QByteArray &json);
