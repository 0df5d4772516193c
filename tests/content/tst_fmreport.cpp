/*
 * Tests the QML report window (FmReport.qml) by loading it into a new QQmlApplicationEngine for
 * each test, with a fake main_helper and a real PrintHelper set as context properties. init
 * empties the user's QSettings and makes new helpers, and cleanup deletes the engine before the
 * helpers. Each test opens the window through load(), or through loadOwner() and then
 * openOverOwner(). It then drives the window by setting its properties, calling exportPdf by name,
 * and sending mouse and key events. It checks the PDFs through pdftotext, the URLs the recorder
 * saw opened, the helper's error list and the stored geometry. Every message fails the test unless
 * the test declares it first with ignoreMessage.
 */
#include "ContentFakes.h"
#include "FileOpenRecorder.h"
#include "GenHtmlCheck.h"
#include "PdfReader.h"
#include "PrintHelper.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonArray>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>

namespace {

// A small HTML report. The export tests look for its heading, the name and the total "8.02" in the
// PDF text, and the dialog tests look for the name alone.
const QString kReportHtml = QStringLiteral("<html><body><h2>Отчет по продажам</h2>"
                                           "<table><tr><td>Кассир:</td><td><b>Иванова</b></td></tr>"
                                           "<tr><td>Итого:</td><td>8.02</td></tr></table></body></html>");

// The page text with its layout, so that columns that run together show.
QString pdfLayoutText(const QString &file)
{
    // Runs pdftotext with -layout and UTF-8 output, and gives "-" as the output file so the text
    // comes back on standard output.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    // A timeout or a non-zero exit gives an empty string. The caller that compares layouts first
    // checks that the expected text holds a known amount, so two empty results cannot pass as
    // equal.
    if (!process.waitForFinished(TestWaits::limitMs()) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A check with big amounts, as the journal of cash documents shows it.
QString bigCheckHtml()
{
    // The same line goes into the check twice, with one payment of the full sum. The PDF is
    // expected to show the total as "1234567900.00".
    const QJsonObject line {{"Quantity", 1250.0}, {"Price", 987654.32}, {"TotalSum", 1234567900.0},
        {"DiscountSum", 12345.67}, {"Goods", QJsonObject {{"Barcode", "4810000000017"}, {"Name", "Сахар"}}}};
    const QJsonObject check {{"Number", "117"}, {"SerialId", "K-0001"}, {"TotalSum", 1234567900.0},
        {"Author", QJsonObject {{"Name", "Иванова"}}}, {"Lines", QJsonArray {line, line}},
        {"Payments", QJsonArray {QJsonObject {{"TypeFlag", 2}, {"Sum", 1234567900.0}}}}};
    // This HTML is printed two ways in exportPdf_printsTheDocumentsOwnHtml: directly by
    // PrintHelper and through the window.
    return GenHtmlCheck().getHtml(check);
}

} // namespace

// Test class with one QML engine at a time. The helpers are made in init and deleted in cleanup,
// and m_window always points into the current engine's objects without owning them.
class TestFmReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void load_showsTestPageWithDefaults();
    void pdfButton_proposesFileNamedAfterDocument_data();
    void pdfButton_proposesFileNamedAfterDocument();
    void exportPdf_writesFileAndOpensIt_data();
    void exportPdf_writesFileAndOpensIt();
    void exportPdf_dialogAcceptWritesChosenFile();
    void exportPdf_bareNameGoesIntoTheDialogsFolder();
    void exportPdf_typedNameWithoutSuffixIsSavedAsPdf_data();
    void exportPdf_typedNameWithoutSuffixIsSavedAsPdf();
    void exportPdf_printsTheDocumentsOwnHtml();
    void exportPdf_unwritableFileReportsAndOpensNothing();
    void print_withoutPrinterReports();
    void wrapText_switchesWrapping();
    void escape_closesWindow();
    void press_movesWindowByPressReleaseDistance();
    void place_survivesRestart();
    void place_offEveryScreenComesBack();
    void place_firstOverTheOwnerThenWhereLeft_data();
    void place_firstOverTheOwnerThenWhereLeft();
    void keys_escapeClosesWithoutAClickFirst();
    void keys_escapeClosesAfterThePdfDialog_data();
    void keys_escapeClosesAfterThePdfDialog();
    void closeCross_closesWindow();
    void font_textAndPdfDialogGrowWithTheConfiguredSize_data();
    void font_textAndPdfDialogGrowWithTheConfiguredSize();

private:
    QQuickWindow *load();
    QObject *object(const QString &name) const;
    void click(const QString &name);
    bool callExportPdf(const QString &url);
    /** Shows the window and presses its PDF button; the save dialog once it shows, else null. */
    QObject *openPdfDialog();
    /** A main window at 150,60 of 700 by 540 that opens report windows of 400 by 300 over itself. */
    QQuickWindow *loadOwner();
    QQuickWindow *openOverOwner(QQuickWindow *owner);

    // Holds the PDFs the export tests write. It lives for the whole test case, so the export rows
    // put their data tag in the file name to keep their files apart.
    QTemporaryDir m_dir;
    // Its opened list is compared with the URLs the window is expected to open after a save. init
    // empties it.
    FileOpenRecorder m_recorder;
    // Set as print_helper in load() and loadOwner(). A new one is made in init and deleted in
    // cleanup.
    PrintHelper *m_printHelper = nullptr;
    // Set as main_helper. Its errors list and baseSize are read and set by the tests, and each
    // test starts with a new helper.
    FakeMainHelper *m_helper = nullptr;
    // A new engine is made on each load. Deleting it destroys the window it loaded.
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // Receives the QQmlEngine::warnings of the current engine, so a test can assert that loading
    // and showing the window produced none.
    QList<QQmlError> m_warnings;
};

// Runs once before all tests. The PDF checks need a valid temporary folder and a pdftotext found
// on PATH.
void TestFmReport::initTestCase()
{
    prepareFormTests();
    QVERIFY(m_dir.isValid());
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
}

// Runs before each test. Window geometry is stored in QSettings, so the store is cleared and
// synced to disk to keep a window from starting where an earlier test left one.
void TestFmReport::init()
{
    QSettings userStore;
    userStore.clear();
    userStore.sync();
    m_recorder.opened.clear();
    m_printHelper = new PrintHelper;
    m_helper = new FakeMainHelper;
    m_warnings.clear();
    // Every warning now fails the test. Tests that expect a warning declare it with ignoreMessage
    // before the call that produces it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// The engine goes first, so the window is destroyed before the objects it reaches as main_helper
// and print_helper. m_window is cleared because its object died with the engine.
void TestFmReport::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    m_window = nullptr;
    delete m_helper;
    delete m_printHelper;
    m_helper = nullptr;
    m_printHelper = nullptr;
}

// Loads FmReport.qml as the root window. Returns null when the file gives no root object or the
// root is not a QQuickWindow, so QVERIFY(load()) fails the test.
QQuickWindow *TestFmReport::load()
{
    m_engine = new QQmlApplicationEngine;
    connect(m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings << w; });
    // Context properties are set before load(), so the QML bindings find both helpers while the
    // window is being created.
    m_engine->rootContext()->setContextProperty(QStringLiteral("main_helper"), m_helper);
    m_engine->rootContext()->setContextProperty(QStringLiteral("print_helper"), m_printHelper);
    m_engine->load(QUrl(QStringLiteral("qrc:/content/forms/FmReport.qml")));
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    return m_window;
}

// Looks the name up under m_window, so a window must already be loaded or opened.
QObject *TestFmReport::object(const QString &name) const
{
    return findByName(m_window, name);
}

// Clicks the middle of the named item. The QVERIFY2 reports a missing item by its name.
void TestFmReport::click(const QString &name)
{
    auto *it = qobject_cast<QQuickItem *>(object(name));
    QVERIFY2(it, qPrintable(name));
    // For example, a 40 by 25 button gives the local point (20, 12.5). That point is mapped into
    // window coordinates and rounded by toPoint before it is sent to the item's own window.
    const QPointF centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(it->window(), Qt::LeftButton, {}, centre.toPoint());
}

QObject *TestFmReport::openPdfDialog()
{
    // The click needs an exposed window, so the window is shown and the exposure awaited first.
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()))
        return nullptr;
    click(QStringLiteral("btnPdf"));
    QObject *dialog = object(QStringLiteral("dlgSavePdf"));
    // The dialog exists by objectName before it shows. Only its visible property turning true
    // within the limit counts as opened.
    if (!dialog || !QTest::qWaitFor([dialog] { return dialog->property("visible").toBool(); }, TestWaits::limitMs()))
        return nullptr;
    return dialog;
}

// Calls the QML function exportPdf with a QVariant argument and a QVariant result, as QML
// functions take and return var. Returns false both when the call cannot be made and when
// exportPdf returns a falsy value.
bool TestFmReport::callExportPdf(const QString &url)
{
    QVariant result;
    if (!QMetaObject::invokeMethod(m_window, "exportPdf", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, url)))
        return false;
    return result.toBool();
}

void TestFmReport::load_showsTestPageWithDefaults()
{
    QVERIFY(load());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    // Loading alone does not show the window, so every test that needs input or a grab calls
    // show() itself.
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->title(), QStringLiteral("Просмотр"));
    QCOMPARE(m_window->size(), QSize(800, 600));
    QCOMPARE(m_window->modality(), Qt::ApplicationModal);
    QCOMPARE(m_window->property("docName").toString(), QStringLiteral("document"));
    QCOMPARE(m_window->property("prpTextFontSize").toInt(), 13);
    QCOMPARE(m_window->property("wrapText").toBool(), false);
    QCOMPARE(m_window->property("textFormat").toInt(), int(Qt::RichText));
    QVERIFY(m_window->property("content").toString().contains(QStringLiteral("Тестовая страница HTML")));

    QObject *content = object(QStringLiteral("txtContent"));
    QVERIFY(content);
    QVERIFY(content->property("readOnly").toBool());
    QVERIFY(content->property("selectByMouse").toBool());
    QCOMPARE(content->property("font").value<QFont>().pointSize(), 13);

    // Checks both toolbar buttons in one loop. The captions and tooltips are UTF-8 literals and
    // need fromUtf8, while the object names are ASCII.
    for (const auto &[name, caption, tooltip] :
        {std::tuple {"btnPdf", "PDF", "Экспорт в PDF"}, std::tuple {"btnPrint", "ПЕЧ", "Распечатать на принтере"}}) {
        QObject *button = object(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QCOMPARE(button->property("text").toString(), QString::fromUtf8(caption));
        QCOMPARE(button->property("tooltipText").toString(), QString::fromUtf8(tooltip));
        QCOMPARE(button->property("width").toInt(), 40);
    }
    QObject *dialog = object(QStringLiteral("dlgSavePdf"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Сохранение отчета в PDF файл"));
    QCOMPARE(dialog->property("fileMode").toInt(), 2); // FileDialog.SaveFile
    QCOMPARE(dialog->property("acceptLabel").toString(), QStringLiteral("Сохранить"));
    QCOMPARE(dialog->property("defaultSuffix").toString(), QStringLiteral("pdf"));
    QCOMPARE(dialog->property("nameFilters").toStringList(),
        QStringList({QStringLiteral("Файлы PDF (*.pdf)"), QStringLiteral("Все файлы (*)")}));

    m_window->setProperty("content", kReportHtml);
    m_window->show();
    const QImage shot = grabShown(m_window);
    // The grab is in device pixels. At a device pixel ratio of 2, for example, the expected size
    // is 1600 by 1200.
    QCOMPARE(shot.size(), QSize(800, 600) * m_window->devicePixelRatio());
    // One row of buttons (25 high) plus three margins of 10.
    QCOMPARE(object(QStringLiteral("toolStrip"))->property("height").toInt(), 55);
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/FmReport.png")));
    // Checked again after showing, because showing can raise binding warnings that loading did
    // not.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The proposed name is docName plus ".pdf", with "document" when none is set. The characters / :
// and " become underscores, so "Чек 1/2: \"A\"" turns into "Чек 1_2_ _A_.pdf", and spaces stay. A
// title that already ends in .PDF, in any case, is kept as it is.
void TestFmReport::pdfButton_proposesFileNamedAfterDocument_data()
{
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("proposedName");
    QTest::newRow("no name set by the caller") << QString() << QStringLiteral("document.pdf");
    QTest::newRow("document title") << QStringLiteral("Чек 117") << QStringLiteral("Чек 117.pdf");
    QTest::newRow("characters a file name cannot hold")
        << QStringLiteral("Чек 1/2: \"A\"") << QStringLiteral("Чек 1_2_ _A_.pdf");
    // Qt's dialog adds no default suffix to a path with a dot anywhere in it.
    QTest::newRow("dots in the title") << QStringLiteral("Отчет 01.02.2026") << QStringLiteral("Отчет 01.02.2026.pdf");
    QTest::newRow("title that is already a PDF name") << QStringLiteral("Сверка.PDF") << QStringLiteral("Сверка.PDF");
}

void TestFmReport::pdfButton_proposesFileNamedAfterDocument()
{
    QFETCH(QString, docName);
    QFETCH(QString, proposedName);
    // The dialog starts in the Documents folder, made when missing, so that its path and its list agree.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(!documents.isEmpty());
    // The folder is removed first, so that finding it as a folder after the dialog opens shows the
    // window created it.
    QDir(documents).removeRecursively();
    // The expected proposal is a "file:" URL string. It is compared both with the window's
    // prpProposedFile and with the dialog's selectedFile.
    const QString proposed = QUrl::fromLocalFile(QDir(documents).filePath(proposedName)).toString();
    QVERIFY(load());
    if (!docName.isEmpty())
        m_window->setProperty("docName", docName);
    QObject *dialog = openPdfDialog();
    QVERIFY(dialog);
    QVERIFY(QFileInfo(documents).isDir());
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(documents));
    QCOMPARE(m_window->property("prpProposedFile").toString(), proposed);
    QCOMPARE(dialog->property("selectedFile").toUrl(), QUrl(proposed));
    // The operator sees the whole name, suffix and all, from the moment the dialog shows.
    QObject *nameField = object(QStringLiteral("fileNameTextField"));
    QVERIFY(nameField);
    QVERIFY(nameField->property("visible").toBool());
    QCOMPARE(nameField->property("text").toString(), proposedName);
    // Only the row without a docName saves the screenshot, so the rows do not overwrite one file.
    if (docName.isEmpty()) {
        const QImage shot = grabShown(m_window);
        QVERIFY(shot.save(screenshotDir() + QStringLiteral("/FmReport_savePdf.png")));
    }
    // reject runs the cancel path. The checks after it show that cancelling neither writes a file,
    // opens a URL nor reports an error.
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Cancelling the dialog writes and opens nothing.
    QVERIFY(m_recorder.opened.isEmpty());
    QVERIFY(m_helper->errors.isEmpty());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmReport::exportPdf_writesFileAndOpensIt_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("expectedLines");
    // Each expected string must appear somewhere in the PDF text.
    QTest::newRow("HTML report") << int(Qt::RichText) << kReportHtml
                                 << QStringList({QStringLiteral("Отчет по продажам"), QStringLiteral("Иванова"),
                                        QStringLiteral("8.02")});
    // Plain text keeps its lines and shows markup characters as they are.
    QTest::newRow("plain text keeps lines and angle brackets")
        << int(Qt::PlainText) << QStringLiteral("Товар <b>Хлеб</b> & Ко\nВторая строка\n  Третья")
        << QStringList({QStringLiteral("Товар <b>Хлеб</b> & Ко\n"), QStringLiteral("Вторая строка\n"),
               QStringLiteral("Третья")});
}

void TestFmReport::exportPdf_writesFileAndOpensIt()
{
    QFETCH(int, format);
    QFETCH(QString, content);
    QFETCH(QStringList, expectedLines);
    QVERIFY(load());
    // The format is set before the content, so the content is taken in the format the row names.
    m_window->setProperty("textFormat", format);
    m_window->setProperty("content", content);

    // The data tag in the name keeps the two rows' files apart in the shared m_dir.
    const QString path = m_dir.filePath(QStringLiteral("Отчет %1.pdf").arg(QTest::currentDataTag()));
    const QString url = QUrl::fromLocalFile(path).toString();
    QVERIFY(callExportPdf(url));
    QVERIFY(QFileInfo::exists(path));
    const QString text = pdfText(path);
    for (const QString &line : expectedLines)
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in ") + text));
    // Exactly one URL is opened, and it is the same string that was passed to exportPdf.
    QCOMPARE(m_recorder.opened, QList<QUrl>({QUrl(url)}));
    QVERIFY(m_helper->errors.isEmpty());
}

// The dialog is never shown here. selectedFile is set and the accepted signal is invoked by name,
// which runs the QML handler as the Save button would.
void TestFmReport::exportPdf_dialogAcceptWritesChosenFile()
{
    QVERIFY(load());
    m_window->setProperty("content", kReportHtml);
    QObject *dialog = object(QStringLiteral("dlgSavePdf"));
    const QString path = m_dir.filePath(QStringLiteral("из диалога.pdf"));
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(path)));
    // The handler the dialog runs on "Сохранить"; the chosen file is what the dialog reports.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    // The spy shows the signal was emitted exactly once by the invoke. The file is then awaited
    // with QTRY, since the QML handler writes it.
    QCOMPARE(accepted.count(), 1);
    QTRY_VERIFY(QFileInfo::exists(path));
    QVERIFY(pdfText(path).contains(QStringLiteral("Иванова")));
    QCOMPARE(m_recorder.opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QVERIFY(m_helper->errors.isEmpty());
}

void TestFmReport::exportPdf_bareNameGoesIntoTheDialogsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(load());
    m_window->setProperty("content", kReportHtml);
    QObject *dialog = openPdfDialog();
    QVERIFY(dialog);
    // Opening and cancelling the dialog first lets the window know the folder the dialog showed,
    // which is where the bare name below must land.
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // A name without its folder, as the dialog may give one: saved in the folder the dialog showed (not in
    // the program's working folder) and opened by its "file:" address, not one relative to the screen's.
    const QString path = QDir(documents).filePath(QStringLiteral("Мой чек.pdf"));
    // An earlier run's file is removed, so the check on its existence proves this call wrote it.
    QFile::remove(path);
    QVERIFY(callExportPdf(QStringLiteral("Мой чек.pdf")));
    QVERIFY(QFileInfo::exists(path));
    // Also checks that nothing was written under the relative name in the current working folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("Мой чек.pdf")));
    QCOMPARE(m_recorder.opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QVERIFY(m_helper->errors.isEmpty());

    // No name at all writes nothing.
    QVERIFY(!callExportPdf(QString()));
    QCOMPARE(m_helper->errors, QStringList({QStringLiteral("Не указано имя PDF файла")}));
    // Still one opened URL from the first save, so the empty name opened nothing.
    QCOMPARE(m_recorder.opened.size(), 1);
}

void TestFmReport::exportPdf_typedNameWithoutSuffixIsSavedAsPdf_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("typed");
    // Qt's dialog adds its default suffix only to a path with no dot anywhere in it.
    QTest::newRow("bare name under a dotted home folder") << QStringLiteral("ivan.petrov") << QStringLiteral("Сверка");
    // In both rows the typed name has no ".pdf", and the window must add it.
    QTest::newRow("name with dots") << QStringLiteral("kassir") << QStringLiteral("Отчет 01.02");
}

void TestFmReport::exportPdf_typedNameWithoutSuffixIsSavedAsPdf()
{
    QFETCH(QString, home);
    QFETCH(QString, typed);
    // The dialog starts in the Documents folder of the operator's home folder.
    const QByteArray testHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([testHome] { qputenv("HOME", testHome); });
    const QString homePath = m_dir.filePath(home);
    QVERIFY(QDir().mkpath(homePath));
    qputenv("HOME", QFile::encodeName(homePath));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The test needs DocumentsLocation to follow HOME, and this check shows it does before the
    // dialog is used.
    QCOMPARE(documents, homePath + QStringLiteral("/Documents"));

    QVERIFY(load());
    m_window->setProperty("content", kReportHtml);
    QObject *dialog = openPdfDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(documents));

    // The operator replaces the proposed name with one of his own and saves, by keyboard alone: the
    // name field has the keys, the name selected up to its suffix, and Enter saves.
    auto *nameField = qobject_cast<QQuickItem *>(object(QStringLiteral("fileNameTextField")));
    QVERIFY(nameField);
    QTRY_VERIFY(nameField->hasActiveFocus());
    // Only the stem of the proposed name is selected, leaving ".pdf" outside the selection.
    QCOMPARE(nameField->property("selectedText").toString(), QStringLiteral("document"));
    // Ctrl+A selects the whole text, so the typed name replaces the suffix as well.
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar letter : typed)
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key(letter.toUpper().unicode()), QString(letter), {});
    QCOMPARE(nameField->property("text").toString(), typed);
    // The window's own handler runs first: once the spy hears "accepted", the file has been written.
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(accepted.count(), 1);

    // Qt leaves the suffix off here; the window puts it on.
    const QString bare = QDir(documents).filePath(typed);
    // The dialog's selected path keeps the name exactly as typed, without a suffix. The file on
    // disk is checked next to have the suffix, and no file under the bare name is allowed.
    QCOMPARE(PrintHelper::localPathFromText(dialog->property("selectedFile").toUrl().toString()), bare);
    const QString path = bare + QStringLiteral(".pdf");
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(bare));
    // The small report must fit on one page.
    QCOMPARE(pdfPages(path), 1);
    QVERIFY(pdfText(path).contains(QStringLiteral("Иванова")));
    QCOMPARE(m_recorder.opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QVERIFY(m_helper->errors.isEmpty());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmReport::exportPdf_printsTheDocumentsOwnHtml()
{
    const QString html = bigCheckHtml();
    QVERIFY(load());
    m_window->setProperty("content", html);
    // The content property must keep the HTML unchanged, or the two PDFs would not come from the
    // same source.
    QCOMPARE(m_window->property("content").toString(), html);

    // The window's PDF reads as the document printed on its own: same cells, same widths.
    const QString direct = m_dir.filePath(QStringLiteral("чек напрямую.pdf"));
    QVERIFY(m_printHelper->printHtmlToPdf(html, direct));
    const QString path = m_dir.filePath(QStringLiteral("чек из окна.pdf"));
    QVERIFY(callExportPdf(QUrl::fromLocalFile(path).toString()));
    // Layout text keeps the column positions, so cells that are cut or run together would make the
    // two texts differ.
    const QString expected = pdfLayoutText(direct);
    QVERIFY(expected.contains(QStringLiteral("1234567900.00")));
    QCOMPARE(pdfLayoutText(path), expected);
    QVERIFY(m_helper->errors.isEmpty());
}

void TestFmReport::exportPdf_unwritableFileReportsAndOpensNothing()
{
    QVERIFY(load());
    m_window->setProperty("content", kReportHtml);
    // The folder does not exist, so the PDF cannot be created.
    const QString path = m_dir.filePath(QStringLiteral("нет такой папки/отчет.pdf"));
    // Both warnings are declared before the call, so the failOnWarning set in init does not fail
    // the test.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("printHtmlToPdf error: file not written")));
    QVERIFY(!callExportPdf(QUrl::fromLocalFile(path).toString()));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(m_recorder.opened.isEmpty());
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY2(m_helper->errors.constFirst().startsWith(QStringLiteral("Не удалось сохранить отчет в PDF файл")),
        qPrintable(m_helper->errors.constFirst()));
    // The single error names the file that could not be written.
    QVERIFY(m_helper->errors.constFirst().contains(QStringLiteral("отчет.pdf")));
}

void TestFmReport::print_withoutPrinterReports()
{
    // The test runs only where no default printer exists, so the click cannot print on a real
    // printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a real default printer is installed; the test does not print on it");
    QVERIFY(load());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()));
    // The warning is declared before the click, and the exact operator message is then compared.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("printHtml error: no default printer")));
    click(QStringLiteral("btnPrint"));
    // Said for a document as for a report, with what the operator can do about it.
    QCOMPARE(m_helper->errors,
        QStringList({QStringLiteral("Печать не выполнена. В системе не настроен принтер: установите принтер и "
                                    "выберите его принтером по умолчанию")}));
    QVERIFY(m_recorder.opened.isEmpty());
}

void TestFmReport::wrapText_switchesWrapping()
{
    QVERIFY(load());
    QObject *content = object(QStringLiteral("txtContent"));
    // wrapText is bound to the text's wrapMode, so no showing is needed to see the change.
    QCOMPARE(content->property("wrapMode").toInt(), 0); // TextEdit.NoWrap
    m_window->setProperty("wrapText", true);
    // Long lines break between words ("наименование" stays whole), and only inside a word longer than the line.
    QCOMPARE(content->property("wrapMode").toInt(), 4); // TextEdit.Wrap
}

void TestFmReport::escape_closesWindow()
{
    QVERIFY(load());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()));
    // Keys go to the focused item, so the test waits until the text has focus before pressing
    // Escape.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(object(QStringLiteral("txtContent")))->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestFmReport::press_movesWindowByPressReleaseDistance()
{
    QVERIFY(load());
    m_window->setPosition(100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()));
    const QPoint start = m_window->position();
    // The top strip: no control takes the press there.
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(340, 25));
    QTRY_COMPARE(m_window->position(), start + QPoint(40, 15));
    // A press on a button is the button's, not a move.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("printHtml error:")));
    click(QStringLiteral("btnPrint"));
    QCOMPARE(m_window->position(), start + QPoint(40, 15));
}

void TestFmReport::place_survivesRestart()
{
    QVERIFY(load());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()));
    // setGeometry can be applied by the window system later, so the spies wait for both a move and
    // a resize before the geometry is compared.
    QSignalSpy moved(m_window, &QWindow::xChanged);
    QSignalSpy resized(m_window, &QWindow::heightChanged);
    m_window->setGeometry(QRect(120, 80, 640, 480));
    QTRY_VERIFY(!moved.isEmpty() && !resized.isEmpty());
    QCOMPARE(m_window->geometry(), QRect(120, 80, 640, 480));
    // Only the engine is deleted here. The helpers stay for the second load, and the stored values
    // are read after the window is gone.
    delete m_engine;
    m_engine = nullptr;
    m_window = nullptr;
    {
        QSettings userStore;
        QCOMPARE(userStore.value(QStringLiteral("FmReport/stngs_x")).toInt(), 120);
        QCOMPARE(userStore.value(QStringLiteral("FmReport/stngs_y")).toInt(), 80);
        QCOMPARE(userStore.value(QStringLiteral("FmReport/stngs_w")).toInt(), 640);
        QCOMPARE(userStore.value(QStringLiteral("FmReport/stngs_h")).toInt(), 480);
    }
    QVERIFY(load());
    QCOMPARE(m_window->geometry(), QRect(120, 80, 640, 480));
}

void TestFmReport::place_offEveryScreenComesBack()
{
    {
        QSettings userStore;
        // A place far off the screen, stored before the window loads.
        userStore.setValue(QStringLiteral("FmReport/stngs_x"), -5000);
        userStore.setValue(QStringLiteral("FmReport/stngs_y"), 9000);
        userStore.setValue(QStringLiteral("FmReport/stngs_w"), 700);
        userStore.setValue(QStringLiteral("FmReport/stngs_h"), 500);
        userStore.sync();
    }
    QVERIFY(load());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The size is clamped to the primary screen. A 1024 by 768 screen, for example, keeps 700 by
    // 500, while a 640 by 480 screen gives 640 by 480.
    QCOMPARE(m_window->size(), QSize(qMin(700, screen.width()), qMin(500, screen.height())));
    QVERIFY2(screen.contains(m_window->geometry()),
        qPrintable(QStringLiteral("%1,%2").arg(m_window->x()).arg(m_window->y())));
}

QQuickWindow *TestFmReport::loadOwner()
{
    m_engine = new QQmlApplicationEngine;
    connect(m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings << w; });
    m_engine->rootContext()->setContextProperty(QStringLiteral("main_helper"), m_helper);
    m_engine->rootContext()->setContextProperty(QStringLiteral("print_helper"), m_printHelper);
    // The owner's openReport creates the report under the owner's content item, with a size and
    // title of its own. It shows the report and returns it.
    m_engine->loadData(
        "import QtQuick\nimport QtQuick.Window\n"
        "Window { id: owner; x: 150; y: 60; width: 700; height: 540; visible: true\n"
        "  function openReport() {\n"
        "    var c = Qt.createComponent(\"qrc:/content/forms/FmReport.qml\")\n"
        "    var r = c.createObject(owner.contentItem, { objectName: \"fmReport\", width: 400, height: 300,\n"
        "                                                title: \"Просмотр документа Продажа201\" })\n"
        "    r.show()\n"
        "    return r\n"
        "  }\n"
        "}\n");
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    auto *owner = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    // The owner is returned only once it is exposed within the limit.
    return owner && QTest::qWaitForWindowExposed(owner, TestWaits::limitMs()) ? owner : nullptr;
}

QQuickWindow *TestFmReport::openOverOwner(QQuickWindow *owner)
{
    QVariant report;
    // Each call creates a new report window and makes it m_window, so object(), click() and the
    // checks act on the newest one.
    QMetaObject::invokeMethod(owner, "openReport", Q_RETURN_ARG(QVariant, report));
    m_window = qobject_cast<QQuickWindow *>(report.value<QObject *>());
    return m_window && QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()) ? m_window : nullptr;
}

void TestFmReport::place_firstOverTheOwnerThenWhereLeft_data()
{
    QTest::addColumn<QPoint>("stored");
    // (-1, -1) stands for no stored place. The test writes settings only when x is not negative.
    QTest::newRow("never placed") << QPoint(-1, -1);
    // Where earlier versions left every window they never placed: under the screen's top edge.
    QTest::newRow("left at the corner by an earlier version") << QPoint(0, 0);
}

// The import errors, the document view and the reconciliation report open over the main window, not
// at the screen's corner where their title bar is out of reach.
void TestFmReport::place_firstOverTheOwnerThenWhereLeft()
{
    QFETCH(QPoint, stored);
    // A stored (0, 0) place with the report's own size must give the same place as no stored place
    // at all.
    if (stored.x() >= 0) {
        QSettings userStore;
        userStore.setValue(QStringLiteral("FmReport/stngs_x"), stored.x());
        userStore.setValue(QStringLiteral("FmReport/stngs_y"), stored.y());
        userStore.setValue(QStringLiteral("FmReport/stngs_w"), 400);
        userStore.setValue(QStringLiteral("FmReport/stngs_h"), 300);
        userStore.sync();
    }
    QQuickWindow *owner = loadOwner();
    QVERIFY(owner);
    QVERIFY(openOverOwner(owner));
    QCOMPARE(m_window->transientParent(), owner);
    // The window is centred over the owner. x = 150 + (700 - 400) / 2 = 300 and y = 60 + (540 -
    // 300) / 2 = 180.
    QCOMPARE(m_window->geometry(), QRect(300, 180, 400, 300));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/FmReport-over-owner.png")));

    // Moved by the operator, the next window opens where this one was left.
    m_window->setPosition(220, 140);
    QTRY_COMPARE(m_window->position(), QPoint(220, 140));
    // Closing the moved window is what the next report is expected to follow, opening at 220,140.
    m_window->close();
    QVERIFY(openOverOwner(owner));
    QCOMPARE(m_window->geometry(), QRect(220, 140, 400, 300));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmReport::keys_escapeClosesWithoutAClickFirst()
{
    QQuickWindow *owner = loadOwner();
    QVERIFY(owner);
    // The owner is made active first, so the focus moving to the report is proven rather than
    // assumed.
    owner->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(owner, TestWaits::limitMs()));
    QVERIFY(openOverOwner(owner));
    // The keys go where the window system sends them: to the window that is active.
    QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
    // The key is sent to whatever window has focus, which the line before has shown to be the
    // report.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmReport::keys_escapeClosesAfterThePdfDialog_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("the dialog cancelled by Escape") << false;
    QTest::newRow("the file saved by Enter") << true;
}

void TestFmReport::keys_escapeClosesAfterThePdfDialog()
{
    QFETCH(bool, save);
    QVERIFY(load());
    m_window->setProperty("content", kReportHtml);
    // The expected saved file is the docName plus ".pdf" in the Documents folder.
    m_window->setProperty("docName", QStringLiteral("Отчет по продажам"));
    QObject *dialog = openPdfDialog();
    QVERIFY(dialog);
    auto *nameField = qobject_cast<QQuickItem *>(object(QStringLiteral("fileNameTextField")));
    QVERIFY(nameField);
    QTRY_VERIFY(nameField->hasActiveFocus());
    // Return saves the proposed name, and Escape cancels. The file check that follows tells the
    // two apart.
    QTest::keyClick(m_window, save ? Qt::Key_Return : Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    const QString saved = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(QStringLiteral("Отчет по продажам.pdf"));
    QCOMPARE(QFileInfo::exists(saved), save);

    // No click into the report first: its Escape works again.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(object(QStringLiteral("txtContent")))->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(m_helper->errors.isEmpty());
}

void TestFmReport::closeCross_closesWindow()
{
    QQuickWindow *owner = loadOwner();
    QVERIFY(owner);
    QVERIFY(openOverOwner(owner));
    // The title text shows the title the owner passed when it created the report.
    QCOMPARE(qobject_cast<QQuickItem *>(object(QStringLiteral("txtTitle")))->property("text").toString(),
        QStringLiteral("Просмотр документа Продажа201"));
    click(QStringLiteral("btnClose"));
    QTRY_VERIFY(!m_window->isVisible());
}

void TestFmReport::font_textAndPdfDialogGrowWithTheConfiguredSize_data()
{
    QTest::addColumn<float>("fontSize");
    QTest::addColumn<int>("textSize");
    QTest::addColumn<QString>("shot");
    // The expected text sizes keep about 13 to 9 with the configured size. 16 * 13 / 9 = 23.1,
    // which gives 23.
    QTest::newRow("the 9-point default") << 9.0f << 13 << QString();
    QTest::newRow("\"FontSize\" 16") << 16.0f << 23 << QStringLiteral("FmReport_savePdf_font16.png");
}

void TestFmReport::font_textAndPdfDialogGrowWithTheConfiguredSize()
{
    QFETCH(float, fontSize);
    QFETCH(int, textSize);
    QFETCH(QString, shot);
    // The program sets the configured size as the application's font, which Qt's dialog takes.
    const QFont programFont = QGuiApplication::font();
    // The scope guard puts back the program font on every return, so later tests keep the default.
    const auto restoreFont = qScopeGuard([programFont] { QGuiApplication::setFont(programFont); });
    QFont font = programFont;
    font.setPointSizeF(fontSize);
    QGuiApplication::setFont(font);
    // The window reads the configured size from the helper, and the dialog reads it from the
    // application font.
    m_helper->baseSize = fontSize;
    // A file of the dialog's kind, so that its list has a row with a size and a date.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(documents));
    QFile file(QDir(documents).filePath(QStringLiteral("Сверка.pdf")));
    // A header is enough to give the file a size, so the dialog's row shows a size and a date.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0);
    file.close();

    QVERIFY(load());
    m_window->setProperty("content", kReportHtml);
    QCOMPARE(object(QStringLiteral("txtContent"))->property("font").value<QFont>().pointSize(), textSize);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()));
    if (!shot.isEmpty())
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/FmReport_font%1.png").arg(fontSize)));
    QObject *dialog = openPdfDialog();
    QVERIFY(dialog);
    auto *list = qobject_cast<QQuickItem *>(object(QStringLiteral("fileDialogListView")));
    QVERIFY(list);
    QQuickItem *frame = list;
    // Walks up from the list to the item directly under the overlay, taken as the dialog's frame.
    while (frame->parentItem() && !frame->parentItem()->inherits("QQuickOverlay"))
        frame = frame->parentItem();
    // Drawn 600 wide for 9 points, grown as the program's windows grow, within the window (the style's
    // insets of its frame may take a pixel off each side).
    const int width = qMin(qRound(600 * fontSize / 9), m_window->width());
    const int height = qMin(qRound(400 * fontSize / 9), m_window->height());
    QTRY_VERIFY2(qAbs(frame->width() - width) <= 2, qPrintable(QString::number(frame->width())));
    QTRY_VERIFY2(qAbs(frame->height() - height) <= 2, qPrintable(QString::number(frame->height())));

    // The file's size stands beside its date, not over it.
    QQuickItem *row = nullptr;
    // The assignment is inside the retried condition, so it waits until the first row's delegate
    // exists.
    QTRY_VERIFY((row = qobject_cast<QQuickItem *>(object(QStringLiteral("fileDialogDelegate0")))));
    QList<QQuickItem *> labels;
    // Collects, depth first, the labels with text. The second and third found are taken as the
    // size and the date.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->inherits("QQuickLabel") && !item->property("text").toString().isEmpty())
            labels << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(row);
    QCOMPARE(labels.size(), 3);
    const QRectF size = labels.at(1)->mapRectToScene(labels.at(1)->boundingRect());
    const QRectF date = labels.at(2)->mapRectToScene(labels.at(2)->boundingRect());
    QVERIFY2(size.right() < date.left(),
        qPrintable(QStringLiteral("%1 ends at %2, %3 starts at %4")
                       .arg(labels.at(1)->property("text").toString())
                       .arg(size.right())
                       .arg(labels.at(2)->property("text").toString())
                       .arg(date.left())));
    // The filter is shown whole.
    QQuickItem *filter = nullptr;
    // The first combo box found depth first under the frame is taken as the filter.
    const std::function<void(QQuickItem *)> findFilter = [&](QQuickItem *item) {
        if (!filter && item->inherits("QQuickComboBox"))
            filter = item;
        for (QQuickItem *child : item->childItems())
            findFilter(child);
    };
    findFilter(frame);
    QVERIFY(filter);
    QCOMPARE(filter->property("displayText").toString(), QStringLiteral("Файлы PDF (*.pdf)"));
    auto *filterText = filter->property("contentItem").value<QQuickItem *>();
    QVERIFY(filterText);
    // A text item wider by implicit width than by its real width would be cut. One pixel of slack
    // is allowed.
    QVERIFY2(filterText->implicitWidth() <= filterText->width() + 1,
        qPrintable(QStringLiteral("%1 of %2").arg(filterText->implicitWidth()).arg(filterText->width())));
    if (!shot.isEmpty())
        QVERIFY(grabShown(m_window).save(screenshotDir() + '/' + shot));
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// QTEST_MAIN creates the application and runs the slots. Including the moc file is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestFmReport)
#include "tst_fmreport.moc"
