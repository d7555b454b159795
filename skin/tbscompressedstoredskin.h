#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

/**
 * A skin file's bytes as the program carries them: compressed, inside the program's own
 * resources. Nothing here unpacks or reads a file on disk; TbsSkinData unpacks in memory.
 */
class TbsCompressedStoredSkin : public QObject
{
    Q_OBJECT

public:
    /** The resource that holds the program's own skin. */
    static inline const QString StoredSkinResource = QStringLiteral(":/qinghe/skins/paper.qhskin");

    explicit TbsCompressedStoredSkin(QObject *parent = nullptr);

    /**
     * Takes the compressed bytes of the resource (or file) at path; when it cannot be read the
     * data is empty, which unpacks to no skin. Emits changed().
     */
    void loadFrom(const QString &path);

    /** Replaces the compressed bytes and the name they came from; emits changed(). */
    void setCompressedData(const QByteArray &data, const QString &fileName = QString());

    const QByteArray &CompressedData() const { return m_data; }
    const QString &CompressedFileName() const { return m_fileName; }

Q_SIGNALS:
    void changed();

private:
    QByteArray m_data;
    QString m_fileName;
};
