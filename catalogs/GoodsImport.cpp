#include "GoodsImport.h"

#include "GoodsFileReader.h"
#include "ModelGoods.h"
#include "voreldebug.h"

#include <QJsonObject>
#include <QScopedValueRollback>

GoodsImport::GoodsImport(ModelGoods &goods)
    : m_goods(goods)
{
}

QString GoodsImport::loadFile(const QString &fileNameUrl)
{
    QScopedValueRollback<bool> running(m_running, true);
    GoodsReading reading = GoodsFileReader::read(fileNameUrl, m_goods.rows());
    GoodsFileReader::refuseDeleted(&reading, m_goods.dao());
    m_ready = std::move(reading.ready);
    m_readCount = reading.readCount;
    return reading.messages;
}

bool GoodsImport::reloadCatalog()
{
    m_goods.resetFilters();
    m_goods.refresh();
    if (m_goods.getError().isEmpty())
        return true;
    m_ready.clear();
    m_readCount = 0;
    logWarning(m_goods.logTag(), &m_goods, QStringLiteral("import not read, goods not loaded: ") + m_goods.getError());
    return false;
}

void GoodsImport::saveReady()
{
    QScopedValueRollback<bool> running(m_running, true);
    save(&m_ready, true);
}

bool GoodsImport::save(QList<Vorel::Goods> *ready, bool reportProgress)
{
    logDebug(m_goods.logTag(), &m_goods, QStringLiteral("doImport - begin"));
    m_goods.setLastError(QString());
    const int total = int(ready->size());
    int saved = 0;
    while (!ready->isEmpty()) {
        QJsonObject json = ready->takeFirst().toJson(false);
        const QString rule = json.take(GoodsFileReader::kUpdateRuleKey).toString();
        logInfo(m_goods.logTag(), &m_goods,
            QStringLiteral("Import: Id=[%1] Barcode=[%2] Name=[%3] VendorCode=[%4] | %5")
                .arg(json.value(Vorel::DataObject::kId).toString(), json.value(Vorel::Goods::kBarcode).toString(),
                    json.value(Vorel::Catalog::kName).toString(), json.value(Vorel::Goods::kVendorCode).toString(),
                    rule));
        if (!m_goods.store(json, QStringLiteral("Ошибка сохранения данных "), "doImport")) {
            logWarning(m_goods.logTag(), &m_goods, QStringLiteral("Import error: ") + m_goods.getError());
            emit m_goods.sgnShowError(m_goods.getError());
            return false;
        }
        ++saved;
        logInfo(m_goods.logTag(), &m_goods, QStringLiteral("Import success: #%1").arg(saved));
        if (reportProgress)
            emit m_goods.sgnSetProgress(double(saved) / total);
    }
    logDebug(m_goods.logTag(), &m_goods, QStringLiteral("doImport - done, all imported %1 items").arg(saved));
    return true;
}
