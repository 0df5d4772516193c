#include "MachineInfo.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <libdeflate.h>
#include <simdjson.h>

namespace {

/** The processor's model as the system names it; its architecture where the system does not say. */
QString processorModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // x86 names it "model name"; ARM boards "Hardware" or "Model".
        const QList<QByteArray> lines = cpuinfo.readAll().split('\n');
        for (const char *field : {"model name", "Hardware", "Model"}) {
            for (const QByteArray &line : lines) {
                const int colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed() == field)
                    return QString::fromUtf8(line.mid(colon + 1).trimmed());
            }
        }
    }
    return QStringLiteral("%1 processor (no model name known)").arg(QSysInfo::currentCpuArchitecture());
}

/** "name yes" or "name no" for each feature. */
QString present(const QList<QPair<const char *, bool>> &features)
{
    QStringList said;
    for (const auto &feature : features)
        said << QStringLiteral("%1 %2").arg(QLatin1String(feature.first), QLatin1String(feature.second ? "yes" : "no"));
    return said.join(QStringLiteral(", "));
}

/**
 * libdeflate tells nobody which kernels it picked; on x86 it picks by the CPU features below (as of 1.14:
 * BMI2 for inflating, PCLMULQDQ with AVX for the gzip CRC-32), so these are what a figure can be read against.
 */
QString deflateFeatures()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return QStringLiteral("libdeflate %1, CPU features it can use: %2 (inflate); %3 (gzip CRC-32)")
        .arg(QLatin1String(LIBDEFLATE_VERSION_STRING), present({{"bmi2", __builtin_cpu_supports("bmi2")}}),
            present({{"pclmul", __builtin_cpu_supports("pclmul")}, {"avx", __builtin_cpu_supports("avx")}}));
#else
    return QStringLiteral("libdeflate %1 on a %2 processor: the features it picks its kernels by are not read here")
        .arg(QLatin1String(LIBDEFLATE_VERSION_STRING), QSysInfo::currentCpuArchitecture());
#endif
}

} // namespace

QList<QPair<QString, QString>> machineInfo()
{
    const simdjson::implementation *json = simdjson::get_active_implementation();
    const QString jsonVersion = QStringList {QString::number(simdjson::SIMDJSON_VERSION_MAJOR),
        QString::number(simdjson::SIMDJSON_VERSION_MINOR), QString::number(simdjson::SIMDJSON_VERSION_REVISION)}
                                    .join(QLatin1Char('.'));
    return {
        {QStringLiteral("processor"),
            QStringLiteral("%1, %2 logical cores").arg(processorModel(), QString::number(QThread::idealThreadCount()))},
        {QStringLiteral("JSON kernel"),
            QStringLiteral("simdjson %1: %2 (%3)")
                .arg(jsonVersion, QString::fromStdString(json->name()), QString::fromStdString(json->description()))},
        {QStringLiteral("gzip kernels"), deflateFeatures()},
    };
}
