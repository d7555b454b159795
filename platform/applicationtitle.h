#pragma once

#include <QString>

// The window caption, the taskbar entry and the caption of every failure box.
inline const QString ApplicationTitle = QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾");
