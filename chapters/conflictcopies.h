#pragma once

#include <QString>

/**
 * The chapter (1 to 4) whose conflict copy a file in the chapter folder is, as a sync tool
 * names the copy it leaves beside a file that two devices changed at once; 0 for any other
 * name. Recognised, for "01.chr":
 * - Syncthing: "01.sync-conflict-20261213-101500-ABCDEFG.chr";
 * - Nextcloud and ownCloud: "01 (conflicted copy 2026-12-13 101500).chr", newer Nextcloud
 *   clients "01 (conflicted copy 张三 2026-12-13 101500).chr";
 * - Dropbox: "01 (张三's conflicted copy 2026-12-13).chr", also with " (1)" after it;
 * - Seafile: "01 (SFConflict zhang@example.com 2026-12-13-10-15-00).chr".
 * The date and time must be real ones. Throws nothing.
 */
int conflictCopyChapter(const QString &fileName);
