#include "app/startup.h"

#include "app/communitysite.h"
#include "chapters/chapterfiles.h"
#include "platform/communitysite.h"
#include "ui/noticetexts.h"
#include "ui/tbsskinmemo.h"
#include "ui/tform1.h"

StartUp::StartUp(AutomationRegistry &registry) : m_registry(registry) {}

void StartUp::operator()(TForm1 &form) const
{
    OpenCommunitySite(m_registry, CommunitySiteHost);
    EnsureChapterFolder();
    form.chapters().OpenFirstChapter();
    form.Memo2->setPlainText(NoticeOneLine);
}
