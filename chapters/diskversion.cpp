#include "chapters/diskversion.h"

#include <QHash>

namespace {

// A fixed seed: digests are compared only within one run, never stored.
constexpr std::size_t DigestSeed = 0x51c4e0a7u;

} // namespace

DiskVersion DiskVersion::of(const struct stat &info, QByteArrayView bytes)
{
    DiskVersion version;
    version.m_known = true;
    version.m_device = info.st_dev;
    version.m_inode = info.st_ino;
    version.m_size = info.st_size;
    version.m_modified = info.st_mtim;
    version.m_length = bytes.size();
    version.m_digest = digestOf(bytes);
    return version;
}

std::size_t DiskVersion::digestOf(QByteArrayView bytes)
{
    // Qt's byte hash uses the processor's AES instructions where it has them: about a
    // millisecond for 10 MB, so every save can afford it.
    return qHashBits(bytes.data(), size_t(bytes.size()), DigestSeed);
}

bool DiskVersion::isStampOf(const struct stat &info) const
{
    return m_known && info.st_dev == m_device && info.st_ino == m_inode && info.st_size == m_size &&
           info.st_mtim.tv_sec == m_modified.tv_sec && info.st_mtim.tv_nsec == m_modified.tv_nsec;
}

bool DiskVersion::holds(QByteArrayView bytes) const
{
    return m_known && bytes.size() == m_length && digestOf(bytes) == m_digest;
}
