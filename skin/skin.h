#pragma once

#include "skin/skinobject.h"

#include <QMap>
#include <QString>
#include <QStringList>

/**
 * A decoded skin: named objects, each holding what one kind of control is drawn from.
 * A skin without objects is unusable; controls then draw their plain looks.
 *
 * A control decodes the object it draws from once, when the skin is applied, into its typed
 * look (skinlooks.h), and paints from that:
 * @code
 *   m_look = decodedLook<PanelLook>(skin.object(SkinNames::Panel)); // on skinChanged()
 *   ...
 *   if (m_look && !m_look->raised.isNull())                          // in paintEvent()
 *       m_look->raised.draw(painter, rect());
 *   // without the look, the plain look in the widget's default font and colours
 * @endcode
 */
class Skin
{
public:
    Skin() = default;
    explicit Skin(const QString &name) : m_name(name) {}

    const QString &name() const { return m_name; }

    /** True when the skin has no objects at all: nothing can be drawn from it. */
    bool isNull() const { return m_objects.isEmpty(); }

    /** The object of that name, or nullptr when the skin lacks it. */
    const SkinObject *object(const QString &name) const;

    /** Adds an object, replacing one of the same name; returns the stored object. */
    SkinObject &addObject(const SkinObject &object);

    QStringList objectNames() const { return m_objects.keys(); }
    const QMap<QString, SkinObject> &objects() const { return m_objects; }

private:
    QString m_name;
    QMap<QString, SkinObject> m_objects;
};
