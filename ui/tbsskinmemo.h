#pragma once

#include "chapters/chaptereditor.h"

#include <QPlainTextEdit>

class DocumentBytes;

/**
 * The multi-line editor. Its text, as the rest of the program sees it, is the chapter file's
 * bytes; changed() is its change event, raised synchronously and only when the bytes changed.
 */
class TbsSkinMemo : public QPlainTextEdit, public ChapterEditor
{
    Q_OBJECT

public:
    explicit TbsSkinMemo(QWidget *parent = nullptr);
    ~TbsSkinMemo() override;

    QByteArray text() const override;
    qsizetype capacity() const override;
    void replaceText(const QByteArray &bytes) override;
    void clear() override;

Q_SIGNALS:
    void changed();

private:
    DocumentBytes *m_bytes;
};
