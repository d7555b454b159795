#pragma once

#include "chapters/chaptereditor.h"
#include "failure/failure.h"

#include <functional>
#include <utility>

// An editor holding bytes, raising its change event through a callback as the real one does.
class FakeEditor : public ChapterEditor
{
public:
    QByteArray bytes;
    qsizetype capacityLimit = 1 << 20;
    int replaceCount = 0;
    int editCount = 0;
    // What the last change removed and the text before it, as the real editor tells them.
    qsizetype removed = 0;
    QByteArray before;
    std::function<void()> onChange;

    QByteArray text() const override { return bytes; }
    TextCapacity capacity() const override
    {
        return TextCapacity{capacityLimit, capacityLimit + 1, capacityLimit};
    }
    void replaceText(const QByteArray &newBytes) override
    {
        if (!capacity().holds(newBytes))
            throw Failure(TextCapacity::ExceededMessage);
        ++replaceCount;
        const bool changed = newBytes != bytes;
        before = bytes;
        bytes = newBytes;
        if (changed && onChange)
            onChange();
    }
    void clear() override
    {
        const bool changed = !bytes.isEmpty();
        before = bytes;
        bytes.clear();
        if (changed && onChange)
            onChange();
    }
    void replaceTextAsEdit(const QByteArray &newBytes) override
    {
        if (!capacity().holds(newBytes))
            throw Failure(TextCapacity::ExceededMessage);
        ++editCount;
        edit(newBytes, bytes.size());
    }
    qsizetype takeRemovedCharacters() override { return std::exchange(removed, 0); }
    QByteArray textBeforeLastChange() const override { return before; }

    // A writer's edit: the text becomes newBytes, removing removedCharacters, and the change
    // event runs.
    void edit(const QByteArray &newBytes, qsizetype removedCharacters)
    {
        before = bytes;
        removed += removedCharacters;
        bytes = newBytes;
        if (onChange)
            onChange();
    }
};
