#pragma once

#include <QString>

class SkinObject;

/**
 * Draws the pictures of a skin object from its own colours and metrics and cuts them into
 * the pieces its readers look up (see skinnames.h). Recipes: "button", "panel",
 * "vscrollbar", "caption", "captionbuttons". Throws std::runtime_error naming an unknown
 * recipe or a colour or metric that the recipe needs and the object lacks.
 */
void applyRecipe(const QString &recipe, SkinObject &object);
