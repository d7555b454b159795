#pragma once

#include "skin/skinlooks.h"
#include "skin/tbsskindata.h"

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;
class SkinObject;

/**
 * The skin settings a skinned control carries: the skin it draws from (SkinData), the object
 * in that skin (SkinDataName), whether its font and colours come from that object
 * (UseSkinFont), and the font and colour it uses when the skin lacks the object (DefaultFont,
 * DefaultFontColor). Without skin data, or with a skin that lacks the object, the control
 * draws its plain look; nothing fails.
 *
 * Controls mix this in beside their widget class (through SkinnedControlOf, with the look
 * they draw from) and reapply whenever a setting or the skin itself changes. The object is
 * decoded into the control's typed look only when the skin, the skin data or the object's
 * name changes; drawing, in the control or in SkinStyle, reads that look.
 */
class SkinnedControl
{
public:
    SkinnedControl(QWidget &widget, const QString &skinDataName, const QFont &defaultFont);
    virtual ~SkinnedControl();

    SkinnedControl(const SkinnedControl &) = delete;
    SkinnedControl &operator=(const SkinnedControl &) = delete;

    TbsSkinData *SkinData() const { return m_data.data(); }
    /** Draws from this skin from now on, following its changes; nullptr for the plain look. */
    void setSkinData(TbsSkinData *data);

    const QString &SkinDataName() const { return m_skinDataName; }
    void setSkinDataName(const QString &name);

    bool UseSkinFont() const { return m_useSkinFont; }
    void setUseSkinFont(bool use);

    const QFont &DefaultFont() const { return m_defaultFont; }
    void setDefaultFont(const QFont &font);

    /** The text colour of the plain look; invalid means the palette's own. */
    const QColor &DefaultFontColor() const { return m_defaultFontColor; }
    void setDefaultFontColor(const QColor &color);

    /** The object the control draws from, or nullptr: no skin data or the skin lacks it. */
    const SkinObject *skinObject() const;
    /** Whether the control had its object when the skin was last applied: else the plain look. */
    bool isSkinned() const { return m_skinned; }

    /** The font shown: the object's font with UseSkinFont, else DefaultFont. */
    QFont effectiveFont() const;

    /** The skinned control behind a widget, or nullptr for any other widget. */
    static const SkinnedControl *of(const QWidget *widget);

protected:
    /**
     * Brings font and colours in line with the settings and the skin. The base sets the
     * font and repaints; controls with colours of their own extend it.
     */
    virtual void applySkin();

    QWidget &widget() const { return m_widget; }

private:
    /** Decodes the control's look from its object, or drops it for nullptr. */
    virtual void decodeLook(const SkinObject *object) = 0;
    /** Decodes the object again and applies the skin: the object itself may have changed. */
    void reloadSkin();

    QWidget &m_widget;
    QPointer<TbsSkinData> m_data;
    QMetaObject::Connection m_skinChanged;
    QString m_skinDataName;
    bool m_useSkinFont = true;
    QFont m_defaultFont;
    QColor m_defaultFontColor;
    bool m_skinned = false;
};

/** A skinned control drawing from a typed look (skinlooks.h) decoded from its object. */
template <typename Look> class SkinnedControlOf : public SkinnedControl
{
public:
    using SkinnedControl::SkinnedControl;

    /** The look decoded when the skin was last applied; nullptr when the skin lacks the object. */
    const Look *look() const { return m_look ? &*m_look : nullptr; }

    /** The look of a widget that is such a control and has its object, else nullptr. */
    static const Look *lookOf(const QWidget *widget)
    {
        const auto *control = dynamic_cast<const SkinnedControlOf *>(widget);
        return control ? control->look() : nullptr;
    }

private:
    void decodeLook(const SkinObject *object) final { m_look = decodedLook<Look>(object); }

    std::optional<Look> m_look;
};
