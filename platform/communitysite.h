#pragma once

#include <QString>

// The community website. The host lies under a reserved example domain; start-up hands the
// bare host to the browser, the About panel's link opens the full address.
inline const QString CommunitySiteHost = QStringLiteral("qinghe.example");
inline const QString CommunitySiteUrl = QStringLiteral("http://qinghe.example/");
