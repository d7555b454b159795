#include "skin/tbscompressedstoredskin.h"

#include <QFile>
#include <QFileInfo>

TbsCompressedStoredSkin::TbsCompressedStoredSkin(QObject *parent) : QObject(parent) {}

void TbsCompressedStoredSkin::loadFrom(const QString &path)
{
    QFile file(path);
    // An unreadable skin is an unusable one: the controls draw plain looks, nothing fails.
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    setCompressedData(data, QFileInfo(path).fileName());
}

void TbsCompressedStoredSkin::setCompressedData(const QByteArray &data, const QString &fileName)
{
    m_data = data;
    m_fileName = fileName;
    Q_EMIT changed();
}
