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
    // The writer should not see a repaint of the half-replaced text.
    setUpdatesEnabled(false);
    struct Repaint
    {
        TbsSkinMemo *memo;
        ~Repaint() { memo->setUpdatesEnabled(true); }
    } repaint{this};
    const QString decoded = CodePage::decode(bytes);
    m_bytes->replaceDocument(bytes, [&] { setPlainText(decoded); });
}

void TbsSkinMemo::clear()
{
    QPlainTextEdit::clear();
}
