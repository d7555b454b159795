#pragma once

#include "chapters/chaptereditor.h"
#include "failure/failure.h"

#include <functional>

// An editor holding bytes, raising its change event through a callback as the real one does.
class FakeEditor : public ChapterEditor
{
public:
    QByteArray bytes;
    qsizetype capacityLimit = 1 << 20;
    int replaceCount = 0;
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
        bytes = newBytes;
        if (changed && onChange)
            onChange();
    }
    void clear() override
    {
        const bool changed = !bytes.isEmpty();
        bytes.clear();
        if (changed && onChange)
            onChange();
    }
};
