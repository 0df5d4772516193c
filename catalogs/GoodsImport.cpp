#include "GoodsImport.h"

#include "GoodsFileReader.h"
#include "ModelGoods.h"
#include "voreldebug.h"

#include <QJsonObject>
#include <QScopedValueRollback>

#include <utility>

GoodsImport::GoodsImport(ModelGoods &goods)
    : m_goods(goods)
{
}

QString GoodsImport::loadFile(const QString &fileNameUrl)
{
    QScopedValueRollback<bool> running(m_running, true);
    m_reading = GoodsFileReader::read(fileNameUrl, m_goods.rows());
    GoodsFileReader::refuseDeleted(&m_reading, m_goods.dao());
    return m_reading.messages;
}

bool GoodsImport::reloadCatalog()
{
    m_goods.resetFilters();
    m_goods.refresh();
    if (m_goods.getError().isEmpty())
        return true;
    m_reading = GoodsReading();
    logWarning(m_goods.logTag(), &m_goods, QStringLiteral("import not read, goods not loaded: ") + m_goods.getError());
    return false;
}

void GoodsImport::saveReady()
{
    QScopedValueRollback<bool> running(m_running, true);
    if (m_reading.ready.isEmpty())
        return;
    const GoodsReading read = std::exchange(m_reading, GoodsReading());
    // A catalog that cannot be read shows its error itself.
    if (!reloadCatalog())
        return;
    GoodsReading now = GoodsFileReader::resolve(read, m_goods.rows());
    if (GoodsFileReader::refuseDeleted(&now, m_goods.dao()).isEmpty() && now.messages.isEmpty()) {
        // Every entry gave one goods item: after a failed save, the entries not saved stay ready.
        if (!save(&now.ready, true)) {
            now.entries = now.entries.mid(now.entries.size() - now.ready.size());
            m_reading = std::move(now);
        }
        return;
    }
    m_goods.setLastError(QStringLiteral("Импорт не выполнен: товары изменились после чтения файла\r\n") + now.messages);
    logWarning(m_goods.logTag(), &m_goods,
        QStringLiteral("doImport - goods changed since the file was read: ") + now.messages);
    emit m_goods.sgnShowError(m_goods.getError());
}

bool GoodsImport::save(QList<Vorel::Goods> *ready, bool reportProgress, const std::function<bool()> &stopRequested)
{
    logDebug(m_goods.logTag(), &m_goods, QStringLiteral("doImport - begin"));
    m_goods.setLastError(QString());
    const int total = int(ready->size());
    int saved = 0;
    while (!ready->isEmpty()) {
        if (stopRequested && stopRequested()) {
            logInfo(m_goods.logTag(), &m_goods, QStringLiteral("doImport - stopped after %1 items").arg(saved));
            return false;
        }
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
