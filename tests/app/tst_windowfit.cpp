// Windows kept wholly on their screen, frame included: the places a remembered size, a larger font or a
// smaller screen leave, and a real window fitted when it is shown.
#include "WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>

class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void fitted_data();
    void fitted();
    void watchApplication_fitsEveryWindowEachTimeItIsShown();
    void watchApplication_sizableWindowKeepsItsLargestSize_data();
    void watchApplication_sizableWindowKeepsItsLargestSize();
};

void TestWindowFit::fitted_data()
{
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    const QMargins titled(1, 20, 1, 1);
    const QRect screen(0, 0, 1600, 1000);
    QTest::newRow("a window inside stays as it is")
        << QRect(100, 100, 800, 600) << titled << screen << QRect(100, 100, 800, 600);
    QTest::newRow("the title bar above the screen comes down, the window as high as the room")
        << QRect(0, 0, 1584, 1000) << titled << screen << QRect(1, 20, 1584, 979);
    QTest::newRow("a place of a larger screen on a smaller one")
        << QRect(8, 30, 1584, 960) << titled << QRect(0, 0, 1280, 800) << QRect(1, 20, 1278, 779);
    QTest::newRow("a report window hanging below the bottom moves up")
        << QRect(300, 220, 1000, 787) << titled << screen << QRect(300, 212, 1000, 787);
    QTest::newRow("past the right edge moves left")
        << QRect(900, 100, 800, 600) << titled << screen << QRect(799, 100, 800, 600);
    QTest::newRow("left of the screen moves right")
        << QRect(-300, 100, 800, 600) << titled << screen << QRect(1, 100, 800, 600);
    QTest::newRow("a frameless form larger than the screen")
        << QRect(0, 0, 1333, 711) << QMargins() << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600);
    QTest::newRow("a second screen to the right, a panel at its top")
        << QRect(1500, 0, 800, 600) << titled << QRect(1600, 30, 1280, 770) << QRect(1601, 50, 800, 600);
}

void TestWindowFit::fitted()
{
    QFETCH(QRect, client);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(WindowFit::fitted(client, frame, available), expected);
}

void TestWindowFit::watchApplication_fitsEveryWindowEachTimeItIsShown()
{
    WindowFit::watchApplication();
    WindowFit::watchApplication();
    QCOMPARE(qApp->findChildren<WindowFit *>().size(), 1);
    QWindow window;
    const QRect available = window.screen()->availableGeometry();
    // A fixed size, as the forms have, larger than the screen, at a place beyond it.
    const QSize big = available.size() + QSize(200, 100);
    window.setMinimumSize(big);
    window.setMaximumSize(big);
    window.setGeometry(QRect(available.topLeft() + QPoint(500, 400), big));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::limitMs()));
    QTRY_COMPARE(window.geometry(), available.marginsRemoved(window.frameMargins()));

    // Moved off the screen while it is hidden, it is brought back when shown again.
    window.hide();
    window.setPosition(available.topLeft() - QPoint(300, 300));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::limitMs()));
    QTRY_VERIFY(available.contains(window.frameGeometry()));
}

void TestWindowFit::watchApplication_sizableWindowKeepsItsLargestSize_data()
{
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("size");
    // The smallest size, the place from the corner of the room and the size the window is given.
    QTest::newRow("a window past the right edge") << QSize(200, 150) << QPoint(500, 100) << QSize(400, 300);
    QTest::newRow("a window whose smallest size the room cannot hold")
        << QSize(10000, 10000) << QPoint(0, 0) << QSize(10000, 10000);
}

// Fitted onto the screen, a window the operator may size can still be made larger there: only its
// smallest size gives way to the room there is.
void TestWindowFit::watchApplication_sizableWindowKeepsItsLargestSize()
{
    QFETCH(QSize, smallest);
    QFETCH(QPoint, offset);
    QFETCH(QSize, size);
    WindowFit::watchApplication();
    QWindow window;
    const QRect available = window.screen()->availableGeometry();
    window.setMinimumSize(smallest);
    window.setGeometry(QRect(available.topLeft() + offset, size));
    const QSize largest = window.maximumSize();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::limitMs()));
    QTRY_VERIFY(available.contains(window.frameGeometry()));
    QCOMPARE(window.maximumSize(), largest);
    QCOMPARE(window.minimumSize(), smallest.boundedTo(window.size()));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
