#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace VrFuzz {

namespace {
QTemporaryDir *g_home = nullptr;

void silentHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Fatal messages still end the run: the fuzzer must see them.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}
} // namespace

void init(bool gui)
{
    if (QCoreApplication::instance())
        return;

    g_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vr-fuzz-XXXXXX"));
    // The fuzzer leaves through exit(), never through a destructor of ours.
    std::atexit([] { g_home->remove(); });
    const QString home = g_home->path();
    for (const char *sub : {"/.local/share", "/.config", "/.cache", "/run"})
        QDir().mkpath(home + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(silentHandler);

    // The application object lives as long as the process: the fuzzer never returns from its loop
    // in an orderly way, so nothing here is torn down.
    static int argc = 1;
    static char name[] = "vr-fuzz";
    static char *argv[] = {name, nullptr};
    if (gui)
        new QGuiApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

QString writeInput(const QString &name, const QByteArray &content)
{
    const QString path = g_home->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the input file", path);
    file.write(content);
    file.close();
    return path;
}

void fail(const char *what, const QString &detail)
{
    // Control characters shown as escapes: a NUL would end the line early, others garble the terminal.
    QString shown;
    for (const QChar c : QStringView(detail).left(4000)) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n'))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n%s\n", what, shown.toUtf8().constData());
    std::abort();
}

} // namespace VrFuzz
