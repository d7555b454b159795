#include "ui/wordcountbox.h"

#include "chapters/chapterstate.h"
#include "chapters/chapterwordcount.h"
#include "failure/failuredisplay.h"
#include "failure/handlerguard.h"
#include "text/codepage.h"
#include "ui/announcer.h"
#include "ui/createchild.h"
#include "ui/fixedlook.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

const QString WordCountBox::Title = QStringLiteral("字数统计");
const QString WordCountBox::CloseCaption = QStringLiteral("关闭");
const QString WordCountBox::CountingText = QStringLiteral("正在统计…");
const QString WordCountBox::UncountableText = QStringLiteral("无法统计");
const QString WordCountBox::SelectionRow = QStringLiteral("选中部分");
const QString WordCountBox::NovelRow = QStringLiteral("全书");

namespace {

const QStringList ColumnTitles = {QStringLiteral("字数"), QStringLiteral("中文字符"),
                                  QStringLiteral("字符数（不计空格）"), QStringLiteral("段落数")};

} // namespace

QString WordCountBox::chapterRow(int chapter)
{
    return chapterName(chapter) + QStringLiteral("（本章）");
}

QString WordCountBox::unreadableLine(int chapter, const QString &failureMessage)
{
    // The reason worded as the failure box would word it.
    return chapterName(chapter) + QStringLiteral("无法读取：") + failureDisplayText(failureMessage);
}

WordCountBox::WordCountBox(HandlerGuard &guard, QWidget *parent) : QDialog(parent), m_guard(guard)
{
    buildControls();
    m_look.apply();
}

WordCountBox::~WordCountBox()
{
    if (m_worker) {
        // Its figures have nowhere to go; the thread itself must end before it is freed.
        m_worker->disconnect(this);
        m_worker->wait();
    }
}

void WordCountBox::buildControls()
{
    setWindowTitle(Title);
    setAccessibleName(Title);
    // Kept beside the editor while the writer goes on writing.
    setModal(false);
    // Room for three rows of figures and a line of reasons under them.
    resize(600, 200);

    m_table = createChild<QTableWidget>(0, ColumnCount, this);
    m_table->setAccessibleName(Title);
    m_table->setHorizontalHeaderLabels(ColumnTitles);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The arrow keys move through the cells; Tab leaves the table, as in every other box.
    m_table->setTabKeyNavigation(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_unreadable = createChild<QLabel>(this);
    // A failure's message names a path, which may hold anything that looks like markup.
    m_unreadable->setTextFormat(Qt::PlainText);
    m_unreadable->setWordWrap(true);
    m_unreadable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_unreadable->hide();

    m_closeButton = createChild<QPushButton>(CloseCaption, this);
    m_closeButton->setDefault(true);
    m_closeButton->setFocus();

    auto *buttons = createChild<QHBoxLayout>();
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto *layout = createChild<QVBoxLayout>(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_unreadable);
    layout->addLayout(buttons);
    setTabOrder(m_table, m_closeButton);

    m_announcer = createChild<Announcer>(this);

    connect(m_closeButton, &QPushButton::clicked, this,
            [this] { m_guard.run([this] { reject(); }); });
}

void WordCountBox::count(int chapter, const QByteArray &chapterBytes, const QString &selectedText)
{
    Q_ASSERT(isChapter(chapter));
    Input input{chapter, chapterBytes, selectedText};
    showRows(input);
    m_pending = std::move(input);
    // A count still running goes on to its end; the newest input is counted after it.
    if (!m_worker)
        startCount();
    show();
    raise();
    activateWindow();
    m_closeButton->setFocus();
}

void WordCountBox::showRows(const Input &input)
{
    QStringList rows{chapterRow(input.chapter)};
    if (!input.selectedText.isEmpty())
        rows << SelectionRow;
    rows << NovelRow;
    m_table->setRowCount(int(rows.size()));
    m_table->setVerticalHeaderLabels(rows);
    for (int row = 0; row < m_table->rowCount(); ++row)
        setCells(row, {CountingText, CountingText, CountingText, CountingText});
    m_unreadable->clear();
    m_unreadable->hide();
}

void WordCountBox::setRow(int row, const std::optional<WordCount> &count)
{
    if (!count) {
        setCells(row, {UncountableText, UncountableText, UncountableText, UncountableText});
        return;
    }
    setCells(row, {QString::number(count->words), QString::number(count->chinese),
                   QString::number(count->nonSpace), QString::number(count->paragraphs)});
}

void WordCountBox::setCells(int row, const std::array<QString, ColumnCount> &texts)
{
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem *item = m_table->item(row, column);
        if (!item) {
            // The table owns it once it is set.
            item = createChild<QTableWidgetItem>();
            // Read and selected, never edited.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, column, item);
        }
        item->setText(texts.at(std::size_t(column)));
    }
}

void WordCountBox::startCount()
{
    const Input input = *std::exchange(m_pending, std::nullopt);
    auto figures = std::make_shared<Figures>();
    // The thread shares nothing with the box but these two: the box may be gone when it ends.
    m_worker.reset(QThread::create([input, figures] { *figures = countFigures(input); }));
    connect(m_worker.get(), &QThread::finished, this,
            [this, figures] { m_guard.run([this, figures] { finishCount(figures); }); });
    m_worker->start();
}

void WordCountBox::finishCount(const std::shared_ptr<const Figures> &figures)
{
    // Its finished signal comes just before the thread's very end.
    m_worker->wait();
    m_worker.reset();
    if (m_pending) {
        // Counted from an input the writer has changed since: the box shows the newest alone.
        startCount();
        return;
    }
    showFigures(*figures);
}

void WordCountBox::showFigures(const Figures &figures)
{
    int row = 0;
    setRow(row++, figures.chapter);
    if (figures.selection)
        setRow(row++, figures.selection);
    setRow(row, figures.novel);
    m_unreadable->setText(figures.unreadable.join(QLatin1Char('\n')));
    m_unreadable->setVisible(!figures.unreadable.isEmpty());

    QString details = QStringLiteral("本章 %1 字").arg(figures.chapter.words);
    if (figures.selection)
        details += QStringLiteral("，选中部分 %1 字").arg(figures.selection->words);
    details += figures.novel ? QStringLiteral("，全书 %1 字").arg(figures.novel->words)
                             : QStringLiteral("，全书") + UncountableText;
    // Figures that arrive after the writer closed the box are kept for the next look, not read
    // out over whatever the writer does now.
    if (isVisible())
        m_announcer->announce(Title, details);
}

WordCountBox::Figures WordCountBox::countFigures(const Input &input)
{
    Figures figures;
    figures.chapter = countWords(CodePage::decode(input.chapterBytes));
    if (!input.selectedText.isEmpty())
        figures.selection = countWords(input.selectedText);
    WordCount novel = figures.chapter;
    for (int chapter = 1; chapter <= ChapterCount; ++chapter) {
        if (chapter == input.chapter)
            continue;
        const ChapterWordCount counted = countChapterFile(chapter);
        if (counted.count)
            novel += *counted.count;
        else
            figures.unreadable << unreadableLine(chapter, counted.failure);
    }
    if (figures.unreadable.isEmpty())
        figures.novel = novel;
    return figures;
}
