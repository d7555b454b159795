#pragma once

#include "ui/windownames.h"

#include <QString>

// The window caption, the taskbar entry and the caption of every failure box.
inline const QString ApplicationTitle = QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾");

// The community website. The host lies under a reserved example domain; start-up hands the
// bare host to the browser, the About panel's link opens the full address.
inline const QString CommunitySiteHost = QStringLiteral("qinghe.example");
inline const QString CommunitySiteUrl = QStringLiteral("http://qinghe.example/");

/** The names the window shows, the program's own. */
inline const WindowNames ApplicationWindowNames{ApplicationTitle, CommunitySiteHost,
                                                CommunitySiteUrl};
