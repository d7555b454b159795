#pragma once

#include "skin/skin.h"
#include "skin/tbscompressedstoredskin.h"

#include <QObject>
#include <QPointer>

/**
 * The skin the controls draw from: the stored skin, unpacked in memory. Controls and painted
 * widgets look objects up here by name and repaint on skinChanged(); an empty skin (nothing
 * linked, or data that is not a skin) gives no objects, and every reader then draws its plain
 * look.
 */
class TbsSkinData : public QObject
{
    Q_OBJECT

public:
    explicit TbsSkinData(QObject *parent = nullptr);

    /**
     * Links the stored skin and unpacks it; later changes of its data are unpacked again.
     * nullptr unlinks and leaves the empty skin. Emits skinChanged().
     */
    void setCompressedStoredSkin(TbsCompressedStoredSkin *stored);
    TbsCompressedStoredSkin *CompressedStoredSkin() const { return m_stored.data(); }

    /** Uses an already decoded skin (no stored skin linked); emits skinChanged(). */
    void setSkin(const Skin &skin);

    const Skin &skin() const { return m_skin; }

    /** The object of that name, or nullptr when the skin lacks it or is empty. */
    const SkinObject *object(const QString &name) const { return m_skin.object(name); }

    /** Counts the skins loaded so far: caches of drawn pieces key on it. */
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void skinChanged();

private:
    void unpackStored();

    QPointer<TbsCompressedStoredSkin> m_stored;
    Skin m_skin;
    quint64 m_generation = 0;
};
