#include "DemoServer.h"
#include "Storage.h"
#include "TypedKeys.h"
#include "WaitInputGuard.h"
#include "WaitRules.h"
#include "vorelutils.h"

#include <QDir>
#include <QElapsedTimer>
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
    /** Every key pressed, in order. */
    QList<int> keys;
    int mousePresses = 0;
    int mouseReleases = 0;
    QHash<int, std::function<void()>> onKey;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        if (event->key() == Qt::Key_Return)
            typed += QStringLiteral("<Enter>");
        else if (event->key() == Qt::Key_Insert)
            typed += QStringLiteral("<Ins>");
        else if (event->key() == Qt::Key_Right)
            typed += QStringLiteral("<Right>");
        else if (event->key() == Qt::Key_Down)
            typed += QStringLiteral("<Down>");
        else
            typed += event->text();
        if (onKey.contains(event->key()))
            onKey.value(event->key())();
    }
    void keyReleaseEvent(QKeyEvent *event) override { released += event->text().isEmpty() ? "^" : event->text(); }
    void mousePressEvent(QMouseEvent *) override { ++mousePresses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++mouseReleases; }
};

/** A key as the keyboard gives it: its code and the text it types. */
struct KeyKind
{
    int key = 0;
    QString text;
    QString name;
};

/**
 * Every key an operator or a scanner can press: the digits, the Latin letters, every printable sign, the named
 * keys of a keyboard and the function keys.
 */
QList<KeyKind> everyKey()
{
    QList<KeyKind> keys;
    for (char32_t code = 0x21; code < 0x7f; ++code) {
        const QChar character(code);
        keys.append({int(character.toUpper().unicode()), QString(character), QString(character)});
    }
    keys.append({Qt::Key_Space, QStringLiteral(" "), QStringLiteral("Space")});
    // The keyboard's named keys, Escape to PageDown, come one after the other in Qt's numbering.
    for (int key = Qt::Key_Escape; key <= Qt::Key_PageDown; ++key) {
        const QString name = QKeySequence(key).toString();
        const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
            : key == Qt::Key_Tab                                           ? QStringLiteral("\t")
            : key == Qt::Key_Backspace                                     ? QStringLiteral("\b")
            : key == Qt::Key_Escape                                        ? QStringLiteral("\x1b")
                                                                           : QString();
        keys.append({key, text, name.isEmpty() ? QString::number(key, 16) : name});
    }
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
        keys.append({key, QString(), QKeySequence(key).toString()});
    return keys;
}

/** Presses and releases a key stamped msAfter the key before it, as typeAt does. */
void pressAt(QWindow *window, const KeyKind &key, int msAfter)
{
    TypedKeys::keyAt(window, key.key, key.text, msAfter);
}

/** A key that types a character: a digit, a letter or a sign. */
bool typesACharacter(const KeyKind &key)
{
    return key.text.size() == 1 && key.text.at(0).isPrint() && key.key != Qt::Key_Space;
}

/** Longer than any typist's gap between two keys meant together (80-300 ms): the operator has paused. */
constexpr int kPauseMs = 1500;

/**
 * A question on screen and the keys pressed at it, judged by the rules alone as the guard judges them: the box
 * shows at boxShownAtMs, and each key comes at its own time on the same clock.
 */
struct QuestionAtKeys
{
    long long boxShownAtMs = 0;
    WaitRules::DroppedRun run;

    /** True when the key reaches the question. */
    bool press(int key, long long atMs)
    {
        WaitRules::Press press;
        press.key = key;
        press.answers = WaitRules::isAnswerKey(key);
        press.at.clockMs = atMs;
        press.boxAgeMs = WaitRules::boxAgeAt(atMs, boxShownAtMs);
        const WaitRules::PressFacts pressed = WaitRules::pressFacts(run, press);
        WaitRules::Facts facts;
        facts.boxUnread = pressed.boxUnread;
        facts.sequenceDropped = pressed.inDroppedRun;
        facts.questionOpen = true;
        const auto arrival = press.answers ? WaitRules::Arrival::Answer : WaitRules::Arrival::Key;
        const WaitRules::Outcome outcome = WaitRules::decide(WaitRules::waitingOf(facts, arrival), arrival);
        run = WaitRules::runAfter(run, press, outcome == WaitRules::Outcome::Drop);
        return outcome == WaitRules::Outcome::Pass;
    }
};

} // namespace

Q_DECLARE_METATYPE(WaitRules::Waiting)
Q_DECLARE_METATYPE(WaitRules::Arrival)
Q_DECLARE_METATYPE(WaitRules::Outcome)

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
    void inputRows_asTheTableSays_data();
    void inputRows_asTheTableSays();
    void box_keysTypedDuringTheWaitNeverAnswerIt_data();
    void box_keysTypedDuringTheWaitNeverAnswerIt();
    void box_burstThatMeetsItDroppedWhole_data();
    void box_burstThatMeetsItDroppedWhole();
    void box_readThenABurstDuringAWait_droppedWhole();
    void click_keysAfterItDroppedWithIt_data();
    void click_keysAfterItDroppedWithIt();
    void everyKey_atEachPlaceAndSpeed_data();
    void everyKey_atEachPlaceAndSpeed();
    void everyKey_droppedSequenceAtEachPaceAndBoxAge_data();
    void everyKey_droppedSequenceAtEachPaceAndBoxAge();
    void box_answeredByTheSameKeyPressedAgain_data();
    void box_answeredByTheSameKeyPressedAgain();
    void boxes_countedWhileOnScreenOnly();
    void blockedWindow_keysAreTheBoxsAndItsShortcutsNeverRun();
    void everyKey_pressedAgainDuringItsWait_reachesTheWindowOrIsTold();
    void box_keyJudgedByWhenItCameNotWhenItReachedTheBox();
    void box_keyJudgedByWhenTypedHoweverLateTheProgramReadsIt_data();
    void box_keyJudgedByWhenTypedHoweverLateTheProgramReadsIt();
    void stampClock_keyTypedBeforeTheBoxWasReadNeverAnswersIt_data();
    void stampClock_keyTypedBeforeTheBoxWasReadNeverAnswersIt();
    void stampClock_stampsOfAnotherClock_data();
    void stampClock_stampsOfAnotherClock();
    void stampClock_keyWithoutStampOrNeverToldOfTypedWhenRead();
    void keyTime_gapAcrossTheClocksStartAgain_data();
    void keyTime_gapAcrossTheClocksStartAgain();
    void box_raisedDuringItsWait_repeatOfItsKeyToldThenAnsweredByHand_data();
    void box_raisedDuringItsWait_repeatOfItsKeyToldThenAnsweredByHand();
    void formOpening_keysTypedMeanwhileGoIntoIt_data();
    void formOpening_keysTypedMeanwhileGoIntoIt();
    void windowClosed_keyRightAfterGoesWhereTheKeyboardArrives();
    void waiting_oneAnswerForTheStorageAndTheKeys_data();
    void waiting_oneAnswerForTheStorageAndTheKeys();

private:
    /** Runs a find that the server answers late; during is called once the wait has begun. */
    bool waitForServer(const std::function<void()> &during);
    /** Types text into the window as the platform delivers keys: press and release, one after the other. */
    void type(const QString &keys);

    DemoServer *m_server = nullptr;
    Storage *m_storage = nullptr;
    TypingWindow *m_window = nullptr;
    /** A question drawn inside the window, as a list the program asks with is: on screen while "visible" holds. */
    QObject m_box;
    /** How many keys, and clicks, the guard said it dropped since the test began. */
    int m_dropped = 0;
    int m_clicksDropped = 0;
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
    m_clicksDropped = 0;
    m_box.setProperty("visible", true);
    WaitInputGuard::setDropNotice([this](int keys, int clicks, bool) {
        m_dropped += keys;
        m_clicksDropped += clicks;
    });
}

void TestWaitInputGuard::cleanup()
{
    // Nothing a test typed may still wait to be delivered into the next one, and its question has gone.
    m_box.setProperty("visible", false);
    QTRY_VERIFY(!WaitInputGuard::isHolding() && !WaitInputGuard::isReadingBox());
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

    // Keys typed once the wait is over, after a pause, go where they are typed.
    QVERIFY(QGuiApplication::focusWindow());
    TypedKeys::typeAt(QGuiApplication::focusWindow(), "7", 0, 1500);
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
    // Told once: its double-click is the same click.
    QCOMPARE(m_clicksDropped, 1);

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

void TestWaitInputGuard::inputRows_asTheTableSays_data()
{
    using WaitRules::Arrival;
    using WaitRules::Outcome;
    using WaitRules::Waiting;
    QTest::addColumn<Waiting>("waiting");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("nothing waits, a key passes") << Waiting::Nothing << Arrival::Key << Outcome::Pass;
    QTest::newRow("nothing waits, a click passes") << Waiting::Nothing << Arrival::Click << Outcome::Pass;
    QTest::newRow("held keys queued, a key is held behind them")
        << Waiting::HeldKeysQueued << Arrival::Key << Outcome::Hold;
    QTest::newRow("held keys queued, a click is dropped") << Waiting::HeldKeysQueued << Arrival::Click << Outcome::Drop;
    QTest::newRow("the operator's action waits, a key is held")
        << Waiting::OperatorAction << Arrival::Key << Outcome::Hold;
    QTest::newRow("the operator's action waits, a click is dropped")
        << Waiting::OperatorAction << Arrival::Click << Outcome::Drop;
    QTest::newRow("a click was dropped during the wait, a key after it goes with it")
        << Waiting::OperatorActionClickDropped << Arrival::Key << Outcome::Drop;
    QTest::newRow("a click was dropped during the wait, a second click too")
        << Waiting::OperatorActionClickDropped << Arrival::Click << Outcome::Drop;
    QTest::newRow("a box not yet readable, a key is dropped") << Waiting::UnreadBox << Arrival::Key << Outcome::Drop;
    QTest::newRow("a box not yet readable, a click passes") << Waiting::UnreadBox << Arrival::Click << Outcome::Pass;
}

void TestWaitInputGuard::inputRows_asTheTableSays()
{
    using WaitRules::Arrival;
    using WaitRules::Outcome;
    using WaitRules::Waiting;
    QFETCH(Waiting, waiting);
    QFETCH(Arrival, arrival);
    QFETCH(Outcome, outcome);
    QCOMPARE(WaitRules::decide(waiting, arrival), outcome);

    // The guard in that state, given a "5" or a click.
    const QPoint inside(10, 10);
    bool atOnce = false;
    const auto arrive = [&] {
        if (arrival == Arrival::Key)
            type("5");
        else
            QTest::mouseClick(m_window, Qt::LeftButton, {}, inside);
        atOnce = m_window->typed.contains(QLatin1Char('5')) || m_window->mousePresses > 0;
    };
    switch (waiting) {
    case Waiting::Nothing:
        arrive();
        break;
    case Waiting::HeldKeysQueued:
        QVERIFY(waitForServer([&] { type("1"); }));
        arrive();
        break;
    case Waiting::OperatorAction:
        QVERIFY(waitForServer(arrive));
        break;
    case Waiting::OperatorActionClickDropped:
        QVERIFY(waitForServer([&] {
            QTest::mouseClick(m_window, Qt::LeftButton, {}, inside);
            arrive();
        }));
        break;
    case Waiting::UnreadBox:
        WaitInputGuard::noteBoxShown(&m_box);
        arrive();
        break;
    default:
        QFAIL("the input guard leaves the program's own work and the sign-in to the storage");
    }
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    const bool reached = m_window->typed.contains(QLatin1Char('5')) || m_window->mousePresses > 0;
    switch (outcome) {
    case Outcome::Pass:
        QVERIFY(atOnce);
        break;
    case Outcome::Hold:
        // After the wait, behind what was held before it.
        QVERIFY(waiting == Waiting::HeldKeysQueued || !atOnce);
        QCOMPARE(m_window->typed, waiting == Waiting::HeldKeysQueued ? QStringLiteral("15") : QStringLiteral("5"));
        break;
    case Outcome::Drop:
        QVERIFY(!reached);
        // Told: the key itself, or the click.
        QVERIFY(arrival == Arrival::Key ? m_dropped == 1 : m_clicksDropped == 1);
        break;
    default:
        QFAIL("no such outcome for input");
    }
}

void TestWaitInputGuard::box_keysTypedDuringTheWaitNeverAnswerIt_data()
{
    QTest::addColumn<QString>("keys");

    // The question is a list drawn inside the window the keys were typed in: no window opens.
    QTest::newRow("Enter chooses no entry") << "\r";
    QTest::newRow("Down and Enter choose no entry") << "\x03\r";
    QTest::newRow("a code and its Enter") << "4810000000017\r";
}

void TestWaitInputGuard::box_keysTypedDuringTheWaitNeverAnswerIt()
{
    QFETCH(QString, keys);
    QVERIFY(waitForServer([&] { TypedKeys::typeAt(m_window, keys, 30); }));
    // The wait's answer asks at once, as a form asks after its read.
    WaitInputGuard::noteBoxShown(&m_box);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, QString());
    QCOMPARE(m_window->released, QString());
    QCOMPARE(m_dropped, keys.size());
}

void TestWaitInputGuard::box_burstThatMeetsItDroppedWhole_data()
{
    QTest::addColumn<int>("msApart");
    QTest::addColumn<int>("typedBefore");

    for (const int ms : {5, 30}) {
        QTest::addRow("a scanner at %d ms a key starts right after the box shows", ms) << ms << 0;
        QTest::addRow("a scanner at %d ms a key started before the box showed", ms) << ms << 3;
    }
}

void TestWaitInputGuard::box_burstThatMeetsItDroppedWhole()
{
    QFETCH(int, msApart);
    QFETCH(int, typedBefore);
    const QString code = QStringLiteral("4810000000017\r");

    TypedKeys::typeAt(m_window, code.left(typedBefore), msApart, 1000);
    WaitInputGuard::noteBoxShown(&m_box);
    // The box's first moments: its first key would close an error box, the rest go into the form under it.
    TypedKeys::typeAt(m_window, code.mid(typedBefore, 3), msApart);
    QCOMPARE(m_window->typed, code.left(typedBefore));
    // The burst goes on after the box could have been read: still the same code, its Enter included.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    TypedKeys::typeAt(m_window, code.mid(typedBefore + 3), msApart);
    QCOMPARE(m_window->typed, code.left(typedBefore));
    QCOMPARE(m_window->released, code.left(typedBefore));
    QCOMPARE(m_dropped, code.size() - typedBefore);

    // The operator reads the box and answers it.
    TypedKeys::typeAt(m_window, QStringLiteral("\r"), 0, 1500);
    QCOMPARE(m_window->typed, code.left(typedBefore) + QStringLiteral("<Enter>"));
    QCOMPARE(m_dropped, code.size() - typedBefore);
}

void TestWaitInputGuard::box_readThenABurstDuringAWait_droppedWhole()
{
    // The error box of a refused save is up and read, and the list under it reloads from a slow server: a scan
    // then is a scan at the box, not keys to deliver once the wait is over (its Enter would answer the box).
    WaitInputGuard::noteBoxShown(&m_box);
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    const QString code = QStringLiteral("4600000123\r");
    QVERIFY(waitForServer([&] { TypedKeys::typeAt(m_window, code, 5, kPauseMs); }));
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, QString());
    QCOMPARE(m_dropped, code.size());

    // The operator, after a pause, answers it.
    TypedKeys::typeAt(m_window, QStringLiteral("\r"), 0, kPauseMs);
    QCOMPARE(m_window->typed, QStringLiteral("<Enter>"));
    QCOMPARE(m_dropped, code.size());
}

void TestWaitInputGuard::click_keysAfterItDroppedWithIt_data()
{
    QTest::addColumn<QString>("typedBeforeClick");
    QTest::addColumn<int>("msApart");

    // A click into the goods filter while the tab reloads, and "4607" and Enter typed after it.
    QTest::newRow("typed at once") << "" << 30;
    QTest::newRow("typed by hand") << "" << 250;
    // What was typed before the click was meant for where the keyboard was.
    QTest::newRow("keys before the click stay") << "1" << 250;
}

void TestWaitInputGuard::click_keysAfterItDroppedWithIt()
{
    QFETCH(QString, typedBeforeClick);
    QFETCH(int, msApart);
    QVERIFY(waitForServer([&] {
        TypedKeys::typeAt(m_window, typedBeforeClick, msApart, 1000);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(10, 10));
        TypedKeys::typeAt(m_window, QStringLiteral("46"), msApart);
    }));
    // The reload ends while the operator types on.
    TypedKeys::typeAt(m_window, QStringLiteral("07\r"), msApart);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, typedBeforeClick);
    QCOMPARE(m_window->mousePresses, 0);
    QCOMPARE(m_dropped, 5);
    QCOMPARE(m_clicksDropped, 1);

    // Once the typist has paused, keys go where the keyboard is.
    TypedKeys::typeAt(m_window, QStringLiteral("5"), 0, 1500);
    QCOMPARE(m_window->typed, typedBeforeClick + QStringLiteral("5"));
}

void TestWaitInputGuard::everyKey_atEachPlaceAndSpeed_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("msApart");

    const QList<std::pair<const char *, int>> speeds {{"a scanner at 5 ms", 5}, {"a scanner at 30 ms", 30},
        {"a typist at 80 ms", 80}, {"a typist at 150 ms", 150}, {"a typist at 300 ms", 300},
        {"keys with pauses between", kPauseMs}};
    for (const char *place : {"a question read", "a question just shown", "a menu the operator opened"})
        for (const auto &[speed, ms] : speeds)
            QTest::addRow("%s, %s", place, speed) << QString::fromLatin1(place) << ms;
}

void TestWaitInputGuard::everyKey_atEachPlaceAndSpeed()
{
    // Each key of the keyboard, then a digit and Enter at the row's speed, typed into a box over the form.
    QFETCH(QString, place);
    QFETCH(int, msApart);
    const bool question = place.contains(QLatin1String("question"));
    const bool justShown = place.contains(QLatin1String("just shown"));
    TypingWindow box;
    box.resize(100, 50);
    box.show();
    box.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    WaitInputGuard::noteBoxShown(&box, question ? WaitInputGuard::BoxKind::Question : WaitInputGuard::BoxKind::Menu);
    if (question && !justShown)
        QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    const KeyKind digit {Qt::Key_1, QStringLiteral("1"), QStringLiteral("1")};
    const KeyKind enter {Qt::Key_Return, QStringLiteral("\r"), QStringLiteral("Enter")};
    const bool paused = msApart >= kPauseMs;

    for (const KeyKind &key : everyKey()) {
        if (justShown)
            WaitInputGuard::noteBoxShown(&box, WaitInputGuard::BoxKind::Question);
        box.keys.clear();
        const int droppedBefore = m_dropped;
        pressAt(&box, key, kPauseMs);
        pressAt(&box, digit, msApart);
        pressAt(&box, enter, msApart);
        const QString what = QStringLiteral("%1 then 1 and Enter: the box got %2 keys, %3 told")
                                 .arg(key.name)
                                 .arg(box.keys.size())
                                 .arg(m_dropped - droppedBefore);
        const int told = m_dropped - droppedBefore;
        // Whatever does not reach the box is told; the form beneath gets nothing.
        QVERIFY2(box.keys.size() + told == 3, qPrintable(what));
        if (!question) {
            // The operator opened it to choose from: every key goes in, in order, at once.
            QVERIFY2(box.keys == QList<int>({key.key, Qt::Key_1, Qt::Key_Return}), qPrintable(what));
            continue;
        }
        // A question takes no digit or letter: they were meant for the form.
        QVERIFY2(!box.keys.contains(Qt::Key_1), qPrintable(what));
        if (typesACharacter(key))
            QVERIFY2(!box.keys.contains(key.key), qPrintable(what));
        if (justShown) {
            // Nothing typed before it could be read answers it.
            QVERIFY2(box.keys.isEmpty(), qPrintable(what));
            continue;
        }
        // Enter, Escape and Space answer a question read.
        const bool answers = key.key == Qt::Key_Return || key.key == Qt::Key_Enter || key.key == Qt::Key_Escape
            || key.key == Qt::Key_Space;
        if (answers)
            QVERIFY2(box.keys.value(0) == key.key, qPrintable(what));
        // Nothing after a dropped key acts until the operator pauses; after a pause Enter answers.
        const bool keyReached = box.keys.value(0) == key.key;
        const bool enterReached = box.keys.endsWith(Qt::Key_Return) && box.keys.size() == (keyReached ? 2 : 1);
        QVERIFY2(enterReached == paused, qPrintable(what));
    }
    QCOMPARE(m_window->keys, QList<int>());
    box.hide();
}

void TestWaitInputGuard::everyKey_droppedSequenceAtEachPaceAndBoxAge_data()
{
    QTest::addColumn<int>("msApart");
    QTest::addColumn<int>("boxAgeMs");

    // Scanners at 5-30 ms a key, typists at 80-300 ms, an operator pressing again at 0.5-0.9 s, and pauses.
    for (const int ms : {5, 10, 20, 30, 50, 79, 80, 100, 150, 200, 300, 400, 500, 700, 900, 999, 1000, 1200, 1500})
        // How long the question has been up when the first key comes: just shown, still unread, read.
        for (const int age : {0, 50, 200, 399, 400, 600, 1500})
            QTest::addRow("keys %d ms apart, the first %d ms after the question showed", ms, age) << ms << age;
}

// The rule alone, for every key of the keyboard as the first of a sequence at a question.
void TestWaitInputGuard::everyKey_droppedSequenceAtEachPaceAndBoxAge()
{
    QFETCH(int, msApart);
    QFETCH(int, boxAgeMs);
    const long long readMs = WaitRules::kBoxReadMs;
    const long long pauseMs = WaitRules::kTypingPauseMs;
    const bool byHand = msApart >= WaitRules::kRepeatByHandMs;
    const bool typedOn = msApart < pauseMs;
    const QString code = QStringLiteral("4810000000017");

    for (const KeyKind &first : everyKey()) {
        const bool firstTaken = WaitRules::isAnswerKey(first.key) && boxAgeMs >= readMs;
        const auto what = [&](const char *sequence) {
            return QStringLiteral("%1 then %2, %3 ms apart, at %4 ms")
                .arg(first.name)
                .arg(sequence)
                .arg(msApart)
                .arg(boxAgeMs);
        };

        // The key, then a digit and Enter, and the key, Down and Enter: once a key is dropped, nothing the operator
        // types on answers the question until they pause.
        for (const QList<int> &rest :
            {QList<int> {Qt::Key_1, Qt::Key_Return}, QList<int> {Qt::Key_Down, Qt::Key_Return}}) {
            QuestionAtKeys box {-boxAgeMs, {}};
            long long at = 0;
            bool dropped = !box.press(first.key, at);
            QCOMPARE(!dropped, firstTaken);
            int previous = first.key;
            for (const int key : rest) {
                at += msApart;
                const bool taken = box.press(key, at);
                const bool sameByHand = key == previous && byHand;
                if (dropped && typedOn && !sameByHand)
                    QVERIFY2(!taken, qPrintable(what(key == Qt::Key_1 ? "1 and Enter" : "Down and Enter")));
                if (!typedOn && WaitRules::isAnswerKey(key))
                    QVERIFY2(taken, qPrintable(what("a key after a pause")));
                // A press taken (the same key again by hand, once the question was read) ends the sequence.
                dropped = !taken;
                previous = key;
            }
        }

        // A scanner's burst after the key: its code and its Enter never answer.
        if (!byHand && !firstTaken) {
            QuestionAtKeys box {-boxAgeMs, {}};
            long long at = 0;
            QVERIFY(!box.press(first.key, at));
            for (const QChar digit : code + QLatin1Char('\r')) {
                at += msApart;
                const int key = digit == QLatin1Char('\r') ? int(Qt::Key_Return) : int(digit.unicode());
                QVERIFY2(!box.press(key, at), qPrintable(what("a scanned code")));
            }
            // The same key again as fast as a machine sends it answers nothing either.
            QuestionAtKeys twice {-boxAgeMs, {}};
            QVERIFY(!twice.press(first.key, 0));
            for (int n = 1; n <= 20; ++n)
                QVERIFY2(!twice.press(first.key, n * msApart), qPrintable(what("itself, by a machine")));
        }

        // The key alone, pressed again and again by hand: an answering key answers at the first press once the
        // question has been up its read time, whatever the pace; any other key never does.
        if (byHand) {
            QuestionAtKeys box {-boxAgeMs, {}};
            int answeredAt = -1;
            for (int n = 0; n < 30 && answeredAt < 0; ++n)
                if (box.press(first.key, (long long)n * msApart))
                    answeredAt = n;
            if (!WaitRules::isAnswerKey(first.key)) {
                QVERIFY2(answeredAt < 0, qPrintable(what("itself, again and again")));
                continue;
            }
            long long expected = 0;
            while (boxAgeMs + expected * msApart < readMs)
                ++expected;
            QVERIFY2(answeredAt == expected,
                qPrintable(what("itself, again and again") + QStringLiteral(": answered at press %1").arg(answeredAt)));
        }

        // After another key was dropped, the same answering key pressed again by hand: never while the operator
        // types on from that key, and at the first press a pause after it once the question is read.
        if (byHand && !firstTaken && first.key != Qt::Key_Return) {
            QuestionAtKeys box {-boxAgeMs, {}};
            QVERIFY(!box.press(first.key, 0));
            int answeredAt = -1;
            for (int n = 1; n < 40 && answeredAt < 0; ++n)
                if (box.press(Qt::Key_Return, (long long)n * msApart))
                    answeredAt = n;
            int expected = 1;
            while (boxAgeMs + (long long)expected * msApart < readMs
                || (expected > 1 && (long long)(expected - 1) * msApart < pauseMs) || (expected == 1 && typedOn))
                ++expected;
            QVERIFY2(answeredAt == expected,
                qPrintable(what("Enter again and again") + QStringLiteral(": answered at press %1").arg(answeredAt)));
        }
    }
}

void TestWaitInputGuard::box_answeredByTheSameKeyPressedAgain_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("msApart");
    QTest::addColumn<int>("pressesToAnswer");

    // Enter pressed as the question shows, then again every 0.5-0.9 s as the notice asks.
    for (const int ms : {500, 700, 900})
        QTest::addRow("Enter too soon, then again every %d ms", ms) << "\r" << ms << 1;
    // Down then Enter too soon: that Enter was to choose the other answer, and Enter alone is taken only a pause
    // after the Down.
    QTest::addRow("Down and Enter too soon, then Enter every 700 ms") << "\x03\r" << 700 << 2;
    QTest::addRow("a scanned code too soon, then Enter every 700 ms") << "4810000000017\r" << 700 << 2;
}

// Through the guard: the operator pressed too soon, was told, and presses the answer again.
void TestWaitInputGuard::box_answeredByTheSameKeyPressedAgain()
{
    QFETCH(QString, first);
    QFETCH(int, msApart);
    QFETCH(int, pressesToAnswer);
    TypingWindow box;
    box.resize(100, 50);
    box.show();
    box.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    WaitInputGuard::noteBoxShown(&box);
    TypedKeys::typeAt(&box, first, first.size() > 2 ? 5 : 150, kPauseMs);
    QCOMPARE(box.keys, QList<int>());
    QCOMPARE(m_dropped, first.size());
    // The question has been up its read time by the time the operator presses again.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    for (int n = 1; n < pressesToAnswer; ++n) {
        TypedKeys::typeAt(&box, QStringLiteral("\r"), msApart);
        QCOMPARE(box.keys, QList<int>());
    }
    TypedKeys::typeAt(&box, QStringLiteral("\r"), msApart);
    QCOMPARE(box.keys, QList<int>({Qt::Key_Return}));
    QCOMPARE(m_dropped, first.size() + pressesToAnswer - 1);
    QCOMPARE(m_window->keys, QList<int>());
    box.hide();
}

// The window manager has not yet moved the keyboard to the box: the platform still sends keys to the form under it.
void TestWaitInputGuard::blockedWindow_keysAreTheBoxsAndItsShortcutsNeverRun()
{
    QShortcut save(QKeySequence(Qt::Key_Return), m_window);
    int saves = 0;
    connect(&save, &QShortcut::activated, this, [&] { ++saves; });
    TypingWindow box;
    box.resize(100, 50);
    box.setTransientParent(m_window);
    box.setModality(Qt::ApplicationModal);
    box.show();
    WaitInputGuard::noteBoxShown(&box);
    m_window->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
    // Too soon to have been read: dropped and told, and nothing runs beneath.
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(saves, 0);
    QCOMPARE(m_dropped, 1);
    // Pressed again once the box is read, it answers the box as soon as the keyboard is there.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(saves, 0);
    box.requestActivate();
    QTRY_COMPARE(box.keys, QList<int>({Qt::Key_Return}));
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(saves, 0);
    QCOMPARE(m_dropped, 1);
    QCOMPARE(m_window->keys, QList<int>());
    box.hide();
}

void TestWaitInputGuard::everyKey_pressedAgainDuringItsWait_reachesTheWindowOrIsTold()
{
    // Each key of the keyboard starts a wait, as Enter starts a save, and is pressed again by hand meanwhile: the
    // second press reaches the window after the wait, or the operator is told it did not.
    for (const KeyKind &key : everyKey()) {
        m_window->keys.clear();
        const int droppedBefore = m_dropped;
        bool waited = false;
        m_window->onKey.insert(key.key, [&] {
            if (waited)
                return;
            waited = true;
            QVERIFY(waitForServer([&] { pressAt(m_window, key, 150); }));
        });
        pressAt(m_window, key, kPauseMs);
        QVERIFY2(waited, qPrintable(key.name));
        QTRY_VERIFY(!WaitInputGuard::isHolding());
        m_window->onKey.remove(key.key);
        const int reached = int(m_window->keys.count(key.key));
        const QString what = QStringLiteral("%1: %2 reached the window, %3 told")
                                 .arg(key.name)
                                 .arg(reached)
                                 .arg(m_dropped - droppedBefore);
        QVERIFY2(reached >= 1 && reached + m_dropped - droppedBefore == 2, qPrintable(what));
    }
}

void TestWaitInputGuard::box_keyJudgedByWhenItCameNotWhenItReachedTheBox()
{
    // Enter came from the platform as the box showed; the window manager moved the keyboard to the box only after
    // the box's read time, and the key reaches it then.
    WaitInputGuard::noteBoxShown(&m_box);
    TypedKeys::keyClock() += kPauseMs;
    WaitInputGuard::noteKeyArrived(TypedKeys::keyClock());
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    TypedKeys::keyAt(m_window, Qt::Key_Return, QStringLiteral("\r"), 0);
    QCOMPARE(m_window->typed, QString());
    QCOMPARE(m_window->released, QString());
    QCOMPARE(m_dropped, 1);
}

void TestWaitInputGuard::box_keyJudgedByWhenTypedHoweverLateTheProgramReadsIt_data()
{
    QTest::addColumn<int>("typedMs");
    QTest::addColumn<bool>("clockStartsAgain");

    const int readMs = int(WaitRules::kBoxReadMs);
    // When the key was typed, by the platform's stamp, after the key read as the box showed: before it, as it
    // showed, the last moment it was still unread, after it could be read, well after.
    for (const int typed : {-readMs + 100, 1, readMs - 1, readMs + 200, int(WaitRules::kTypingPauseMs) + readMs}) {
        QTest::addRow("typed %d ms after the box showed", typed) << typed << false;
        // The platform's clock starts again at 0 between the two keys.
        if (typed > 1 || typed < -1)
            QTest::addRow("typed %d ms after the box showed, the clock starting again between", typed) << typed << true;
    }
}

// The program reads a key late (busy, a list reloading): longer after the key was typed than a box is unread.
void TestWaitInputGuard::box_keyJudgedByWhenTypedHoweverLateTheProgramReadsIt()
{
    QFETCH(int, typedMs);
    QFETCH(bool, clockStartsAgain);
    // The platform's clock when the key was read at once as the box showed.
    // Rows apart by minutes on the platform's clock, unless it starts again at 0 halfway between the two keys.
    const quint32 atBox
        = clockStartsAgain ? quint32(0) - quint32(typedMs / 2) : 0x80000000u + 5000000u + quint32(typedMs) * 1000u;
    const auto stampOf = [atBox](int ms) { return ulong(quint32(atBox + quint32(ms))); };

    // A key stamped minutes before: what earlier rows told the guard of the platform's clock is of no use now.
    WaitInputGuard::noteKeyArrived(stampOf(-300000));
    WaitInputGuard::noteKeyArrived(stampOf(0));
    QElapsedTimer sinceBox;
    sinceBox.start();
    WaitInputGuard::noteBoxShown(&m_box);

    // Read once the box can be read, and longer after the key was typed than a box is unread.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    const qint64 readAfterMs = std::max(0, typedMs) + WaitRules::kBoxReadMs + 1;
    QTRY_VERIFY_WITH_TIMEOUT(sinceBox.hasExpired(readAfterMs), int(readAfterMs) + 5000);
    WaitInputGuard::noteKeyArrived(stampOf(typedMs));
    WaitInputGuard::noteKeyArrived(stampOf(typedMs + 1));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    press.setTimestamp(stampOf(typedMs));
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    release.setTimestamp(stampOf(typedMs + 1));
    QCoreApplication::sendEvent(m_window, &release);

    // Margins of the moments between the two keys' reading and the box's showing only make the key look earlier.
    const bool readable = typedMs >= WaitRules::kBoxReadMs;
    QCOMPARE(m_window->typed, readable ? QStringLiteral("<Enter>") : QString());
    QCOMPARE(m_window->released, readable ? QStringLiteral("\r") : QString());
    QCOMPARE(m_dropped, readable ? 0 : 1);
}

void TestWaitInputGuard::stampClock_keyTypedBeforeTheBoxWasReadNeverAnswersIt_data()
{
    QTest::addColumn<qint64>("typedMs");
    QTest::addColumn<qint64>("readLateMs");
    QTest::addColumn<qint64>("firstReadLateMs");
    QTest::addColumn<quint32>("stampAtBox");

    const qint64 readMs = WaitRules::kBoxReadMs;
    const qint64 pauseMs = WaitRules::kTypingPauseMs;
    // The key read before, at once or nearly: what ties the two clocks.
    const qint64 firstTyped = -2 * pauseMs;
    // When the key was typed, from the box's showing: long before, just before, as it showed, just after, around the
    // moment it can be read, well after.
    const QList<qint64> typedAt
        = {-pauseMs, -1, 0, 1, readMs / 2, readMs - 1, readMs, readMs + 1, 2 * readMs, pauseMs + readMs};
    // How late the program reads it: at once, around a box's read time, far longer, as long as a stall can be.
    const QList<qint64> readLate
        = {0, 1, readMs - 1, readMs, readMs + 1, 3 * readMs, 10 * pauseMs, WaitRules::kOtherClockMs - 1};
    for (const qint64 firstLate : {0, 3})
        for (const qint64 typed : typedAt) {
            // Within the first key's delay of the read time the key may come out that much later.
            if (typed < readMs && typed >= readMs - firstLate)
                continue;
            // Where the platform's clock starts again at 0: around either key and between them. Elsewhere: its
            // highest bit turning over at the box, and nowhere near.
            QList<std::pair<QString, quint32>> starts
                = {{QStringLiteral("its highest bit turning at the box"), 0x80000000u},
                    {QStringLiteral("no start nearby"), 0x12345678u}};
            for (const qint64 at : {firstTyped - 1, firstTyped + 1, (firstTyped + typed) / 2, typed - 1, typed + 1})
                if (at != firstTyped && at != typed)
                    starts.append({QStringLiteral("the clock at 0 %1 ms after the box showed").arg(at),
                        quint32(0) - quint32(qint32(at))});
            for (const qint64 late : readLate)
                for (const auto &[where, stamp] : starts)
                    QTest::addRow("typed %lld ms after the box showed, read %lld ms late, the first key %lld ms, %s",
                        typed, late, firstLate, qPrintable(where))
                        << typed << late << firstLate << stamp;
        }
}

// The rule alone: a key stamped by the platform, read late, at a question the program raised, for every key.
void TestWaitInputGuard::stampClock_keyTypedBeforeTheBoxWasReadNeverAnswersIt()
{
    QFETCH(qint64, typedMs);
    QFETCH(qint64, readLateMs);
    QFETCH(qint64, firstReadLateMs);
    QFETCH(quint32, stampAtBox);
    const auto stampOf = [stampAtBox](qint64 ms) { return ulong(quint32(stampAtBox + quint32(qint32(ms)))); };
    // The program's clock when the box showed.
    const qint64 boxShownAt = 5000;
    const qint64 firstTyped = -2 * WaitRules::kTypingPauseMs;

    WaitRules::StampClock clock;
    clock.noteRead(stampOf(firstTyped), boxShownAt + firstTyped + firstReadLateMs);
    const qint64 readAt = boxShownAt + typedMs + readLateMs;
    clock.noteRead(stampOf(typedMs), readAt);
    const qint64 typedAt = clock.typedAt(stampOf(typedMs), readAt);
    QVERIFY(typedAt <= readAt);
    QVERIFY(typedAt >= boxShownAt + typedMs);

    const bool readable = typedMs >= WaitRules::kBoxReadMs;
    for (const KeyKind &key : everyKey()) {
        QuestionAtKeys box {boxShownAt, {}};
        QVERIFY2(box.press(key.key, typedAt) == (readable && WaitRules::isAnswerKey(key.key)), qPrintable(key.name));
    }
}

void TestWaitInputGuard::stampClock_stampsOfAnotherClock_data()
{
    QTest::addColumn<qint64>("jumpMs");
    QTest::addColumn<qint64>("typedMs");
    QTest::addColumn<qint64>("readLateMs");

    const qint64 readMs = WaitRules::kBoxReadMs;
    const qint64 otherMs = WaitRules::kOtherClockMs;
    // The platform's stamps go on from elsewhere: a little or far ahead, as far as a difference tells, far back.
    // Back by less than a stall can last, they cannot be told from keys read late.
    const QList<qint64> jumps = {1, readMs, otherMs, qint64(1) << 30, (qint64(1) << 31) - 1, -otherMs, -otherMs - 1,
        -(qint64(1) << 30), -(qint64(1) << 31)};
    for (const qint64 jump : jumps)
        for (const qint64 typed : {qint64(0), readMs - 1, readMs, 3 * readMs})
            for (const qint64 late : {readMs + 1, 5 * readMs})
                QTest::addRow(
                    "stamps %lld ms on, typed %lld ms after the box showed, read %lld ms late", jump, typed, late)
                    << jump << typed << late;
}

// Keys read at once with stamps of one clock, then keys whose stamps go on from elsewhere.
void TestWaitInputGuard::stampClock_stampsOfAnotherClock()
{
    QFETCH(qint64, jumpMs);
    QFETCH(qint64, typedMs);
    QFETCH(qint64, readLateMs);
    const quint32 before = 0x70000000u;
    const quint32 after = before + quint32(qint64(10000) + jumpMs);
    WaitRules::StampClock clock;
    for (qint64 ms = 0; ms < 10; ++ms)
        clock.noteRead(before + quint32(ms * 100), 1000 + ms * 100);

    // At the program's 11000 ms the platform's clock would say before + 10000, and says after.
    const auto stampAt
        = [after](qint64 programMs) { return ulong(quint32(after + quint32(qint32(programMs - 11000)))); };
    // A key read late before any key of the new clock was read at once: it was typed by the time it was read.
    const qint64 lateRead = 10500 + readLateMs;
    clock.noteRead(stampAt(10500), lateRead);
    QVERIFY(clock.typedAt(stampAt(10500), lateRead) <= lateRead);
    // Then keys read at once, the last as the box shows, and the key read late.
    for (qint64 ms = 1; ms <= 301; ms += 100)
        clock.noteRead(stampAt(lateRead + ms), lateRead + ms);
    const qint64 shownAt = lateRead + 301;
    const qint64 typed = shownAt + typedMs;
    const qint64 readAt = typed + readLateMs;
    clock.noteRead(stampAt(typed), readAt);
    const qint64 typedAt = clock.typedAt(stampAt(typed), readAt);

    QVERIFY(typedAt <= readAt);
    QVERIFY(typedAt >= typed);
    QuestionAtKeys box {shownAt, {}};
    QCOMPARE(box.press(Qt::Key_Return, typedAt), typedMs >= WaitRules::kBoxReadMs);
}

void TestWaitInputGuard::stampClock_keyWithoutStampOrNeverToldOfTypedWhenRead()
{
    WaitRules::StampClock clock;
    // Nothing known yet: every key was typed when it was read.
    QCOMPARE(clock.typedAt(123456, 700), qint64(700));
    for (qint64 ms = 0; ms < 5; ++ms)
        clock.noteRead(1000000 + ulong(ms) * 10, 2000 + ms * 10);
    // No stamp, or one the clock was never told of (a platform that does not say when it read keys).
    clock.noteRead(0, 2100);
    QCOMPARE(clock.readAt(0), qint64(-1));
    QCOMPARE(clock.typedAt(0, 9000), qint64(9000));
    QCOMPARE(clock.typedAt(1000500, 9000), qint64(9000));
    // A key read once and again later (sent again) keeps when it was first read and typed.
    clock.noteRead(1000100, 2600);
    clock.noteRead(1000100, 8000);
    QCOMPARE(clock.readAt(1000100), qint64(2600));
    QCOMPARE(clock.typedAt(1000100, clock.readAt(1000100)), qint64(2100));
}

void TestWaitInputGuard::keyTime_gapAcrossTheClocksStartAgain_data()
{
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<qint64>("zeroAtMs");

    const qint64 repeatMs = WaitRules::kRepeatByHandMs;
    const qint64 pauseMs = WaitRules::kTypingPauseMs;
    // A scanner's pace, around a repeat by hand, a typist's, around a pause.
    for (const qint64 gap :
        {qint64(1), qint64(5), repeatMs - 1, repeatMs, qint64(300), pauseMs - 1, pauseMs, 3 * pauseMs})
        // Where the platform's clock starts again at 0, from the first key: before it, between the two, after.
        for (const qint64 zeroAt : {-gap - 1, qint64(-1), qint64(1), gap / 2 + 1, gap + 1})
            if (zeroAt != 0 && zeroAt != gap)
                QTest::addRow("%lld ms apart, the clock at 0 %lld ms after the first", gap, zeroAt) << gap << zeroAt;
}

// Two keys the program read at once after a stall: how far apart they were typed, across the clock's start again.
void TestWaitInputGuard::keyTime_gapAcrossTheClocksStartAgain()
{
    QFETCH(qint64, gapMs);
    QFETCH(qint64, zeroAtMs);
    const quint32 first = quint32(0) - quint32(qint32(zeroAtMs));
    const WaitRules::KeyTime earlier {5000, first};
    const WaitRules::KeyTime later {5000, ulong(quint32(first + quint32(gapMs)))};
    QCOMPARE(later.since(earlier), gapMs);
}

void TestWaitInputGuard::box_raisedDuringItsWait_repeatOfItsKeyToldThenAnsweredByHand_data()
{
    QTest::addColumn<QString>("typedAtBox");
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<bool>("answered");

    // The save's refusal raises its box while the save's wait still runs, and the operator presses Enter at it.
    QTest::newRow("Enter at the box, then again by hand") << "\r" << 700 << true;
    // Down then Enter: that Enter was to choose the other answer; the next Enter typed on is no answer either.
    QTest::newRow("Enter and Down at the box, then Enter typed on") << "\r\x03" << 200 << false;
}

void TestWaitInputGuard::box_raisedDuringItsWait_repeatOfItsKeyToldThenAnsweredByHand()
{
    QFETCH(QString, typedAtBox);
    QFETCH(int, answerAfterMs);
    QFETCH(bool, answered);
    bool waited = false;
    m_window->onKey.insert(Qt::Key_Return, [&] {
        if (waited)
            return;
        waited = true;
        QVERIFY(waitForServer([&] {
            WaitInputGuard::noteBoxShown(&m_box);
            QTRY_VERIFY(!WaitInputGuard::isReadingBox());
            TypedKeys::typeAt(m_window, typedAtBox, 30, kPauseMs);
        }));
    });
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(waited);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    // Nothing reached the box, and the operator was told of each key.
    QCOMPARE(m_window->typed, QStringLiteral("<Enter>"));
    QCOMPARE(m_dropped, typedAtBox.size());

    TypedKeys::typeAt(m_window, QStringLiteral("\r"), answerAfterMs);
    QCOMPARE(m_window->typed, answered ? QStringLiteral("<Enter><Enter>") : QStringLiteral("<Enter>"));
    QCOMPARE(m_dropped, typedAtBox.size() + (answered ? 0 : 1));
}

void TestWaitInputGuard::boxes_countedWhileOnScreenOnly()
{
    // A box that says it showed twice and closed once, and one that never says it closed: once they are off
    // screen, a key goes where the operator types it, at once.
    TypingWindow box;
    box.resize(100, 50);
    box.show();
    WaitInputGuard::noteBoxShown(&box);
    WaitInputGuard::noteBoxShown(&box);
    WaitInputGuard::noteBoxClosed(&box);
    QVERIFY(!WaitInputGuard::isQuestionOpen());
    auto *about = new QObject;
    about->setProperty("visible", true);
    WaitInputGuard::noteBoxShown(about, WaitInputGuard::BoxKind::Question);
    QVERIFY(WaitInputGuard::isQuestionOpen());
    about->setProperty("visible", false);
    QVERIFY(!WaitInputGuard::isQuestionOpen());
    about->setProperty("visible", true);
    WaitInputGuard::noteBoxShown(about, WaitInputGuard::BoxKind::Question);
    delete about;
    QVERIFY(!WaitInputGuard::isQuestionOpen());
    QVERIFY(!WaitInputGuard::isReadingBox());
    TypedKeys::typeAt(m_window, QStringLiteral("4"), 0, kPauseMs);
    QCOMPARE(m_window->typed, QStringLiteral("4"));
    QCOMPARE(m_dropped, 0);
}

void TestWaitInputGuard::formOpening_keysTypedMeanwhileGoIntoIt_data()
{
    QTest::addColumn<int>("msApart");
    QTest::addColumn<bool>("opensAfterAWait");

    for (const int ms : {30, 80, 100, 300}) {
        QTest::addRow("a name typed at %d ms a key as the form opens", ms) << ms << false;
        QTest::addRow("a name typed at %d ms a key while the form waits for the server to open", ms) << ms << true;
    }
}

void TestWaitInputGuard::formOpening_keysTypedMeanwhileGoIntoIt()
{
    // Insert opens a form to type into; the platform gives it the keyboard a moment later, and the keys typed
    // until then come to the window under it.
    QFETCH(int, msApart);
    QFETCH(bool, opensAfterAWait);
    TypingWindow form;
    form.resize(150, 80);
    form.setTransientParent(m_window);
    form.setProperty("prpReadFirst", false);
    const QString name = QStringLiteral("test item");
    m_window->onKey.insert(Qt::Key_Insert, [&] {
        if (opensAfterAWait)
            QVERIFY(waitForServer([&] { TypedKeys::typeAt(m_window, name.left(3), msApart); }));
        form.show();
        form.requestActivate();
        TypedKeys::typeAt(m_window, name.mid(opensAfterAWait ? 3 : 0), msApart);
    });
    TypedKeys::typeAt(m_window, QStringLiteral("\x01"), 0, kPauseMs);
    QTRY_VERIFY(!WaitInputGuard::isHolding());

    QCOMPARE(form.typed, name);
    QCOMPARE(m_window->typed, QStringLiteral("<Ins>"));
    QCOMPARE(m_dropped, 0);
}

void TestWaitInputGuard::windowClosed_keyRightAfterGoesWhereTheKeyboardArrives()
{
    // Escape closes the line form; Insert, 10 ms later, comes before the platform moved the keyboard to the
    // document under it: it is the document's.
    TypingWindow line;
    line.resize(150, 80);
    line.show();
    line.requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), &line);
    line.onKey.insert(Qt::Key_Escape, [&] {
        line.hide();
        m_window->requestActivate();
    });
    TypedKeys::typeAt(&line, QStringLiteral("\x1b"), 0, kPauseMs);
    TypedKeys::typeAt(&line, QStringLiteral("\x01"), 10);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(m_window->typed, QStringLiteral("<Ins>"));
    QCOMPARE(m_dropped, 0);

    // Closed onto a box, the key was not meant for it: dropped and told.
    TypingWindow box;
    box.resize(100, 50);
    line.show();
    line.requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), &line);
    line.onKey.insert(Qt::Key_Escape, [&] {
        line.hide();
        box.show();
        WaitInputGuard::noteBoxShown(&box);
        box.requestActivate();
    });
    TypedKeys::typeAt(&line, QStringLiteral("\x1b"), 0, kPauseMs);
    TypedKeys::typeAt(&line, QStringLiteral("\x01"), 10);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(box.typed + m_window->typed, QStringLiteral("<Ins>"));
    QCOMPARE(m_dropped, 1);
    box.hide();
}

void TestWaitInputGuard::waiting_oneAnswerForTheStorageAndTheKeys_data()
{
    using WaitRules::Arrival;
    using WaitRules::Waiting;
    QTest::addColumn<QString>("fact");
    QTest::addColumn<Waiting>("forAction");
    QTest::addColumn<Waiting>("forKey");

    QTest::newRow("nothing") << "" << Waiting::Nothing << Waiting::Nothing;
    QTest::newRow("a sign-in") << "signingIn" << Waiting::SignIn << Waiting::SignIn;
    QTest::newRow("the operator's find") << "actionWaits" << Waiting::OperatorAction << Waiting::OperatorAction;
    QTest::newRow("the import's find") << "background" << Waiting::BackgroundWork << Waiting::BackgroundWork;
    QTest::newRow("a report's build between its requests")
        << "actionTurnsLoop" << Waiting::OperatorAction << Waiting::OperatorAction;
    QTest::newRow("the keep-alive") << "keepAliveWaits" << Waiting::BackgroundWork << Waiting::BackgroundWork;
    // The storage goes on between the requests of a guarded action; keys are held.
    QTest::newRow("a guard alone") << "inputHeldByWait" << Waiting::HeldKeysQueued << Waiting::OperatorAction;
    QTest::newRow("held keys") << "heldKeysQueued" << Waiting::HeldKeysQueued << Waiting::HeldKeysQueued;
    // What only keys care for leaves the storage alone.
    QTest::newRow("a box unread") << "boxUnread" << Waiting::Nothing << Waiting::UnreadBox;
    QTest::newRow("a dropped sequence") << "sequenceDropped" << Waiting::Nothing << Waiting::DroppedSequence;
    QTest::newRow("a question open") << "questionOpen" << Waiting::Nothing << Waiting::QuestionOpen;
    // A key that answers no question is the question's to drop, whatever else waits meanwhile.
    QTest::newRow("a question open while the operator's find waits")
        << "questionOpen+actionWaits+inputHeldByWait" << Waiting::OperatorAction << Waiting::QuestionOpen;
    QTest::newRow("a question open while the import's find waits")
        << "questionOpen+background" << Waiting::BackgroundWork << Waiting::QuestionOpen;
    QTest::newRow("a question open with held keys")
        << "questionOpen+heldKeysQueued" << Waiting::HeldKeysQueued << Waiting::QuestionOpen;
}

void TestWaitInputGuard::waiting_oneAnswerForTheStorageAndTheKeys()
{
    using WaitRules::Arrival;
    using WaitRules::Waiting;
    QFETCH(QString, fact);
    QFETCH(Waiting, forAction);
    QFETCH(Waiting, forKey);
    const QStringList named = fact.split(QLatin1Char('+'));
    WaitRules::Facts facts;
    facts.signingIn = named.contains(QLatin1String("signingIn"));
    facts.actionWaits = named.contains(QLatin1String("actionWaits")) || named.contains(QLatin1String("background"));
    facts.actionIsBackground = named.contains(QLatin1String("background"));
    facts.actionTurnsLoop = named.contains(QLatin1String("actionTurnsLoop"));
    facts.keepAliveWaits = named.contains(QLatin1String("keepAliveWaits"));
    facts.inputHeldByWait = named.contains(QLatin1String("inputHeldByWait"));
    facts.heldKeysQueued = named.contains(QLatin1String("heldKeysQueued"));
    facts.boxUnread = named.contains(QLatin1String("boxUnread"));
    facts.sequenceDropped = named.contains(QLatin1String("sequenceDropped"));
    facts.questionOpen = named.contains(QLatin1String("questionOpen"));
    QCOMPARE(WaitRules::waitingOf(facts, Arrival::OperatorAction), forAction);
    QCOMPARE(WaitRules::waitingOf(facts, Arrival::BackgroundWork), forAction);
    QCOMPARE(WaitRules::waitingOf(facts, Arrival::Key), forKey);
    // The storage sees what the guard knows: nothing here.
    QCOMPARE(m_storage->waiting(), Waiting::Nothing);
}

QTEST_MAIN(TestWaitInputGuard)
#include "tst_waitinputguard.moc"
