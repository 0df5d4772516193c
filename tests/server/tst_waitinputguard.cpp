#include "DemoServer.h"
#include "Storage.h"
#include "TypedKeys.h"
#include "WaitInputGuard.h"
#include "vorelutils.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

/**
 * A window that writes down what it gets: typed text, "<Enter>" for Return, "<Ins>" for Insert, "^" for
 * a release. Given a key that starts a wait, its press handler waits for the server as a form's save does.
 */
class TypingWindow : public QWindow
{
public:
    QString typed;
    QString released;
    int mousePresses = 0;
    int mouseReleases = 0;
    QHash<int, std::function<void()>> onKey;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return)
            typed += QStringLiteral("<Enter>");
        else if (event->key() == Qt::Key_Insert)
            typed += QStringLiteral("<Ins>");
        else if (event->key() == Qt::Key_Right)
            typed += QStringLiteral("<Right>");
        else
            typed += event->text();
        if (onKey.contains(event->key()))
            onKey.value(event->key())();
    }
    void keyReleaseEvent(QKeyEvent *event) override { released += event->text().isEmpty() ? "^" : event->text(); }
    void mousePressEvent(QMouseEvent *) override { ++mousePresses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++mouseReleases; }
};

} // namespace

class TestWaitInputGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void keys_heldDuringWaitAndDeliveredInOrder_data();
    void keys_heldDuringWaitAndDeliveredInOrder();
    void keys_afterTheWaitQueueBehindHeldOnes();
    void keys_droppedWithNoticeOnceTheirWindowChanged_data();
    void keys_droppedWithNoticeOnceTheirWindowChanged();
    void keys_typedAfterABoxOpenedReachTheBox();
    void keys_atAWindowAlreadyClosedDroppedWithNotice();
    void shortcuts_heldAndDeliveredInOrder();
    void shortcuts_repeatOfTheOneThatStartedTheWaitDropped();
    void autoRepeat_countsOnce();
    void droppedRelease_swallowsOnlyItsOwn();
    void pressesDroppedButMouseReleasesPass();
    void backgroundWait_leavesInputAlone();
    void runInOrder_keepsItsPlaceAmongHeldKeys();
    void runInOrder_droppedOnceAWindowOpened();

private:
    /** Runs a find that the server answers late; during is called once the wait has begun. */
    bool waitForServer(const std::function<void()> &during);
    /** Types text into the window as the platform delivers keys: press and release, one after the other. */
    void type(const QString &keys);

    DemoServer *m_server = nullptr;
    Storage *m_storage = nullptr;
    TypingWindow *m_window = nullptr;
    /** How many keys the guard said it dropped since the test began. */
    int m_dropped = 0;
};

void TestWaitInputGuard::initTestCase()
{
    QDir(Vorel::getDataFolder()).removeRecursively();
    m_server = new DemoServer(this);
    // Late enough that every key a test sends during a wait arrives while it runs.
    QVERIFY2(m_server->start({"--delay", "300"}), qPrintable(m_server->errorString()));
    m_storage = new Storage(QJsonObject());
    QVERIFY(m_storage->connectToServer(m_server->address()));
    QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
}

void TestWaitInputGuard::cleanupTestCase()
{
    delete m_storage;
    m_server->stop();
}

void TestWaitInputGuard::init()
{
    m_window = new TypingWindow;
    m_window->resize(200, 100);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_dropped = 0;
    WaitInputGuard::setDropNotice([this](int dropped) { m_dropped += dropped; });
}

void TestWaitInputGuard::cleanup()
{
    // Nothing a test typed may still wait to be delivered into the next one.
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    delete m_window;
    m_window = nullptr;
}

bool TestWaitInputGuard::waitForServer(const std::function<void()> &during)
{
    bool ranDuring = false;
    QTimer::singleShot(0, this, [&] {
        ranDuring = m_storage->busy && WaitInputGuard::isHolding();
        during();
    });
    FindQuery query;
    query.recordType = QStringLiteral("SalesGroup");
    const StorageResult result = m_storage->find(query);
    return ranDuring && result.failed == 0;
}

void TestWaitInputGuard::type(const QString &keys)
{
    TypedKeys::type(m_window, keys);
}

void TestWaitInputGuard::keys_heldDuringWaitAndDeliveredInOrder_data()
{
    QTest::addColumn<int>("startKey");
    QTest::addColumn<QString>("typedDuringWait");
    QTest::addColumn<QString>("expected");

    // A keyboard scanner: the lookup at one digit waits, the rest of the code and its Enter come meanwhile.
    QTest::newRow("a code typed on at scanner speed") << int(Qt::Key_3) << "1\r"
                                                      << "31<Enter>";
    // Typed keys never count as a second command, even the same digit again.
    QTest::newRow("the digit that started the wait typed again") << int(Qt::Key_3) << "33"
                                                                 << "333";
    // A second Enter on a save that waits would save again.
    QTest::newRow("Enter pressed again while its save waits") << int(Qt::Key_Return) << "\r"
                                                              << "<Enter>";
    QTest::newRow("Enter pressed again, then typing") << int(Qt::Key_Return) << "\r46"
                                                      << "<Enter>46";
    // After other keys an Enter is the operator's next command: it waits its turn.
    QTest::newRow("Enter after other keys") << int(Qt::Key_Return) << "46\r"
                                            << "<Enter>46<Enter>";
    QTest::newRow("Insert pressed again") << int(Qt::Key_Insert) << "\x01"
                                          << "<Ins>";
}

void TestWaitInputGuard::keys_heldDuringWaitAndDeliveredInOrder()
{
    QFETCH(int, startKey);
    QFETCH(QString, typedDuringWait);
    QFETCH(QString, expected);

    bool waited = false;
    m_window->onKey.insert(startKey, [&] {
        if (waited)
            return;
        waited = true;
        QVERIFY(waitForServer([&] { type(typedDuringWait); }));
        // Nothing typed during the wait reaches the window inside the handler that waited.
        QCOMPARE(m_window->released, QString());
    });
    QTest::keyClick(m_window, Qt::Key(startKey));

    QVERIFY(waited);
    QTRY_COMPARE(m_window->typed, expected);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, expected);
}

void TestWaitInputGuard::keys_afterTheWaitQueueBehindHeldOnes()
{
    // A held key whose own handler waits again: what is typed then stays behind every key typed before it,
    // the one typed between the two waits among them.
    bool secondWait = false;
    m_window->onKey.insert(Qt::Key_5, [&] {
        if (secondWait)
            return;
        secondWait = true;
        QVERIFY(waitForServer([&] { type("89"); }));
    });
    QVERIFY(waitForServer([&] { type("4567"); }));
    // Typed after the wait, before the held keys are delivered.
    type("0");

    QTRY_COMPARE(m_window->typed, QStringLiteral("4567089"));
    QVERIFY(secondWait);
}

void TestWaitInputGuard::keys_droppedWithNoticeOnceTheirWindowChanged_data()
{
    QTest::addColumn<QString>("change");

    // A save that went through closes its form: what was typed ahead into it must not act in the list under it.
    QTest::newRow("the window typed in closed") << "close";
    // A failed save shows its error, a read shows its question: keys typed before must not answer them.
    QTest::newRow("a box opened over it") << "box";
    QTest::newRow("a box opened and closed again") << "box closed";
    QTest::newRow("the keyboard went to another window") << "focus";
}

void TestWaitInputGuard::keys_droppedWithNoticeOnceTheirWindowChanged()
{
    QFETCH(QString, change);
    TypingWindow other;
    other.resize(200, 100);
    if (change == QLatin1String("focus")) {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    QVERIFY(waitForServer([&] {
        type("12\r");
        if (change == QLatin1String("close"))
            m_window->hide();
        if (change != QLatin1String("focus"))
            other.show();
        if (change == QLatin1String("box closed"))
            other.hide();
        (change == QLatin1String("box closed") ? static_cast<QWindow *>(m_window) : &other)->requestActivate();
    }));
    QVERIFY(
        QTest::qWaitForWindowActive(change == QLatin1String("box closed") ? static_cast<QWindow *>(m_window) : &other));
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, QString());
    QCOMPARE(other.typed, QString());
    QCOMPARE(m_dropped, 3);

    // Keys typed once the wait is over go where they are typed.
    QVERIFY(QGuiApplication::focusWindow());
    TypedKeys::type(QGuiApplication::focusWindow(), "7");
    QCOMPARE(m_window->typed + other.typed, QStringLiteral("7"));
}

void TestWaitInputGuard::keys_typedAfterABoxOpenedReachTheBox()
{
    // Typed before the box, a key goes nowhere; typed into the box while it is on screen, it is the box's.
    TypingWindow box;
    box.resize(200, 100);
    QVERIFY(waitForServer([&] {
        type("1");
        box.show();
        box.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        TypedKeys::type(&box, "\r");
    }));
    QTRY_COMPARE(box.typed, QStringLiteral("<Enter>"));
    QCOMPARE(m_window->typed, QString());
    QCOMPARE(m_dropped, 1);
}

void TestWaitInputGuard::keys_atAWindowAlreadyClosedDroppedWithNotice()
{
    // Escape closed the form and Insert came at once, before the platform moved the keyboard to the window
    // under it: no wait runs, but the key goes nowhere, and the operator is told.
    m_window->hide();
    type("\x01");
    QCOMPARE(m_window->typed, QString());
    QCOMPARE(m_window->released, QString());
    QCOMPARE(m_dropped, 1);
}

void TestWaitInputGuard::shortcuts_heldAndDeliveredInOrder()
{
    // A line typed at scanner speed ends with the form's save shortcut: it comes after the keys before it.
    QShortcut save(QKeySequence(Qt::CTRL | Qt::Key_S), m_window);
    connect(&save, &QShortcut::activated, this, [&] { m_window->typed += QStringLiteral("<Save>"); });
    QVERIFY(waitForServer([&] {
        type("12");
        QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier);
        type("3");
    }));
    QTRY_COMPARE(m_window->typed, QStringLiteral("12<Save>3"));
    QCOMPARE(m_dropped, 0);
}

void TestWaitInputGuard::shortcuts_repeatOfTheOneThatStartedTheWaitDropped()
{
    QShortcut save(QKeySequence(Qt::CTRL | Qt::Key_S), m_window);
    int saves = 0;
    connect(&save, &QShortcut::activated, this, [&] {
        if (++saves == 1)
            QVERIFY(waitForServer([&] { QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier); }));
    });
    QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(saves, 1);

    // Pressed again after its wait, it runs again.
    QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(saves, 2);
}

void TestWaitInputGuard::autoRepeat_countsOnce()
{
    // An arrow held down through a long wait moves once, not once for every repeat the keyboard sent.
    QVERIFY(waitForServer([&] {
        QTest::simulateEvent(m_window, true, Qt::Key_Right, Qt::NoModifier, QString(), false, -1);
        for (int i = 0; i < 40; ++i) {
            QTest::simulateEvent(m_window, false, Qt::Key_Right, Qt::NoModifier, QString(), true, -1);
            QTest::simulateEvent(m_window, true, Qt::Key_Right, Qt::NoModifier, QString(), true, -1);
        }
        QTest::simulateEvent(m_window, false, Qt::Key_Right, Qt::NoModifier, QString(), false, -1);
    }));
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, QStringLiteral("<Right>"));
    QCOMPARE(m_window->released, QStringLiteral("^"));
}

void TestWaitInputGuard::droppedRelease_swallowsOnlyItsOwn()
{
    // A second Enter pressed during its save is dropped; its release never came (the platform lost it). An
    // Enter typed during a later wait is whole: press and release.
    bool waited = false;
    m_window->onKey.insert(Qt::Key_Return, [&] {
        if (waited)
            return;
        waited = true;
        QVERIFY(waitForServer(
            [&] { QTest::simulateEvent(m_window, true, Qt::Key_Return, Qt::NoModifier, QString(), false, -1); }));
    });
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, QStringLiteral("<Enter>"));
    m_window->released.clear();

    QVERIFY(waitForServer([&] { type("4\r"); }));
    QTRY_COMPARE(m_window->typed, QStringLiteral("<Enter>4<Enter>"));
    QTRY_COMPARE(m_window->released, QStringLiteral("4\r"));
}

void TestWaitInputGuard::pressesDroppedButMouseReleasesPass()
{
    const QPoint inside(10, 10);
    QVERIFY(waitForServer([&] {
        QTest::mousePress(m_window, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, inside);
        QTest::mouseDClick(m_window, Qt::LeftButton, {}, inside);
    }));
    QCOMPARE(m_window->mousePresses, 0);
    QVERIFY(m_window->mouseReleases >= 1);

    // After the wait every press passes again.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, inside);
    QCOMPARE(m_window->mousePresses, 1);
}

void TestWaitInputGuard::backgroundWait_leavesInputAlone()
{
    // The program's own long work (the goods import folder) leaves the operator's keys and clicks alone:
    // the exit question among them.
    ++m_storage->backgroundDepth;
    bool ranDuring = false;
    QTimer::singleShot(0, this, [&] {
        ranDuring = m_storage->busy;
        type("7\r");
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(10, 10));
    });
    FindQuery query;
    query.recordType = QStringLiteral("SalesGroup");
    const StorageResult result = m_storage->find(query);
    --m_storage->backgroundDepth;
    QCOMPARE(result.failed, 0);
    QVERIFY(ranDuring);
    QCOMPARE(m_window->typed, QStringLiteral("7<Enter>"));
    QCOMPARE(m_window->mousePresses, 1);
}

void TestWaitInputGuard::runInOrder_keepsItsPlaceAmongHeldKeys()
{
    // A code of the serial scanner read during a wait comes after the keys typed before it.
    QVERIFY(waitForServer([&] {
        type("12");
        WaitInputGuard::runInOrder(m_window, [&] { m_window->typed += QStringLiteral("[scan]"); });
        type("3");
    }));
    QTRY_COMPARE(m_window->typed, QStringLiteral("12[scan]3"));

    bool ranAtOnce = false;
    WaitInputGuard::runInOrder(m_window, [&] { ranAtOnce = true; });
    QVERIFY(ranAtOnce);
}

void TestWaitInputGuard::runInOrder_droppedOnceAWindowOpened()
{
    // A code the serial scanner read during a save whose error then opened is no answer to the error.
    TypingWindow box;
    box.resize(200, 100);
    bool ran = false;
    QVERIFY(waitForServer([&] {
        WaitInputGuard::runInOrder(m_window, [&] { ran = true; });
        box.show();
    }));
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QVERIFY(!ran);
    QCOMPARE(m_dropped, 1);
}

QTEST_MAIN(TestWaitInputGuard)
#include "tst_waitinputguard.moc"
