/*
 * Keeps a control's skin settings and rebuilds its look when they change. setSkinData and
 * setSkinDataName go through reloadSkin, which records whether the named object exists, passes it
 * (or nullptr) to the derived decodeLook, then calls applySkin, so the look is always decoded
 * before it is applied. The font setters only reapply and do not decode again.
 */
#include "ui/skinnedcontrol.h"

#include "skin/tbsskindata.h"

#include <QWidget>

SkinnedControl::SkinnedControl(QWidget &widget, const QString &skinDataName,
                               const QFont &defaultFont)
    : m_widget(widget), m_skinDataName(skinDataName), m_defaultFont(defaultFont)
{
}

SkinnedControl::~SkinnedControl()
{
    QObject::disconnect(m_skinChanged);
}

void SkinnedControl::setSkinData(TbsSkinData *data)
{
    // The old skin's connection is dropped first, so the control reloads only on changes of the
    // skin it now uses. The connection is tied to the widget and ends with it.
    QObject::disconnect(m_skinChanged);
    m_data = data;
    if (data)
        m_skinChanged =
            QObject::connect(data, &TbsSkinData::skinChanged, &m_widget, [this] { reloadSkin(); });
    reloadSkin();
}

void SkinnedControl::setSkinDataName(const QString &name)
{
    m_skinDataName = name;
    reloadSkin();
}

void SkinnedControl::reloadSkin()
{
    const SkinObject *object = skinObject();
    m_skinned = object != nullptr;
    decodeLook(object);
    applySkin();
}

void SkinnedControl::setUseSkinFont(bool use)
{
    m_useSkinFont = use;
    applySkin();
}

void SkinnedControl::setDefaultFont(const QFont &font)
{
    m_defaultFont = font;
    applySkin();
}

void SkinnedControl::setDefaultFontColor(const QColor &color)
{
    m_defaultFontColor = color;
    applySkin();
}

const SkinObject *SkinnedControl::skinObject() const
{
    return m_data ? m_data->object(m_skinDataName) : nullptr;
}

QFont SkinnedControl::effectiveFont() const
{
    if (m_useSkinFont) {
        if (const SkinObject *object = skinObject(); object && object->font())
            return object->font()->toFont();
    }
    return m_defaultFont;
}

const SkinnedControl *SkinnedControl::of(const QWidget *widget)
{
    // This is a cross-cast from QWidget to the mixed-in base, which works only for controls
    // deriving from both; a plain widget yields nullptr.
    return dynamic_cast<const SkinnedControl *>(widget);
}

void SkinnedControl::applySkin()
{
    m_widget.setFont(effectiveFont());
    m_widget.update();
}
