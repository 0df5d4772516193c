/*
 * Checks that QtTranslations::install loads Qt's Russian catalogs, so Qt's own texts and the QML
 * file dialog appear in Russian. initTestCase installs the catalogs from Qt's translations path
 * once, with the test object as owner, so every later test runs with them in place. The
 * data-driven test checks single lookups by context, and the dialog test opens a real FileDialog
 * and reads the texts its items show. The missing-folder test shows that install returns the name
 * of each catalog it could not load.
 */
#include "QtTranslations.h"

#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void install_qtTextsInRussian_data();
    void install_qtTextsInRussian();
    void install_missingFolderIsReported();
    void fileDialog_speaksRussian();

private:
    static void collectTexts(QQuickItem *item, QStringList &texts);
};

void TestQtTranslations::initTestCase()
{
    // install returns the names of the catalogs it failed to load, so an empty list means every
    // catalog was found.
    const QStringList failed = QtTranslations::install(QLibraryInfo::path(QLibraryInfo::TranslationsPath), this);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
}

void TestQtTranslations::install_qtTextsInRussian_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // Each row pairs a translation context and source text with the expected result.
    QTest::newRow("a dialog button, from Qt's base catalog") << "QPlatformTheme"
                                                             << "Open"
                                                             << "Открыть";
    QTest::newRow("a Qt Quick message, from Qt's Quick catalog") << "QQuickLoader"
                                                                 << "setSource: value is not an object"
                                                                 << "setSource: значение не является объектом";
    QTest::newRow("the file name of the QML file dialog") << "FileDialog"
                                                          << "File name"
                                                          << "Имя файла";
    QTest::newRow("the filter of the QML file dialog") << "FileDialog"
                                                       << "Filter"
                                                       << "Фильтр";
    // Same source text as the FileDialog row, so this row shows lookup is scoped by context and an
    // unknown context leaves the text unchanged.
    QTest::newRow("a text of some other context stays") << "SomethingElse"
                                                        << "Filter"
                                                        << "Filter";
}

void TestQtTranslations::install_qtTextsInRussian()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // translate takes char pointers; the temporary UTF-8 byte arrays live until the end of this
    // full expression.
    QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), expected);
}

void TestQtTranslations::install_missingFolderIsReported()
{
    QObject owner;
    const QStringList failed = QtTranslations::install(QStringLiteral("/nonexistent-translations"), &owner);
    // The comparison is order-sensitive: the base catalog is reported before the Quick catalog.
    QCOMPARE(failed, QStringList({QStringLiteral("qt_ru"), QStringLiteral("qtdeclarative_ru")}));
}

void TestQtTranslations::collectTexts(QQuickItem *item, QStringList &texts)
{
    // Items without a text property yield an invalid QVariant and are skipped, as are empty texts.
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        texts << text.toString();
    // Depth-first walk, so a parent's text comes before its children's.
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// The dialog the forms use to pick files, as the operator sees it.
void TestQtTranslations::fileDialog_speaksRussian()
{
    QQmlApplicationEngine engine;
    QList<QQmlError> warnings;
    // Warnings are gathered during loading and display and checked only at the end.
    connect(&engine, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &w) { warnings << w; });
    // The name filter is already Russian, so only the dialog's own labels depend on the catalogs.
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Dialogs\n"
                    "ApplicationWindow { width: 800; height: 600; visible: true\n"
                    "  FileDialog { objectName: \"dialog\"; fileMode: FileDialog.SaveFile\n"
                    "               nameFilters: [\"Файлы PDF (*.pdf)\"] }\n}\n");
    // Exactly one root object means the QML loaded.
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window, TestWaits::limitMs()));
    QObject *dialog = window->findChild<QObject *>(QStringLiteral("dialog"));
    QVERIFY(dialog);
    // Called through the meta-object, so the dialog's C++ type is not needed.
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("visible").toBool());

    QStringList texts;
    // The comma expression clears and re-collects on each retry, so texts from earlier passes
    // never pile up while the dialog is still building.
    QTRY_VERIFY(
        (texts.clear(), collectTexts(window->contentItem(), texts), texts.contains(QStringLiteral("Имя файла"))));
    QVERIFY2(texts.contains(QStringLiteral("Фильтр")), qPrintable(texts.join(QLatin1Char('|'))));
    // The English label must be gone too, proving the label was replaced rather than shown twice.
    QVERIFY2(!texts.contains(QStringLiteral("File name")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
    // The screenshot goes into a screenshots folder beside the test binary; mkpath also succeeds
    // when the folder exists.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QVERIFY(window->grabWindow().save(dir + QStringLiteral("/FileDialog.png")));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
