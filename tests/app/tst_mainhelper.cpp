#include "MainHelper.h"

#include "QmlBase.h"
#include "SettingsManager.h"
#include "TypedKeys.h"
#include "WaitInputGuard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

class TestMainHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initFonts_sizes_data();
    void initFonts_sizes();
    void warnFilterList_thirteenFragments();
    void showSplash_staysAtLeast400msAndCloses();
    void showError_blocksBeforeAnyLoop();
    void showError_returnsAtOnceInsideALoop();
    void showError_inFrontOfTheModalForm();
    void showError_formGoesOnceClosed();
    void showError_keysTypedAheadReachNeitherTheFormNorTheError();
    void showError_scannerBurstRightAfterItNeitherClosesItNorReachesTheForm_data();
    void showError_scannerBurstRightAfterItNeitherClosesItNorReachesTheForm();
    void showError_enterTooSoonThenAgainAnswersIt_data();
    void showError_enterTooSoonThenAgainAnswersIt();
    void inputNotice_clickAndKeysAfterItToldTogether();
    void showError_textOfMegabytesIsCut();
    void showError_storageRefusalsInRussian_data();
    void showError_storageRefusalsInRussian();
    void load_brokenFormFails();
    void roundTo_fromQmlIsTheRecordsRounding_data();
    void roundTo_fromQmlIsTheRecordsRounding();
    void texts_fromQmlOfNumbersAndDates_data();
    void texts_fromQmlOfNumbersAndDates();

private:
    QList<QQuickWindow *> visibleWindows(const QString &objectName) const;
    /** Shows text as a form or a server call does, from inside a running loop. */
    void showInsideALoop(const QString &text);
    QmlBase *m_qmlBase = nullptr;
    MainHelper m_helper;
};

namespace {

/** The form whose save failed: it writes down what reaches it. */
class TypedForm : public QQuickWindow
{
public:
    /** Shown application-modal, as an edit form is, and holding the keyboard. */
    bool showWithTheKeyboard()
    {
        setModality(Qt::ApplicationModal);
        show();
        requestActivate();
        return QTest::qWaitForWindowActive(this);
    }
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        typed += event->key() == Qt::Key_Return ? "<Enter>" : event->text();
    }
};

} // namespace

void TestMainHelper::initTestCase()
{
    m_qmlBase = new QmlBase();
    m_helper.bind(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), m_qmlBase);
}

void TestMainHelper::cleanupTestCase()
{
    // The engine goes with its forms, as at the program's end.
    delete m_qmlBase;
    m_qmlBase = nullptr;
}

QList<QQuickWindow *> TestMainHelper::visibleWindows(const QString &objectName) const
{
    QList<QQuickWindow *> windows;
    for (QObject *root : m_qmlBase->engine()->rootObjects()) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (window && window->isVisible() && window->objectName() == objectName)
            windows << window;
    }
    return windows;
}

void TestMainHelper::showInsideALoop(const QString &text)
{
    QEventLoop loop;
    QTimer::singleShot(0, this, [&] {
        m_helper.showError(text);
        loop.quit();
    });
    loop.exec();
}

void TestMainHelper::initFonts_sizes_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<double>("base");

    const double systemSize = QGuiApplication::font().pointSizeF();
    QTest::newRow("no FontSize takes the system size") << QJsonObject {} << systemSize;
    QTest::newRow("FontSize as number") << QJsonObject {{"FontSize", 12}} << 12.0;
    QTest::newRow("FontSize as text takes the system size") << QJsonObject {{"FontSize", "12"}} << systemSize;
    QTest::newRow("FontSize at the small end of the range") << QJsonObject {{"FontSize", 4}} << 4.0;
    QTest::newRow("FontSize at the large end of the range") << QJsonObject {{"FontSize", 72}} << 72.0;
    // Sizes no form can be drawn with: the system size, with a warning in the log.
    QTest::newRow("FontSize 0 takes the system size") << QJsonObject {{"FontSize", 0}} << systemSize;
    QTest::newRow("negative FontSize takes the system size") << QJsonObject {{"FontSize", -3}} << systemSize;
    QTest::newRow("absurdly large FontSize takes the system size") << QJsonObject {{"FontSize", 1e300}} << systemSize;
    QTest::newRow("FontSize just above the range takes the system size")
        << QJsonObject {{"FontSize", 72.5}} << systemSize;
}

void TestMainHelper::initFonts_sizes()
{
    QFETCH(QJsonObject, config);
    QFETCH(double, base);

    SettingsManager settings;
    settings.config = config;
    MainHelper helper;
    QVERIFY(!helper.excelAvail());
    const QJsonValue configured = config.value(QStringLiteral("FontSize"));
    if (configured.isDouble() && configured.toDouble() != base)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^FontSize .* the system size is used$")));
    helper.setSettings(&settings);

    QVERIFY(helper.excelAvail());
    QCOMPARE(helper.fontNormal(), float(base));
    QCOMPARE(helper.fontDialog(), float(base) * 1.3f);
    QCOMPARE(helper.fontToolbar(), float(base) * 1.1f);
    QCOMPARE(helper.fontList(), float(base) * 1.5f);
    // QML reads them as constant properties.
    QCOMPARE(helper.property("fontList").toFloat(), float(base) * 1.5f);
    // What has no size of its own (tooltips, column titles, Qt's dialogs) takes the same size.
    QCOMPARE(QGuiApplication::font().pointSizeF(), base);
}

void TestMainHelper::warnFilterList_thirteenFragments()
{
    const QStringList list = MainHelper::warnFilterList();
    QCOMPARE(list.size(), 13);
    QCOMPARE(list.first(), QStringLiteral("Detected anchors on an item that is managed by a layout"));
    QCOMPARE(list.last(), QStringLiteral("already taken"));
}

void TestMainHelper::showSplash_staysAtLeast400msAndCloses()
{
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(m_helper.showSplash());
    QVERIFY(elapsed.elapsed() >= 400);
    QCOMPARE(visibleWindows("fmSplash").size(), 1);

    m_helper.closeSplash();
    QTRY_COMPARE(visibleWindows("fmSplash").size(), 0);
}

void TestMainHelper::showError_blocksBeforeAnyLoop()
{
    bool closedByTimer = false;
    QTimer::singleShot(300, this, [&] {
        const QList<QQuickWindow *> forms = visibleWindows("fmError");
        if (forms.size() == 1 && forms.first()->property("shownText").toString() == QStringLiteral("Нет связи"))
            closedByTimer = forms.first()->close();
    });
    m_helper.showError(QStringLiteral("Нет связи"));

    // It came back only because the form was closed.
    QVERIFY(closedByTimer);
    QCOMPARE(visibleWindows("fmError").size(), 0);
}

void TestMainHelper::showError_returnsAtOnceInsideALoop()
{
    QEventLoop loop;
    int returned = 0;
    QTimer::singleShot(0, this, [&] {
        m_helper.showError(QStringLiteral("первая"));
        ++returned;
        m_helper.showError(QStringLiteral("вторая"));
        ++returned;
        loop.quit();
    });
    loop.exec();

    QCOMPARE(returned, 2);
    const QList<QQuickWindow *> forms = visibleWindows("fmError");
    QCOMPARE(forms.size(), 2);
    for (QQuickWindow *form : forms)
        form->close();
}

void TestMainHelper::showError_inFrontOfTheModalForm()
{
    // A form that fills the screen, open over the main window as the edit forms are.
    QQuickWindow form;
    form.setModality(Qt::ApplicationModal);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    showInsideALoop(QStringLiteral("Место хранения не найдено"));

    const QList<QQuickWindow *> errors = visibleWindows("fmError");
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first()->transientParent(), &form);
    errors.first()->close();
}

void TestMainHelper::showError_keysTypedAheadReachNeitherTheFormNorTheError()
{
    // A form whose save failed: Enter started the save, "12" and Enter were typed while it waited.
    TypedForm form;
    QVERIFY(form.showWithTheKeyboard());
    // The save's handler: its wait ends, then it shows the error, all before the handler returns.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        {
            const WaitInputGuard wait;
            QTest::keyClick(&form, '1');
            QTest::keyClick(&form, '2');
            QTest::keyClick(&form, Qt::Key_Return);
        }
        m_helper.showError(QStringLiteral("Ошибка записи"));
        loop.quit();
    });
    loop.exec();

    // The Enter typed ahead would save again from inside the error's showing, or close the error unseen.
    const QList<QQuickWindow *> errors = visibleWindows("fmError");
    QCOMPARE(errors.size(), 1);
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(form.typed, QString());
    QVERIFY(errors.first()->isVisible());
    QCOMPARE(m_helper.inputNotice(), QStringLiteral("Клавиши не приняты: 3. Нажмите ответ ещё раз"));
    errors.first()->close();
}

void TestMainHelper::showError_scannerBurstRightAfterItNeitherClosesItNorReachesTheForm_data()
{
    QTest::addColumn<int>("msApart");

    QTest::newRow("a scanner at 5 ms a key") << 5;
    QTest::newRow("a scanner at 30 ms a key") << 30;
}

void TestMainHelper::showError_scannerBurstRightAfterItNeitherClosesItNorReachesTheForm()
{
    // The error form says it shows through main_helper, as every box does.
    QFETCH(int, msApart);
    m_qmlBase->registerContext(QStringLiteral("main_helper"), &m_helper);
    TypedForm form;
    QVERIFY(form.showWithTheKeyboard());
    QTRY_VERIFY(!WaitInputGuard::isReadingBox() && !WaitInputGuard::isHolding());

    // The server's refusal came at once; the operator scans the next code right after the Enter.
    showInsideALoop(QStringLiteral("Запись не выполнена"));
    const QList<QQuickWindow *> errors = visibleWindows("fmError");
    QCOMPARE(errors.size(), 1);
    const QPointer<QQuickWindow> error(errors.first());
    const QString code = QStringLiteral("4810000000017\r");
    for (const QChar key : code)
        TypedKeys::typeAt(QGuiApplication::focusWindow(), key, msApart);

    QVERIFY(error && error->isVisible());
    QCOMPARE(form.typed, QString());
    // One burst, told as one; the error waits for its answer.
    QCOMPARE(m_helper.inputNotice(), QStringLiteral("Клавиши не приняты: 14. Нажмите ответ ещё раз"));

    // Read, it closes on the operator's key once they have paused; the notice goes with it.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    TypedKeys::typeAt(QGuiApplication::focusWindow(), QStringLiteral("\r"), 0, 1500);
    QTRY_VERIFY(!error || !error->isVisible());
    QCOMPARE(form.typed, QString());
    QTRY_COMPARE(m_helper.inputNotice(), QString());
}

void TestMainHelper::showError_enterTooSoonThenAgainAnswersIt_data()
{
    QTest::addColumn<int>("msApart");

    QTest::newRow("pressed again after 0.5 s") << 500;
    QTest::newRow("pressed again after 0.9 s") << 900;
}

void TestMainHelper::showError_enterTooSoonThenAgainAnswersIt()
{
    QFETCH(int, msApart);
    m_qmlBase->registerContext(QStringLiteral("main_helper"), &m_helper);
    TypedForm form;
    QVERIFY(form.showWithTheKeyboard());
    QTRY_VERIFY(!WaitInputGuard::isReadingBox() && !WaitInputGuard::isHolding());

    // Enter as the error shows, before it could be read: told, and the error stays.
    showInsideALoop(QStringLiteral("Запись не выполнена"));
    const QList<QQuickWindow *> errors = visibleWindows("fmError");
    QCOMPARE(errors.size(), 1);
    const QPointer<QQuickWindow> error(errors.first());
    TypedKeys::typeAt(QGuiApplication::focusWindow(), QStringLiteral("\r"), 0, 1500);
    QVERIFY(error && error->isVisible());
    QCOMPARE(m_helper.inputNotice(), QStringLiteral("Клавиши не приняты: 1. Нажмите ответ ещё раз"));

    // The operator does as told: the next Enter answers, and the notice goes with the error.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    TypedKeys::typeAt(QGuiApplication::focusWindow(), QStringLiteral("\r"), msApart);
    QTRY_VERIFY(!error || !error->isVisible());
    QCOMPARE(form.typed, QString());
    QTRY_COMPARE(m_helper.inputNotice(), QString());
}

void TestMainHelper::inputNotice_clickAndKeysAfterItToldTogether()
{
    TypedForm form;
    form.resize(200, 100);
    form.show();
    form.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY(!WaitInputGuard::isReadingBox() && !WaitInputGuard::isHolding());
    {
        const WaitInputGuard wait;
        QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(10, 10));
        TypedKeys::typeAt(&form, QStringLiteral("4607\r"), 120, 2000);
    }
    QTRY_VERIFY(!WaitInputGuard::isHolding());
    QCOMPARE(form.typed, QString());
    QCOMPARE(m_helper.inputNotice(),
        QStringLiteral("Щелчок и нажатия клавиш после него не выполнены: 5 (программа ждала сервер)"));
}

void TestMainHelper::showError_formGoesOnceClosed()
{
    showInsideALoop(QStringLiteral("Нет связи"));
    const QList<QQuickWindow *> errors = visibleWindows("fmError");
    QCOMPARE(errors.size(), 1);
    // Error forms kept would pile up over a session, and all be taken apart at its end.
    const QPointer<QQuickWindow> shown(errors.first());
    errors.first()->close();
    QTRY_VERIFY(!shown);
}

namespace {
QStringList g_shownErrorLines;
void keepShownErrorLines(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("show error")))
        g_shownErrorLines << message;
}
} // namespace

// A server's message of megabytes: the form gets what it can show and a word that the text was cut, at once, and
// the log a line of that size.
void TestMainHelper::showError_textOfMegabytesIsCut()
{
    const QString sentence = QStringLiteral("Сервер не смог выполнить запрос. ");
    const QString text = QStringLiteral("Ошибка логина к серверу:\n") + sentence.repeated(300000);
    g_shownErrorLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepShownErrorLines);
    showInsideALoop(text);
    qInstallMessageHandler(previous);

    const QList<QQuickWindow *> forms = visibleWindows("fmError");
    QCOMPARE(forms.size(), 1);
    const QString shown = forms.first()->property("shownText").toString();
    forms.first()->close();
    QVERIFY2(shown.size() < 700, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.startsWith(text.left(590)));
    QVERIFY2(shown.endsWith(QStringLiteral("…\n(текст сокращён: показаны первые 600 из %1 знаков)").arg(text.size())),
        qPrintable(shown.right(100)));
    QCOMPARE(g_shownErrorLines.size(), 1);
    QVERIFY2(g_shownErrorLines.first().size() < 1000, qPrintable(QString::number(g_shownErrorLines.first().size())));
}

void TestMainHelper::showError_storageRefusalsInRussian_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString waiting = QStringLiteral(
        "Программа ещё ждёт ответа сервера на предыдущий запрос. Повторите действие, когда он завершится.");
    QTest::newRow("a refused save after the model's words") << "Ошибка сохранения данных:\nInternal save error: Busy"
                                                            << "Ошибка сохранения данных:\n" + waiting;
    QTest::newRow("a refused load alone") << "Internal find error: Busy" << waiting;
    QTest::newRow("a server's own message stays as it is") << "Запись без Id не может быть сохранена"
                                                           << "Запись без Id не может быть сохранена";
}

void TestMainHelper::showError_storageRefusalsInRussian()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^show error "));
    showInsideALoop(text);

    const QList<QQuickWindow *> forms = visibleWindows("fmError");
    QCOMPARE(forms.size(), 1);
    QCOMPARE(forms.first()->property("shownText").toString(), shown);
    QVERIFY(!forms.first()->property("shownText").toString().contains(QLatin1String("Busy")));
    forms.first()->close();
}

void TestMainHelper::load_brokenFormFails()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Broken.qml"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("load failed qrc:/content/forms/Broken.qml: .*Broken.qml"));
    QVERIFY(!m_qmlBase->load(QStringLiteral("qrc:/content/forms/Broken.qml")));
    QVERIFY(!m_qmlBase->lastLoadErrors().isEmpty());
}

void TestMainHelper::roundTo_fromQmlIsTheRecordsRounding_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");

    QTest::newRow("a positive half goes up") << "main_helper.roundTo(0.125, 2)" << 0.13;
    QTest::newRow("a negative half goes up too") << "main_helper.roundTo(-0.125, 2)" << -0.12;
    QTest::newRow("1.005 is held below the half") << "main_helper.roundTo(1.005, 2)" << 1.0;
    QTest::newRow("a product the form works out, 2.01 x 0.5") << "main_helper.roundTo(2.01 * 0.5, 2)" << 1.0;
    QTest::newRow("2.5 to whole") << "main_helper.roundTo(2.5, 0)" << 3.0;
    QTest::newRow("-2.5 to whole") << "main_helper.roundTo(-2.5, 0)" << -2.0;
    QTest::newRow("a quantity to grams") << "main_helper.roundTo(1.2345, 3)" << 1.235;
    // The forms' number parser: what it gives a form is the C++ value, NaN included.
    QTest::newRow("a typed price with a comma, as typed") << "main_helper.parsedNumber(' 2,01 ', -1, false)" << 2.01;
    QTest::newRow("a typed mark-up rounded to one decimal") << "main_helper.parsedNumber('25.05', 1, true)" << 25.1;
    QTest::newRow("an empty mark-up as 0") << "main_helper.parsedNumber('', 1, true)" << 0.0;
    QTest::newRow("an empty price is no number") << "isNaN(main_helper.parsedNumber('', 2, false)) ? -1 : 0" << -1.0;
    QTest::newRow("letters are no number") << "isNaN(main_helper.parsedNumber('1x', 2, true)) ? -1 : 0" << -1.0;
}

void TestMainHelper::roundTo_fromQmlIsTheRecordsRounding()
{
    QFETCH(QString, expression);
    QFETCH(double, expected);

    // The forms call the helper as a context property; what they get is the records' own rounding.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("main_helper"), &m_helper);
    QQmlExpression call(engine.rootContext(), nullptr, expression);
    const QVariant result = call.evaluate();
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    QCOMPARE(result.toDouble(), expected);
}

void TestMainHelper::texts_fromQmlOfNumbersAndDates_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // What the screens write and read through the helper, as a form's script sees it.
    const QString dateParts = QStringLiteral(
        "return d === null || d === undefined ? String(d) : [d.getFullYear(), d.getMonth() + 1, d.getDate(), "
        "d.getHours(), d.getMinutes(), d.getSeconds()].join('/')");
    // clang-format off
    QTest::newRow("a sum of 0.30, -0.10 and -0.20 is no minus zero") << "return main_helper.roundedText(0.30 - 0.10 - 0.20, 2)" << "0.00";
    QTest::newRow("a negative half kopeck goes up")     << "return main_helper.roundedText(-0.125, 2)" << "-0.12";
    QTest::newRow("2.675 is the records' 2.68")         << "return main_helper.roundedText(2.675, 2)"  << "2.68";
    QTest::newRow("1.005 is held below the half")       << "return main_helper.roundedText(1.005, 2)"  << "1.00";
    QTest::newRow("a price to four decimals")           << "return main_helper.roundedText(3.8, 4)"    << "3.8000";
    QTest::newRow("no number is an empty text")         << "return main_helper.roundedText(NaN, 2)"    << "";
    QTest::newRow("a day with a two-digit year")        << "var d = main_helper.parsedDate('10.04.24'); " + dateParts << "2024/4/10/0/0/0";
    QTest::newRow("a moment of a document")             << "var d = main_helper.parsedDateTime('05.03.2024 10:20:30'); " + dateParts << "2024/3/5/10/20/30";
    QTest::newRow("an empty date is null")              << "var d = main_helper.parsedDate('  '); " + dateParts << "null";
    QTest::newRow("an empty moment is null")            << "var d = main_helper.parsedDateTime(''); " + dateParts << "null";
    QTest::newRow("year 0024 is undefined")             << "var d = main_helper.parsedDate('10.04.0024'); " + dateParts << "undefined";
    QTest::newRow("a moment of 1924 is undefined")      << "var d = main_helper.parsedDateTime('10.04.1924 10:00:00'); " + dateParts << "undefined";
    // clang-format on
}

void TestMainHelper::texts_fromQmlOfNumbersAndDates()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("main_helper"), &m_helper);
    QQmlExpression call(engine.rootContext(), nullptr, QStringLiteral("(function() { %1 })()").arg(body));
    const QVariant result = call.evaluate();
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    QCOMPARE(result.toString(), expected);
}

QTEST_MAIN(TestMainHelper)
#include "tst_mainhelper.moc"
