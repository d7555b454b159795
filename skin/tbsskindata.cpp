/*
 * Holds the unpacked skin and keeps it in step with a linked stored skin, unpacking again on each
 * changed() signal; every new skin bumps the generation and emits skinChanged().
 */
#include "skin/tbsskindata.h"

#include "skin/skincodec.h"
#include "skin/tbscompressedstoredskin.h"

TbsSkinData::TbsSkinData(QObject *parent) : QObject(parent) {}

void TbsSkinData::setCompressedStoredSkin(TbsCompressedStoredSkin *stored)
{
    // Drops the old link first, so a previously linked stored skin can no longer overwrite this
    // skin.
    if (m_stored)
        disconnect(m_stored, nullptr, this, nullptr);
    m_stored = stored;
    if (m_stored)
        connect(m_stored, &TbsCompressedStoredSkin::changed, this, &TbsSkinData::unpackStored);
    unpackStored();
}

void TbsSkinData::setSkin(const Skin &skin)
{
    if (m_stored)
        disconnect(m_stored, nullptr, this, nullptr);
    m_stored = nullptr;
    m_skin = skin;
    ++m_generation;
    Q_EMIT skinChanged();
}

void TbsSkinData::unpackStored()
{
    m_skin = m_stored ? SkinCodec::unpack(m_stored->CompressedData()) : Skin();
    ++m_generation;
    Q_EMIT skinChanged();
}
