#pragma once

#include "platform/memorytuning.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

/**
 * What every benchmark measures in: the program's own allocator settings (so loads are
 * measured as the program runs them), an application on the offscreen platform, and a fresh
 * chapter folder in a temporary working directory.
 */
class BenchEnvironment
{
public:
    BenchEnvironment(int &argc, char **argv) : m_application(argc, argv)
    {
        if (!m_folder.isValid() || !QDir::setCurrent(m_folder.path()) ||
            !QDir().mkdir(QStringLiteral("novel")))
            qFatal("cannot make the chapter folder");
    }

private:
    // Settings the application must find when it starts.
    struct ProcessSettings
    {
        ProcessSettings()
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            keepLargeTextBuffersResident();
        }
    };

    ProcessSettings m_settings;
    QApplication m_application;
    QTemporaryDir m_folder;
};
