#include "ui/tbsskinmemo.h"

#include "chapters/codepage.h"
#include "platform/failure.h"
#include "ui/documentbytes.h"

namespace {
// Far below what QString could hold; a chapter beyond this is not a text anyone types.
constexpr qsizetype MemoCapacity = qsizetype(256) * 1024 * 1024;
} // namespace

TbsSkinMemo::TbsSkinMemo(QWidget *parent)
    : QPlainTextEdit(parent), m_bytes(new DocumentBytes(document(), this))
{
    connect(m_bytes, &DocumentBytes::bytesChanged, this, &TbsSkinMemo::changed);
}

TbsSkinMemo::~TbsSkinMemo() = default;

QByteArray TbsSkinMemo::text() const
{
    return m_bytes->bytes();
}

qsizetype TbsSkinMemo::capacity() const
{
    return MemoCapacity;
}

void TbsSkinMemo::replaceText(const QByteArray &bytes)
{
    if (bytes.size() > capacity())
        throw Failure(QStringLiteral("Text exceeds memo capacity"));
    // Replacing the text empties the document and fills it again; the writer should see one
    // change, and not a repaint of the half-done state.
    struct Hold
    {
        TbsSkinMemo *memo;
        DocumentBytes *bytes;
        Hold(TbsSkinMemo *m, DocumentBytes *b) : memo(m), bytes(b)
        {
            memo->setUpdatesEnabled(false);
            bytes->holdNotifications();
        }
        ~Hold()
        {
            memo->setUpdatesEnabled(true);
            bytes->releaseNotifications();
        }
    } hold(this, m_bytes);
    setPlainText(CodePage::decode(bytes));
}

void TbsSkinMemo::clear()
{
    QPlainTextEdit::clear();
}
