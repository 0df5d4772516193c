// A catalog form whose save meets a broken server or connection: the operator is told what happened
// in plain words, the form keeps what was typed, the request reached the server once and was never
// sent again behind the operator's back, and once the server is sound the save goes through once.
#include "ScreenModelsTestBase.h"

#include "ServerExchange.h"

#include <QPainter>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QtTest>

class TestServerFaultScreens : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_faultySaveKeepsWhatWasTypedAndSavesOnceLater_data();
    void form_faultySaveKeepsWhatWasTypedAndSavesOnceLater();
    void form_enterDuringASlowSaveDoesNothing();

private:
    QList<QJsonObject> salesGroups(const QString &id) const;
    /** Opens the sales-group tab into *page and its form for a new group, typed in; the form, or null. */
    QQuickWindow *typeNewGroup(QObject **page, const QString &id, const QString &name, const QString &departament);
    /** The form with the program's error form under it, as the operator sees them. */
    QImage shotWithError(QQuickWindow *form, const QString &error);
};

namespace {
// Short, so that a silent server ends the wait quickly (the program's default is minutes); only the rows
// of a silent server have it, so that a busy machine's slow answers elsewhere are not taken for silence.
constexpr int kTimeoutSec = 3;
} // namespace

void TestServerFaultScreens::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestServerFaultScreens::init()
{
    const bool silent = QLatin1String(QTest::currentDataTag()) == QLatin1String("silent server");
    initScreens(true, QJsonObject {{"AnswerTimeoutSec", silent ? kTimeoutSec : TestWaits::limitMs() / 1000}});
}

void TestServerFaultScreens::cleanup()
{
    cleanupScreens();
}

QList<QJsonObject> TestServerFaultScreens::salesGroups(const QString &id) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &record : m_server->storedRecords(QStringLiteral("SalesGroup"))) {
        if (record.value("Id").toString() == id)
            found.append(record);
    }
    return found;
}

QQuickWindow *TestServerFaultScreens::typeNewGroup(
    QObject **page, const QString &id, const QString &name, const QString &departament)
{
    *page = openScreen("SalesGroup");
    QQuickWindow *form = *page ? editForm(*page) : nullptr;
    if (!form)
        return nullptr;
    QMetaObject::invokeMethod(*page, "newDocument");
    if (!QTest::qWaitFor([form] { return form->isVisible(); }, TestWaits::limitMs()))
        return nullptr;
    fill(form, {{"edtIdField", id}, {"edtNameField", name}, {"edtDepartamentField", departament}});
    return form;
}

QImage TestServerFaultScreens::shotWithError(QQuickWindow *form, const QString &error)
{
    const QImage formShot = grabShown(form);
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/content/forms/FmError.qml")));
    QObject *created = component.createWithInitialProperties({{"text", error}}, m_context);
    auto *errorWindow = qobject_cast<QQuickWindow *>(created);
    if (!errorWindow) {
        qWarning("FmError: %s", qPrintable(component.errorString()));
        delete created;
        return {};
    }
    const QImage errorShot = grabShown(errorWindow);
    delete errorWindow;
    if (formShot.isNull() || errorShot.isNull())
        return {};
    QImage shot(qMax(formShot.width(), errorShot.width()), formShot.height() + errorShot.height(),
        QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawImage(0, 0, formShot);
    painter.drawImage(0, formShot.height(), errorShot);
    return shot;
}

void TestServerFaultScreens::form_faultySaveKeepsWhatWasTypedAndSavesOnceLater_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");
    // Whether the server did the work before the answer was lost.
    QTest::addColumn<bool>("carriedOut");

    const QString missingStatus = QStringLiteral("Ответ сервера не содержит статуса") + errorAdviceText;
    QTest::newRow("dropped before the server saved")
        << QJsonObject {{"fault", "drop"}, {"action", "save"}} << ServerExchange::closedText() << false;
    QTest::newRow("dropped after the server saved")
        << QJsonObject {{"fault", "drop"}, {"action", "save"}, {"run", true}} << ServerExchange::closedText() << true;
    QTest::newRow("dropped in the middle of the answer")
        << QJsonObject {{"fault", "drop-mid"}, {"action", "save"}} << ServerExchange::closedText() << true;
    QTest::newRow("silent server") << QJsonObject {{"fault", "hang"}, {"action", "save"}}
                                   << ServerExchange::timeoutText(kTimeoutSec * 1000) << false;
    QTest::newRow("garbage") << QJsonObject {{"fault", "garbage"}, {"action", "save"}} << missingStatus << false;
    QTest::newRow("redirect 302") << QJsonObject {{"fault", "redirect"}, {"status", 302}, {"action", "save"}}
                                  << ServerExchange::redirectText(302) << false;
    // The server's own refusal stands on a line of its own after the program's words.
    QTest::newRow("refused by the server")
        << QJsonObject {{"fault", "answer"}, {"step", "POST"}, {"action", "save"},
               {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Сервер отказал: запись занята"}}}}
        << QStringLiteral("Ошибка сохранения данных:\nСервер отказал: запись занята") << false;
    QTest::newRow("redirect 307") << QJsonObject {{"fault", "redirect"}, {"status", 307}, {"action", "save"}}
                                  << ServerExchange::redirectText(307) << false;
}

void TestServerFaultScreens::form_faultySaveKeepsWhatWasTypedAndSavesOnceLater()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);
    QFETCH(bool, carriedOut);

    const QString id = QStringLiteral("91");
    const QString name = QStringLiteral("Кулинария «Обрыв»");
    QObject *page = nullptr;
    QQuickWindow *form = typeNewGroup(&page, id, name, QStringLiteral("7"));
    QVERIFY(form);

    QVERIFY2(m_server->addFault(rule), qPrintable(m_server->errorString()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    save(form);

    QTRY_COMPARE(m_helper->errors.size(), 1);
    QVERIFY2(m_helper->errors.first().contains(error), qPrintable(m_helper->errors.first()));
    QVERIFY(form->isVisible());
    QCOMPARE(findByName(form, "edtIdField")->property("text").toString(), id);
    QCOMPARE(findByName(form, "edtNameField")->property("text").toString(), name);
    QCOMPARE(findByName(form, "edtDepartamentField")->property("text").toString(), QStringLiteral("7"));
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), true);
    const QString shotName = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QImage shot = shotWithError(form, m_helper->errors.first());
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/serverfault_%1.png").arg(shotName)));

    // The save reached the server once; the server holds the record once or not at all, as it left it.
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), 1);
    QCOMPARE(salesGroups(id).size(), carriedOut ? 1 : 0);

    // The fault is gone: saving again from the same form goes through once.
    QVERIFY(m_server->clearFaults());
    m_helper->errors.clear();
    if (carriedOut)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem refused, Id taken:" + id));
    save(form);
    if (carriedOut) {
        // The server has the record already: the form says so and sends nothing that would save it twice.
        QCOMPARE(m_helper->errors.size(), 1);
        QVERIFY2(
            m_helper->errors.first().contains(QStringLiteral("\"%1\"").arg(id)), qPrintable(m_helper->errors.first()));
        QVERIFY(form->isVisible());
        QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), 1);
    } else {
        QTRY_VERIFY(!form->isVisible());
        QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
        QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), 2);
    }
    const QList<QJsonObject> stored = salesGroups(id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value("Name").toString(), name);
    QCOMPARE(stored.first().value("Departament").toInt(), 7);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestServerFaultScreens::form_enterDuringASlowSaveDoesNothing()
{
    const QString id = QStringLiteral("92");
    QObject *page = nullptr;
    QQuickWindow *form = typeNewGroup(&page, id, QStringLiteral("Выпечка"), QStringLiteral("3"));
    QVERIFY(form);
    auto *name = qobject_cast<QQuickItem *>(findByName(form, "edtNameField"));
    QVERIFY(name);
    name->forceActiveFocus();
    QTRY_VERIFY(name->hasActiveFocus());
    const int rowsBefore = rowsShown(page);

    // The answer to the save comes in five pieces over about a second; Enter is pressed three times in it.
    QVERIFY(m_server->addFault(QJsonObject {{"fault", "slow"}, {"action", "save"}, {"intervalMs", 200}}));
    int pressedDuringTheWait = 0;
    for (int at : {250, 500}) {
        QTimer::singleShot(at, form, [&] {
            if (m_storage->busy)
                ++pressedDuringTheWait;
            QTest::keyClick(form, Qt::Key_Return);
        });
    }
    QTest::keyClick(form, Qt::Key_Return);

    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(pressedDuringTheWait, 2);
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), 1);
    QCOMPARE(salesGroups(id).size(), 1);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QCOMPARE(rowsShown(page), rowsBefore + 1);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

QTEST_MAIN(TestServerFaultScreens)
#include "tst_serverfaultscreens.moc"
