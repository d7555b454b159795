#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// What another program may do to an open chapter's file (or to its folder), one table shared
// by the tests of the folder's watch, of saving and of the chapter logic, as a column of their
// tables. Each step acts on the chapter at a path relative to the working folder, whose folder
// is "novel", and says what the chapter holds afterwards.
struct OtherProgramStep
{
    enum Effect {
        NewBytes,   // another version: the writer is asked
        SameBytes,  // no other version (touched, written again the same)
        Gone,       // deleted: the next save writes the chapter anew
        Attributes, // the bytes untouched; something the saves must keep from now on
    };
    QString name;
    Effect effect = NewBytes;
    // Acts on the chapter holding bytes; the bytes it holds afterwards, none when it failed.
    std::function<std::optional<QByteArray>(const char *path, const QByteArray &bytes)> run;
    // What the step gave the file beyond its bytes, read back ("" where it gave nothing): a
    // save after the step must leave it as it is.
    std::function<QByteArray(const char *path)> mark;
};
Q_DECLARE_METATYPE(OtherProgramStep)

namespace OtherProgramSteps {

inline bool writeWhole(const char *path, const QByteArray &bytes, int flags)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

inline QByteArray modeOf(const char *path)
{
    struct stat info = {};
    return ::stat(path, &info) == 0 ? QByteArray::number(info.st_mode & 07777, 8) : "<gone>";
}

inline QByteArray attributeOf(const char *path, const char *name)
{
    char value[256] = {};
    const ssize_t size = ::getxattr(path, name, value, sizeof value);
    return size < 0 ? QByteArray("<none>") : QByteArray(value, int(size));
}

// The file's ACL entries as getfacl shows them.
inline QByteArray aclOf(const char *path)
{
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--absolute-names"),
                   QStringLiteral("--"), QString::fromLocal8Bit(path)});
    getfacl.waitForFinished();
    return getfacl.readAllStandardOutput().trimmed();
}

// Within one tick of the file system's clock a rewrite of the same length leaves the time as
// it was: the step moves it on, as a later write would.
inline bool laterTime(const char *path)
{
    const struct timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
    return ::utimensat(AT_FDCWD, path, later, 0) == 0;
}

inline QList<OtherProgramStep> all()
{
    using Bytes = std::optional<QByteArray>;
    const auto none = [](const char *) { return QByteArray(); };
    QList<OtherProgramStep> steps;
    steps.append({QStringLiteral("renamed over"), OtherProgramStep::NewBytes,
                  [](const char *path, const QByteArray &) -> Bytes {
                      const QByteArray theirs("their version\r\nwhole");
                      if (!writeWhole("novel/.other.tmp", theirs, O_CREAT | O_EXCL) ||
                          ::rename("novel/.other.tmp", path) != 0)
                          return std::nullopt;
                      return theirs;
                  },
                  none});
    steps.append({QStringLiteral("written in place, same length"), OtherProgramStep::NewBytes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      const QByteArray theirs =
                          bytes.toUpper() == bytes ? bytes.toLower() : bytes.toUpper();
                      if (!writeWhole(path, theirs, O_TRUNC) || !laterTime(path))
                          return std::nullopt;
                      return theirs;
                  },
                  none});
    steps.append({QStringLiteral("written in place, longer"), OtherProgramStep::NewBytes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      const QByteArray theirs = bytes + ", and theirs";
                      if (!writeWhole(path, theirs, O_TRUNC))
                          return std::nullopt;
                      return theirs;
                  },
                  none});
    steps.append({QStringLiteral("written in place in two parts"), OtherProgramStep::NewBytes,
                  [](const char *path, const QByteArray &) -> Bytes {
                      const QByteArray theirs("first part, second part");
                      const int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
                      if (fd < 0)
                          return std::nullopt;
                      const bool written =
                          ::write(fd, theirs.constData(), 12) == 12 && ::fsync(fd) == 0 &&
                          ::write(fd, theirs.constData() + 12, size_t(theirs.size() - 12)) ==
                              theirs.size() - 12;
                      if (::close(fd) != 0 || !written)
                          return std::nullopt;
                      return theirs;
                  },
                  none});
    steps.append({QStringLiteral("the same bytes written again"), OtherProgramStep::SameBytes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      if (!writeWhole(path, bytes, O_TRUNC) || !laterTime(path))
                          return std::nullopt;
                      return bytes;
                  },
                  none});
    steps.append({QStringLiteral("touched"), OtherProgramStep::SameBytes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      const struct timespec times[2] = {{1000, 0}, {1000, 0}};
                      if (::utimensat(AT_FDCWD, path, times, 0) != 0)
                          return std::nullopt;
                      return bytes;
                  },
                  none});
    steps.append({QStringLiteral("mode changed"), OtherProgramStep::Attributes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      if (::chmod(path, 0600) != 0)
                          return std::nullopt;
                      return bytes;
                  },
                  modeOf});
    steps.append({QStringLiteral("an ACL entry added"), OtherProgramStep::Attributes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      if (QProcess::execute(QStringLiteral("setfacl"),
                                            {QStringLiteral("-m"), QStringLiteral("u:nobody:r--"),
                                             QString::fromLocal8Bit(path)}) != 0)
                          return std::nullopt;
                      return bytes;
                  },
                  aclOf});
    steps.append({QStringLiteral("an extended attribute added"), OtherProgramStep::Attributes,
                  [](const char *path, const QByteArray &bytes) -> Bytes {
                      if (::setxattr(path, "user.note", "kept", 4, 0) != 0)
                          return std::nullopt;
                      return bytes;
                  },
                  [](const char *path) { return attributeOf(path, "user.note"); }});
    steps.append({QStringLiteral("deleted"), OtherProgramStep::Gone,
                  [](const char *path, const QByteArray &) -> Bytes {
                      if (::unlink(path) != 0)
                          return std::nullopt;
                      return QByteArray();
                  },
                  none});
    steps.append({QStringLiteral("the folder replaced"), OtherProgramStep::NewBytes,
                  [](const char *path, const QByteArray &) -> Bytes {
                      const QByteArray theirs("the replaced folder's version");
                      if (::rename("novel", "novel.old") != 0 || ::mkdir("novel", 0755) != 0 ||
                          !writeWhole(path, theirs, O_CREAT | O_EXCL))
                          return std::nullopt;
                      return theirs;
                  },
                  none});
    return steps;
}

} // namespace OtherProgramSteps
