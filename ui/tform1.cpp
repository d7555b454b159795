#include "ui/tform1.h"

#include "platform/applicationtitle.h"
#include "platform/communitysite.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/noticetexts.h"
#include "ui/tbsbusinessskinform.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinlinklabel.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinpanel.h"
#include "ui/tbsskinscrollbar.h"
#include "ui/tbsskinstdlabel.h"
#include "ui/tbsskinxformbutton.h"

#include <QResizeEvent>

#include <cmath>
#include <utility>

namespace {

TbsSkinButton *makeButton(const QString &caption, QWidget *parent, int left, int top)
{
    auto *button = new TbsSkinButton(caption, parent);
    button->setGeometry(left, top, 75, 25);
    return button;
}

TbsSkinXFormButton *makeXFormButton(const QString &caption, QWidget *parent, int left, int top)
{
    auto *button = new TbsSkinXFormButton(caption, parent);
    button->setGeometry(left, top, 75, 25);
    return button;
}

} // namespace

TForm1::TForm1(FailureDisplay &failures, UrlOpener &urlOpener, ClipboardPort &clipboard,
               CreateHandler onCreate, QWidget *parent)
    // The editor exists before the chapter logic and the edit commands that work on it.
    : QWidget(parent), Memo1(new TbsSkinMemo(this)), m_guard(failures), m_chapters(*Memo1),
      m_editCommands(*Memo1, clipboard), m_onCreate(std::move(onCreate))
{
    createControls(urlOpener);
    // The stored skin is unpacked in memory before anything is drawn from it.
    bsSkinData1 = new TbsSkinData(this);
    bsCompressedStoredSkin1 = new TbsCompressedStoredSkin(this);
    bsCompressedStoredSkin1->loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
    bsSkinData1->setCompressedStoredSkin(bsCompressedStoredSkin1);
    // The frame goes round the finished window, growing it so the client area keeps its size.
    bsBusinessSkinForm1 = new TbsBusinessSkinForm(this, bsSkinData1);
    m_aboutPanel = std::make_unique<AboutPanel>(*this, *bsSkinPanel2);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls(UrlOpener &urlOpener)
{
    setWindowTitle(ApplicationTitle);

    bsSkinPanel1 = new TbsSkinPanel(this);
    bsSkinButton1 = makeButton(QStringLiteral("第一章"), bsSkinPanel1, 24, 48);
    bsSkinXFormButton1 = makeXFormButton(QStringLiteral("第二章"), bsSkinPanel1, 24, 82);
    bsSkinXFormButton2 = makeXFormButton(QStringLiteral("第三章"), bsSkinPanel1, 24, 117);
    bsSkinButton2 = makeButton(QStringLiteral("第四章"), bsSkinPanel1, 24, 152);
    bsSkinButton3 = makeButton(QStringLiteral("全选"), bsSkinPanel1, 24, 192);
    bsSkinButton4 = makeButton(QStringLiteral("复制"), bsSkinPanel1, 24, 226);
    bsSkinButton5 = makeButton(QStringLiteral("粘贴"), bsSkinPanel1, 24, 261);
    bsSkinButton6 = makeButton(QStringLiteral("关于"), bsSkinPanel1, 24, 296);

    bsSkinScrollBar1 = new TbsSkinScrollBar(this);

    bsSkinPanel2 = new TbsSkinPanel(this);
    bsSkinPanel2->setFrameShape(QFrame::Panel);
    bsSkinPanel2->setFrameShadow(QFrame::Raised);
    bsSkinPanel2->setGeometry(288, 104, 297, 217);
    bsSkinPanel2->hide();
    bsSkinStdLabel1 = new TbsSkinStdLabel(ApplicationTitle, bsSkinPanel2);
    bsSkinStdLabel1->setGeometry(33, 24, 265, 13);
    bsSkinLinkLabel1 =
        new TbsSkinLinkLabel(CommunitySiteHost, CommunitySiteUrl, urlOpener, bsSkinPanel2);
    bsSkinLinkLabel1->setGeometry(96, 48, 102, 14);
    bsSkinButton7 = makeButton(QStringLiteral("确定"), bsSkinPanel2, 110, 184);
    Memo2 = new TbsSkinMemo(bsSkinPanel2);
    Memo2->setGeometry(55, 80, 185, 89);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setPlainText(NoticeStoredLines.join(QLatin1Char('\n')));

    connect(bsSkinButton1, &QAbstractButton::clicked, this, &TForm1::bsSkinButton1Click);
    connect(bsSkinXFormButton1, &QAbstractButton::clicked, this, &TForm1::bsSkinXFormButton1Click);
    connect(bsSkinXFormButton2, &QAbstractButton::clicked, this, &TForm1::bsSkinXFormButton2Click);
    connect(bsSkinButton2, &QAbstractButton::clicked, this, &TForm1::bsSkinButton2Click);
    connect(bsSkinButton3, &QAbstractButton::clicked, this, &TForm1::bsSkinButton3Click);
    connect(bsSkinButton4, &QAbstractButton::clicked, this, &TForm1::bsSkinButton4Click);
    connect(bsSkinButton5, &QAbstractButton::clicked, this, &TForm1::bsSkinButton5Click);
    connect(bsSkinButton6, &QAbstractButton::clicked, this, &TForm1::bsSkinButton6Click);
    connect(bsSkinButton7, &QAbstractButton::clicked, this, &TForm1::bsSkinButton7Click);
    connect(Memo1, &TbsSkinMemo::changed, this, &TForm1::Memo1Change);

    move(206, 137);
    resize(DesignClientWidth, DesignClientHeight);
    layoutControls();
}

void TForm1::layoutControls()
{
    const QRect client = contentsRect();
    const int height = client.height();
    bsSkinPanel1->setGeometry(client.x(), client.y(), 121, height);
    bsSkinScrollBar1->setGeometry(client.x() + client.width() - 19, client.y(), 19, height);
    Memo1->setGeometry(client.x() + 121, client.y(), qMax(0, client.width() - 121 - 19), height);
    // The About panel keeps its centre's proportional place in the client area, rounded to
    // the nearest pixel with halves away from zero.
    const auto scaled = [](int design, int size, int designSize) {
        return (2 * design * size + designSize) / (2 * designSize);
    };
    bsSkinPanel2->move(client.x() + scaled(436, client.width(), DesignClientWidth) - 148,
                       client.y() + scaled(212, client.height(), DesignClientHeight) - 108);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TForm1::FormCreate()
{
    m_guard.run([this] {
        if (m_onCreate)
            m_onCreate(*this);
    });
}

void TForm1::Memo1Change()
{
    m_guard.run([this] { m_chapters.Memo1Change(); });
}

void TForm1::bsSkinButton1Click()
{
    m_guard.run([this] { m_chapters.SwitchToChapter(1); });
}

void TForm1::bsSkinXFormButton1Click()
{
    m_guard.run([this] { m_chapters.SwitchToChapter(2); });
}

void TForm1::bsSkinXFormButton2Click()
{
    m_guard.run([this] { m_chapters.SwitchToChapter(3); });
}

void TForm1::bsSkinButton2Click()
{
    m_guard.run([this] { m_chapters.SwitchToChapter(4); });
}

void TForm1::bsSkinButton3Click()
{
    m_guard.run([this] { m_editCommands.selectAll(); });
}

void TForm1::bsSkinButton4Click()
{
    m_guard.run([this] { m_editCommands.copy(); });
}

void TForm1::bsSkinButton5Click()
{
    m_guard.run([this] { m_editCommands.paste(); });
}

void TForm1::bsSkinButton7Click()
{
    m_guard.run([this] { m_aboutPanel->hide(); });
}

void TForm1::bsSkinButton6Click()
{
    m_guard.run([this] { m_aboutPanel->show(); });
}
