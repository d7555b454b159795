#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

class QStyleOptionMenuItem;
class QStyleOptionSlider;
class SkinPiece;
class TbsSkinData;
struct MenuLook;
struct ScrollBarLook;

/**
 * Draws the skinned controls from the typed looks they decoded from their skin objects: push
 * buttons (ButtonLook), the vertical scroll bar (ScrollBarLook), the editor's frame (MemoLook)
 * and popup menus (MenuLook). A widget that is not a skinned control, or whose skin lacks its
 * object, gets the plain Fusion look.
 *
 * Pieces are drawn once per size and device pixel ratio (so each screen gets them at its own
 * resolution) and kept until the skin changes.
 */
class SkinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit SkinStyle(TbsSkinData &data);

    /**
     * The piece drawn at size (logical pixels) for a device of devicePixelRatio device pixels
     * per logical pixel, carrying that ratio; a null pixmap for a null piece. Cached by skin,
     * piece, size and ratio.
     */
    QPixmap piecePixmap(const SkinPiece &piece, const QSize &size, qreal devicePixelRatio) const;

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    void drawPiece(QPainter *painter, const SkinPiece &piece, const QRect &rect) const;
    void drawScrollBar(const ScrollBarLook &look, const QStyleOptionSlider &option,
                       QPainter *painter, const QWidget *widget) const;
    void drawMenuItem(const MenuLook &look, const QStyleOptionMenuItem &option,
                      QPainter *painter) const;

    TbsSkinData &m_data;
    mutable QHash<QString, QPixmap> m_cache;
    mutable quint64 m_cacheGeneration = 0;
};
