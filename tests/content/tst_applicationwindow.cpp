// The application window's size limits, on a screen as large as an ordinary office monitor (the
// offscreen platform's own screen is 800 by 600, smaller than the window's minimum).
#include "ShellTestBase.h"

#include "OffscreenScreen.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestApplicationWindow : public ShellTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void minimumSize_keepsTheAboutFormWhole();
};

void TestApplicationWindow::initTestCase()
{
    prepareFormTests();
    // The screen is set up in main before the application exists; this checks that the run really
    // got the 1600 by 1200 screen and not the platform's 800 by 600 one.
    QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1600, 1200));
}

void TestApplicationWindow::init()
{
    initShell();
}

void TestApplicationWindow::cleanup()
{
    cleanupShell();
}

void TestApplicationWindow::minimumSize_keepsTheAboutFormWhole()
{
    QVERIFY(load());
    QQuickItem *toolbar = item(QStringLiteral("toolbar"));
    QVERIFY(toolbar);
    // Beside the toolbar there is room for the About form (715 px) with a margin.
    QCOMPARE(m_window->minimumWidth(), int(toolbar->width()) + 760);
    QCOMPARE(m_window->minimumHeight(), 600);

    m_window->resize(m_window->minimumSize());
    // Waits for the content to take the new size before About opens, so its placement is worked
    // out in the smallest window.
    QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(m_window->minimumSize()));
    QMetaObject::invokeMethod(mainWindow(), "showAbout");
    QObject *about = find(QStringLiteral("fmAbout"));
    QVERIFY(about);
    QTRY_VERIFY(about->property("opened").toBool());
    auto *main = qobject_cast<QQuickItem *>(mainWindow());
    const QRectF shown(about->property("x").toReal(), about->property("y").toReal(), about->property("width").toReal(),
        about->property("height").toReal());
    // The rectangle of About, taken in mainWindow's coordinates, must lie wholly inside
    // mainWindow.
    QVERIFY2(QRectF(0, 0, main->width(), main->height()).contains(shown),
        qPrintable(QStringLiteral("about %1x%2 at %3,%4 in %5x%6")
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(main->width())
                       .arg(main->height())));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/Application-minimum.png")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    // Called before QGuiApplication is constructed, with dir kept alive for the whole of main; if
    // the screen cannot be set up, the run ends with code 2.
    if (!useOffscreenScreen(dir, "office", 1600, 1200))
        return 2;
    QGuiApplication application(argc, argv);
    TestApplicationWindow test;
    // A hand-written main replaces QTEST_MAIN here, so this macro keeps QFINDTESTDATA able to find
    // files beside the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_applicationwindow.moc"
