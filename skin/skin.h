#pragma once

#include "skin/skinobject.h"

#include <QMap>
#include <QString>
#include <QStringList>

/**
 * A decoded skin: named objects, each holding what one kind of control is drawn from.
 * A skin without objects is unusable; controls then draw their plain looks.
 *
 * Typical use by a painted widget:
 * @code
 *   if (const SkinObject *caption = skinData.object(SkinNames::Caption)) {
 *       const QColor top = caption->color(QStringLiteral("activeTop"), Qt::darkGreen);
 *       if (const SkinPiece *back = caption->piece(QStringLiteral("active")))
 *           back->draw(painter, rect());
 *   } else {
 *       // plain look with the widget's default font and colours
 *   }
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
