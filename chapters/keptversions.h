#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

/**
 * The folder where versions of a chapter that the writer gave up are kept whole, outside the
 * chapter folder, each a file named by its chapter, the time and where it came from.
 */
class KeptVersions
{
public:
    enum class Origin { Editor, Disk };

    /** Keeps versions in folder (made when first needed). */
    explicit KeptVersions(QString folder);

    /** The user's data folder for this program: ~/.local/share/qinghe-novel/versions. */
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }

    /**
     * A name for a version of the chapter from origin at time, in the folder, that no file
     * has yet: "01-2026-12-13-072530-编辑器.chr" ("磁盘" for the disk's), with "-2", "-3" … added
     * when it is taken. Never fails.
     */
    QString pathFor(int chapter, Origin origin, const QDateTime &time) const;

    /**
     * Writes bytes whole into a new file at path (never replacing one) and makes it durable
     * before returning, as it may be the only copy of the text. A failure leaves no file.
     * Throws Failure "Cannot create file "<path>". <reason>" or "Stream write error".
     */
    void keep(const QString &path, QByteArrayView bytes) const;

private:
    QString m_folder;
};
