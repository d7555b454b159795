/*
 * Keeps a skin's objects by name, and adding an object under an existing name replaces the older
 * one.
 */
#include "skin/skin.h"

const SkinObject *Skin::object(const QString &name) const
{
    const auto found = m_objects.constFind(name);
    return found == m_objects.cend() ? nullptr : &*found;
}

SkinObject &Skin::addObject(const SkinObject &object)
{
    return *m_objects.insert(object.name(), object);
}
