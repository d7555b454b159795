#pragma once

#include "chapters/versionchooser.h"

#include <QList>

#include <functional>

// Answers which version to keep as told, and remembers every question; whenAsked runs while
// the question is open, as the writer reads the box.
class FakeVersionChooser : public VersionChooser
{
public:
    Choice answer = Choice::KeepEditor;
    QList<Question> questions;
    std::function<void(const Question &)> whenAsked;

    Choice chooseVersion(const Question &question) override
    {
        questions.append(question);
        if (whenAsked)
            whenAsked(question);
        return answer;
    }
};
