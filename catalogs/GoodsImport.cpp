#include "GoodsImport.h"

#include "voreldebug.h"

QString GoodsImport::loadFile(const QString &fileNameUrl, const QList<Vorel::Goods> &known, Dao *dao)
{
    m_reading = GoodsFileReader::read(fileNameUrl, known);
    GoodsFileReader::refuseDeleted(&m_reading, dao);
    return m_reading.messages;
}

GoodsImport::Saving GoodsImport::save(QList<Vorel::Goods> *ready, const Store &store,
    const std::function<void(double)> &progress, const std::function<bool()> &stopRequested, const QString &logTag)
{
    logDebug(logTag, nullptr, QStringLiteral("doImport - begin"));
    Saving saving;
    const int total = int(ready->size());
    while (!ready->isEmpty()) {
        if (stopRequested && stopRequested()) {
            logInfo(logTag, nullptr, QStringLiteral("doImport - stopped after %1 items").arg(saving.saved));
            saving.stopped = true;
            return saving;
        }
        QJsonObject json = ready->takeFirst().toJson(false);
        const QString rule = json.take(GoodsFileReader::kUpdateRuleKey).toString();
        logInfo(logTag, nullptr,
            QStringLiteral("Import: Id=[%1] Barcode=[%2] Name=[%3] VendorCode=[%4] | %5")
                .arg(json.value(Vorel::DataObject::kId).toString(), json.value(Vorel::Goods::kBarcode).toString(),
                    json.value(Vorel::Catalog::kName).toString(), json.value(Vorel::Goods::kVendorCode).toString(),
                    rule));
        if (!store(json)) {
            saving.failed = true;
            return saving;
        }
        ++saving.saved;
        logInfo(logTag, nullptr, QStringLiteral("Import success: #%1").arg(saving.saved));
        if (progress)
            progress(double(saving.saved) / total);
    }
    logDebug(logTag, nullptr, QStringLiteral("doImport - done, all imported %1 items").arg(saving.saved));
    return saving;
}
