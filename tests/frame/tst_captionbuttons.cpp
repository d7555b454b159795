#include "frame/captionbuttons.h"

#include <QTest>

Q_DECLARE_METATYPE(FrameButton)

class TestCaptionButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What each button is in the window's normal and maximized states: the command a click
    // runs (-1: none, the button opens the menu), the skin's picture and the accessible name
    // of a button without a command.
    void faces_data()
    {
        QTest::addColumn<FrameButton>("button");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("name");
        using Picture = SkinNames::CaptionButton;
        const auto row = [](const char *tag, FrameButton button, bool maximized, int command,
                            Picture picture) -> QTestData & {
            return QTest::newRow(tag) << button << maximized << command << int(picture);
        };
        row("system menu", FrameButton::SystemMenu, false, -1, Picture::SystemMenu)
            << QStringLiteral("系统菜单");
        row("system menu, maximized", FrameButton::SystemMenu, true, -1, Picture::SystemMenu)
            << QStringLiteral("系统菜单");
        row("minimize", FrameButton::Minimize, false, int(SystemCommand::Minimize),
            Picture::Minimize)
            << QString();
        row("minimize, maximized", FrameButton::Minimize, true, int(SystemCommand::Minimize),
            Picture::Minimize)
            << QString();
        row("maximize", FrameButton::Maximize, false, int(SystemCommand::Maximize),
            Picture::Maximize)
            << QString();
        row("maximize, maximized: restores", FrameButton::Maximize, true,
            int(SystemCommand::Restore), Picture::Restore)
            << QString();
        row("close", FrameButton::Close, false, int(SystemCommand::Close), Picture::Close)
            << QString();
        row("close, maximized", FrameButton::Close, true, int(SystemCommand::Close), Picture::Close)
            << QString();
    }
    void faces()
    {
        QFETCH(FrameButton, button);
        QFETCH(bool, maximized);
        QFETCH(int, command);
        QFETCH(int, picture);
        QFETCH(QString, name);
        const CaptionButtonInfo &info = captionButton(button);
        QCOMPARE(info.button, button);
        const CaptionButtonFace &face = info.face(maximized);
        QCOMPARE(face.command ? int(*face.command) : -1, command);
        QCOMPARE(int(face.picture), picture);
        QCOMPARE(info.name.toString(), name);
    }

    // The buttons lie in the table's order, left to right, and each one's zone leads back to
    // it, so the hit test, the painting and a screen reader's child order agree.
    void orderAndZones()
    {
        const FrameLayout layout(FrameMetrics(), QSize(870, 479));
        int previousLeft = -1;
        for (std::size_t i = 0; i < CaptionButtons.size(); ++i) {
            const CaptionButtonInfo &info = CaptionButtons.at(i);
            QCOMPARE(captionButtonIndex(info.button), i);
            QCOMPARE(buttonAt(info.zone), std::optional<FrameButton>(info.button));
            const QRect rect = layout.buttonRect(info.button);
            QCOMPARE(layout.hitTest(rect.center(), true), info.zone);
            QVERIFY(rect.x() > previousLeft);
            previousLeft = rect.x();
        }
        QCOMPARE(buttonAt(FrameZone::Caption), std::nullopt);
    }
};

QTEST_MAIN(TestCaptionButtons)
#include "tst_captionbuttons.moc"
