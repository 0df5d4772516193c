// The goods tab's table over a big catalog: the program's window and goods tab under the offscreen
// platform, set up as the screen tests set them up, with the goods model holding a generated catalog.
// Counts the cells the table asks the model for in each frame (its data() calls) against the cells
// in view, for the first frame and for each page scrolled.
//
// Also times the sign-in (what the program starts then) to the goods tab's first rows, counting the
// loads of the catalog on the way, against one load of the catalog alone. Both are the first load of a
// process set up alike, each in a process of this program of its own ("--sign-in", "--cold-load") that
// makes and shows the same window over the catalog this run made, and prints its seconds; the figure
// compares the medians of a few of each.
//
// Prints two lines and fails when a figure misses its goal. "--smoke" runs the same code on a small
// catalog; its figures only show that it runs and fail nothing.

#include "CannedNetwork.h"
#include "ContentFakes.h"
#include "GoodsCatalogData.h"

#include "Dao.h"
#include "ModelGoods.h"
#include "ModelSalesGroup.h"
#include "RecordTypes.h"
#include "ScreenModels.h"
#include "Storage.h"
#include "WsRequester.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr quint32 kSeed = 20261213;
constexpr int kFullCount = 100000;
constexpr int kSmokeCount = 2000;
constexpr int kPages = 6;

/**
 * The program's goods model, its rows read from the answer bytes in place of the network, counting
 * what the view asks of it. Every answer is the base class's own.
 */
class CountingModelGoods : public ModelGoods
{
public:
    CountingModelGoods(Dao *dao, const QByteArray *answer)
        : ModelGoods(dao)
        , m_answer(answer)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        ++dataCalls;
        return ModelGoods::data(index, role);
    }

    mutable qint64 dataCalls = 0;
    mutable qint64 colorCalls = 0;
    mutable qint64 boldCalls = 0;
    int loads = 0;

protected:
    QVariant cellColor(int row, int column) const override
    {
        ++colorCalls;
        return ModelGoods::cellColor(row, column);
    }
    bool cellBold(int row, int column) const override
    {
        ++boldCalls;
        return ModelGoods::cellBold(row, column);
    }
    DaoResult<QList<Vorel::Goods>> query(const QString &) override
    {
        ++loads;
        return {readGoodsAnswer(*m_answer), QString()};
    }

private:
    const QByteArray *m_answer;
};

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int g_failedFigures = 0;

void figure(const char *name, const QString &measured, const char *goal, bool pass)
{
    std::printf("%-22s %-78s goal %-10s %s\n", name, qPrintable(measured), goal, pass ? "PASS" : "FAIL");
    if (!pass)
        ++g_failedFigures;
}

// A timing process tells its failure on the error channel, which the table's run shows.
bool g_apart = false;

int failed(const char *why)
{
    if (g_apart)
        std::fprintf(stderr, "timing process: %s\n", why);
    else
        figure("table", QStringLiteral("not measured: %1").arg(QLatin1String(why)), "<= 2", false);
    return 1;
}

/** What one run of this program does besides the table: the default run does the table and starts the others. */
enum class Run
{
    Table, ///< the table's figure, then both timings in processes of their own
    SignIn, ///< prints the seconds from the sign-in to the goods tab's first rows and the loads on the way
    ColdLoad, ///< prints the seconds of one load of the catalog in place of the sign-in
};

/**
 * Runs this program as run over the catalog in catalogPath and gives what it printed, or empty with why;
 * the process sets up the same window and is otherwise left to itself.
 */
QStringList measuredApart(Run run, const QString &catalogPath, int count, QString *why)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({run == Run::SignIn ? QStringLiteral("--sign-in") : QStringLiteral("--cold-load"), catalogPath,
        QString::number(count)});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = QStringLiteral("a timing process failed (%1)").arg(process.errorString());
        process.kill();
        process.waitForFinished();
        return {};
    }
    const QStringList printed
        = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (printed.isEmpty())
        *why = QStringLiteral("a timing process printed nothing");
    return printed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

/** The cells the table has in view: its rows from top to bottom times its columns from left to right. */
qint64 cellsInView(QQuickItem *table)
{
    const int top = table->property("topRow").toInt();
    const int bottom = table->property("bottomRow").toInt();
    const int left = table->property("leftColumn").toInt();
    const int right = table->property("rightColumn").toInt();
    if (top < 0 || bottom < top || left < 0 || right < left)
        return 0;
    return qint64(bottom - top + 1) * qint64(right - left + 1);
}

} // namespace

int main(int argc, char **argv)
{
    bool smoke = false;
    Run run = Run::Table;
    QString catalogPath;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if ((std::strcmp(argv[i], "--sign-in") == 0 || std::strcmp(argv[i], "--cold-load") == 0)
            && i + 2 < argc) {
            run = std::strcmp(argv[i], "--sign-in") == 0 ? Run::SignIn : Run::ColdLoad;
            catalogPath = QFile::decodeName(argv[i + 1]);
            count = std::atoi(argv[i + 2]);
            i += 2;
        }
    }
    g_apart = run != Run::Table;
    qInstallMessageHandler(quietMessages);
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The tab keeps its column widths and filters in the user's settings: a store of this run's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    const QString runtime = home.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QGuiApplication app(argc, argv);
    prepareFormTests();
    Vorel::registerRecordTypes();
    Vorel::retailServerMode = true;

    // The timing processes take the table run's catalog, so that none of them pays for making one.
    GoodsCatalogData catalog;
    if (run == Run::Table) {
        catalog = makeGoodsCatalog(smoke ? kSmokeCount : kFullCount, kSeed);
    } else {
        QFile file(catalogPath);
        if (!file.open(QIODevice::ReadOnly))
            return failed("the catalog cannot be read");
        catalog.gzip = file.readAll();
        catalog.count = count;
    }

    // Every other model of the screens asks a server that answers an empty list.
    Storage storage {QJsonObject()};
    storage.requester = new WsRequester(&storage);
    storage.requester->setTokenContext(QStringLiteral("bench"), QStringLiteral("http://bench.invalid"));
    storage.requester->networkManager = new CannedNetwork(
        {gzipBytes(QByteArrayLiteral("{\"Status\":\"OK\",\"Message\":\"\",\"Data\":[]}"))}, storage.requester);
    Dao dao(&storage);

    FakeMainHelper helper;
    FakeCoreApplication core;
    core.admin = true;
    core.retail = true;
    FakeScaner scaner;

    // The screens' models as the program builds them, the goods model under its name being the counting one.
    CountingModelGoods goods(&dao, &catalog.gzip);
    QList<QPair<QString, QObject *>> models;
    ScreenModels screens(&dao, [&](const QString &name, QObject *model) {
        models.append({name, name == QLatin1String("modelGoods") ? &goods : model});
    });
    screens.connectSignals(&helper);
    QObject::connect(
        &goods, &ModelGoods::sgnGetSalesGroupNameById, screens.salesGroups(), &ModelSalesGroup::getSalesGroupNameById);

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("main_helper"), &helper);
    engine.rootContext()->setContextProperty(QStringLiteral("coreApplication"), &core);
    engine.rootContext()->setContextProperty(QStringLiteral("plgScaner"), &scaner);
    for (const auto &named : qAsConst(models))
        engine.rootContext()->setContextProperty(named.first, named.second);
    engine.load(QUrl(QStringLiteral("qrc:/content/Application.qml")));
    if (engine.rootObjects().isEmpty())
        return failed("the main window did not load");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window || !QTest::qWaitForWindowExposed(window))
        return failed("the main window did not show");

    // The lone load in place of the sign-in, in a catalog model of its own.
    if (run == Run::ColdLoad) {
        CountingModelGoods alone(&dao, &catalog.gzip);
        QElapsedTimer timer;
        timer.start();
        alone.loadData();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (alone.rowCount() != catalog.count)
            return failed("the lone load read a wrong number of goods");
        std::printf("%.6f\n", seconds);
        return 0;
    }

    // Sign-in as an administrator (the goods import folder starts), then the goods tab at once.
    QElapsedTimer sinceSignIn;
    sinceSignIn.start();
    goods.initAutoImport();
    QVariant opened;
    QMetaObject::invokeMethod(findByName(window, QStringLiteral("mainWindow")), "openScreen",
        Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, QStringLiteral("Goods")));
    QObject *stack = findByName(window, QStringLiteral("stack"));
    auto *page = stack ? qvariant_cast<QQuickItem *>(stack->property("currentItem")) : nullptr;
    if (!opened.toBool() || !page || !page->property("modelReady").toBool())
        return failed("the goods tab did not open");
    if (!QTest::qWaitFor([&] { return page->property("prpRowsCount").toInt() == catalog.count; }, 20000))
        return failed("the goods tab did not load the catalog");
    if (run == Run::SignIn) {
        std::printf("%.6f %d\n", double(sinceSignIn.nsecsElapsed()) / 1e9, goods.loads);
        return 0;
    }
    auto *table = qvariant_cast<QQuickItem *>(page->property("table"));
    if (!table)
        return failed("the goods tab has no table");

    // One frame: whatever the last change asks for is laid out and drawn; the model's answers are counted.
    double worst = 0;
    qint64 askedTotal = 0;
    qint64 inViewTotal = 0;
    qint64 colorTotal = 0;
    qint64 boldTotal = 0;
    int frames = 0;
    const auto frame = [&](const std::function<void()> &change) {
        QCoreApplication::processEvents();
        goods.dataCalls = goods.colorCalls = goods.boldCalls = 0;
        change();
        window->grabWindow();
        const qint64 inView = cellsInView(table);
        if (inView <= 0)
            return false;
        worst = qMax(worst, double(goods.dataCalls) / double(inView));
        askedTotal += goods.dataCalls;
        inViewTotal += inView;
        colorTotal += goods.colorCalls;
        boldTotal += goods.boldCalls;
        ++frames;
        return true;
    };

    // The first frame shows the catalog loaded again (the tab's reload), each later one a page further down.
    if (!frame([&] { QMetaObject::invokeMethod(page, "updateFiltersAndLoadData"); }))
        return failed("the table shows no cells");
    for (int page = 0; page < kPages; ++page) {
        if (!frame([&] { table->setProperty("contentY", table->property("contentY").toReal() + table->height()); }))
            return failed("the table shows no cells after a scroll");
    }
    const qint64 rowsInView = table->property("bottomRow").toInt() - table->property("topRow").toInt() + 1;
    const qint64 columnsInView = table->property("rightColumn").toInt() - table->property("leftColumn").toInt() + 1;

    figure("table",
        QStringLiteral("%1 cells asked per cell in view, worst of %2 frames (%3 asked for %4 in view; "
                       "%5x%6 cells, %7 goods; colour %8, bold %9 per cell)")
            .arg(worst, 0, 'f', 2)
            .arg(frames)
            .arg(askedTotal)
            .arg(inViewTotal)
            .arg(rowsInView)
            .arg(columnsInView)
            .arg(catalog.count)
            .arg(double(colorTotal) / double(inViewTotal), 0, 'f', 2)
            .arg(double(boldTotal) / double(inViewTotal), 0, 'f', 2),
        "<= 2", worst <= 2);

    // The sign-in against one load of the catalog on its own, each the first load of a process set up alike
    // (the window made and shown, the catalog read), alternately; the medians of a few of each.
    const QString catalogFile = home.filePath(QStringLiteral("catalog.json.gz"));
    QFile written(catalogFile);
    if (!written.open(QIODevice::WriteOnly) || written.write(catalog.gzip) != catalog.gzip.size()) {
        figure("sign-in to goods rows", QStringLiteral("not measured: the catalog cannot be written"), "1 load, <= 1.5",
            false);
        return 1;
    }
    written.close();
    QList<double> signIns;
    QList<double> loads;
    int loadsToFirstRows = 0;
    for (int round = 0; round < (smoke ? 1 : 3); ++round) {
        QString why;
        const QStringList signIn = measuredApart(Run::SignIn, catalogFile, catalog.count, &why);
        const QStringList load
            = signIn.size() == 2 ? measuredApart(Run::ColdLoad, catalogFile, catalog.count, &why) : QStringList();
        if (load.size() != 1) {
            figure("sign-in to goods rows", QStringLiteral("not measured: %1").arg(why), "1 load, <= 1.5", false);
            return 1;
        }
        signIns.append(signIn.at(0).toDouble());
        loadsToFirstRows = qMax(loadsToFirstRows, signIn.at(1).toInt());
        loads.append(load.at(0).toDouble());
    }
    const double toFirstRows = median(signIns);
    const double oneLoad = median(loads);
    const double ratio = oneLoad > 0 ? toFirstRows / oneLoad : -1;
    figure("sign-in to goods rows",
        QStringLiteral("%1 of one cold catalog load (%2 s against %3 s, medians of %4 first loads of a process "
                       "each; %5 load(s) of %6 goods)")
            .arg(ratio, 0, 'f', 2)
            .arg(toFirstRows, 0, 'f', 3)
            .arg(oneLoad, 0, 'f', 3)
            .arg(signIns.size())
            .arg(loadsToFirstRows)
            .arg(catalog.count),
        "1 load, <= 1.5", loadsToFirstRows == 1 && ratio > 0 && ratio <= 1.5);
    // The short run only shows that everything runs: its times say nothing against the goals.
    return g_failedFigures > 0 && !smoke ? 1 : 0;
}
