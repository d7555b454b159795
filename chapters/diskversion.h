#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <sys/stat.h>

/**
 * What this program last knew of a chapter file on disk, from its own load or save: the file's
 * identity and a digest of its bytes. Another program's version is one whose bytes differ;
 * a change of mode, owner or time alone, or a rewrite with the same bytes, is none.
 */
class DiskVersion
{
public:
    /** Nothing known: any file found is taken as it is. */
    DiskVersion() = default;

    /** The version of the file stat describes, holding bytes. */
    static DiskVersion of(const struct stat &info, QByteArrayView bytes);

    /** A digest of bytes (the same bytes give the same digest within one run). */
    static std::size_t digestOf(QByteArrayView bytes);

    bool isKnown() const { return m_known; }

    /** How many bytes this version holds. */
    qsizetype length() const { return m_length; }

    /**
     * True when info shows the very file this version was taken from, untouched since: same
     * device, inode, size and modification time. Then its bytes need not be read to know them.
     */
    bool isStampOf(const struct stat &info) const;

    /** True when bytes are this version's bytes. */
    bool holds(QByteArrayView bytes) const;

private:
    bool m_known = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    struct timespec m_modified = {};
    qsizetype m_length = 0; // of the bytes, which a file shortened while read may differ from
    std::size_t m_digest = 0;
};
