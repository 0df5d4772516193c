// Every edit form at the largest font offered ("FontSize" 16) on a 1280x800 screen: each field, choice
// box and button lies inside its form, so that it can be seen and reached.
#include "ScreenModelsTestBase.h"

#include "OffscreenScreen.h"

#include "DataObject.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/** A field, a choice box or a button: what the operator must see and reach. */
bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickControl") || item->inherits("QQuickTextInput")
        || (!item->objectName().isEmpty() && item->metaObject()->indexOfSignal("clicked()") >= 0);
}

/** The controls under root that reach past its window's edges, with where they are. */
QStringList controlsPastTheEdge(QQuickItem *root)
{
    QStringList problems;
    if (!root || !root->isVisible() || root->opacity() <= 0)
        return problems;
    QQuickWindow *window = root->window();
    if (isControl(root) && window && root->width() > 0) {
        const QRectF place = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
        if (place.right() > window->width() + 1 || place.bottom() > window->height() + 1 || place.left() < -1
            || place.top() < -1) {
            const QString name = root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className())
                                                              : root->objectName();
            problems << QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                            .arg(name)
                            .arg(place.x())
                            .arg(place.y())
                            .arg(place.width())
                            .arg(place.height())
                            .arg(window->width())
                            .arg(window->height());
        }
        // A control's own parts (a box's indicator, a field's text) are its own business.
        return problems;
    }
    for (QQuickItem *child : root->childItems())
        problems << controlsPastTheEdge(child);
    return problems;
}

} // namespace

class TestFormsAtLargeFont : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void forms_everyControlInside_data();
    void forms_everyControlInside();
};

void TestFormsAtLargeFont::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestFormsAtLargeFont::init()
{
    initScreens();
    m_helper->baseSize = 16.0f;
}

void TestFormsAtLargeFont::cleanup()
{
    cleanupScreens();
}

void TestFormsAtLargeFont::forms_everyControlInside_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("docType");
    QTest::addColumn<bool>("line");

    for (const char *kind : {"Income", "Posting", "Move", "Writeoff", "Setprice"}) {
        QTest::addRow("warehouse document %s", kind) << "WhDocuments" << QString::fromLatin1(kind) << false;
        QTest::addRow("line of a warehouse document %s", kind) << "WhDocuments" << QString::fromLatin1(kind) << true;
    }
    for (const char *screen : {"Goods", "SalesGroup", "PredChecks", "Discount", "Contractors", "Users", "RsStorages",
             "CashServers", "Prices"})
        QTest::addRow("%s", screen) << QString::fromLatin1(screen) << QString() << false;
}

void TestFormsAtLargeFont::forms_everyControlInside()
{
    QFETCH(QString, screen);
    QFETCH(QString, docType);
    QFETCH(bool, line);
    QObject *page = openScreen(screen);
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    if (docType.isEmpty())
        QMetaObject::invokeMethod(page, "newDocument");
    else
        QMetaObject::invokeMethod(page, "createDocument", Q_ARG(QVariant, docType), Q_ARG(QVariant, QVariant()));
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    if (line) {
        QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
        form = qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmLine")));
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    }
    const QRect screenPlace = form->screen()->availableGeometry();
    QVERIFY2(form->width() <= screenPlace.width() && form->height() <= screenPlace.height(),
        qPrintable(QStringLiteral("%1x%2").arg(form->width()).arg(form->height())));
    const QStringList problems = controlsPastTheEdge(form->contentItem());
    QVERIFY(grabShown(form).save(screenshotDir()
        + QStringLiteral("/form16-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

int main(int argc, char *argv[])
{
    // A laptop's screen.
    QTemporaryDir dir;
    if (!useOffscreenScreen(dir, "laptop", 1280, 800))
        return 2;
    QGuiApplication application(argc, argv);
    TestFormsAtLargeFont test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formsatlargefont.moc"
