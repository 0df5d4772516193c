#include "ModelWhDocuments.h"

#include "Dao.h"
#include "Goods.h"
#include "JournalDay.h"
#include "PeriodicElement.h"
#include "RetailPriceRegister.h"
#include "WhDocumentKind.h"
#include "voreldebug.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {
const QString kLogTag = QStringLiteral("Model_WhDoc");
const QString kLimitNotice = QStringLiteral("Отображены первые %1 записей...");
const QString kPeriodicElements = QStringLiteral("PeriodicElements");
const QString kIncomePrice = QStringLiteral("Goods.IncPrice");

QList<ColumnLook> columns()
{
    const QColor black("black");
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    return {
        {QStringLiteral("Дата время"), 140, false, black, centred},
        {QStringLiteral("Номер"), 100, false, emphasisColor(), Qt::AlignLeft},
        {QStringLiteral("Тип"), 110, false, black, centred},
        {QStringLiteral("Сумма"), 80, true, emphasisColor(), Qt::AlignRight},
        {QStringLiteral("Пользователь"), 130, false, black, Qt::AlignLeft},
        {QStringLiteral("Места хранения"), 250, false, black, Qt::AlignLeft},
        {QStringLiteral("Поставщик"), 250, false, black, Qt::AlignLeft},
    };
}

QJsonArray incomePrices(const Vorel::WhDocument &document)
{
    QJsonArray elements;
    for (const Vorel::CheckLine &line : document.lines())
        elements.append(Vorel::PeriodicElement(line, kIncomePrice, line.price()).toJson(false));
    return elements;
}

QString compactText(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(Vorel::maskedSecrets(json)).toJson(QJsonDocument::Compact));
}
} // namespace

ModelWhDocuments::ModelWhDocuments(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelWhDocument"), QStringLiteral("WhDocuments"),
            QStringLiteral("Складские документы"), columns()})
    , m_filterDate(unsetJournalDate())
{
}

ModelWhDocuments::~ModelWhDocuments() = default;

QVariant ModelWhDocuments::cellValue(int row, int column) const
{
    const Vorel::WhDocument &document = m_rows.at(row);
    switch (column) {
    case 0:
        return document.positionText();
    case 1:
        return document.number();
    case 2:
        return kindCaption(document.type());
    case 3:
        return document.totalSum() > 0 ? Vorel::roundedText(document.totalSum(), 2) : QStringLiteral("--");
    case 4:
        return document.author().name();
    case 5: {
        const QString &source = document.storageSrc().name();
        const QString &destination = document.storage().name();
        if (source.isEmpty() && destination.isEmpty())
            return QString();
        return QStringLiteral("%1 => %2").arg(source, destination);
    }
    default:
        return document.contractor().name();
    }
}

QString ModelWhDocuments::kindCaption(const QString &type) const
{
    // Asking is all the signal does; it changes nothing in the model.
    return const_cast<ModelWhDocuments *>(this)->sgnGetDescriptionByDocType(type);
}

DaoResult<QList<Vorel::WhDocument>> ModelWhDocuments::query(const QString &)
{
    const bool usePeriod = !isUnsetJournalDate(m_filterDate);
    const QDateTime from = usePeriod ? m_filterDate : QDateTime();
    // The last millisecond of the day: the server's bounds are inclusive, and a document at
    // midnight belongs to the day it opens only.
    const QDateTime to = usePeriod ? from.addDays(1).addMSecs(-1) : QDateTime();

    // The filters are applied here rather than by the Dao, so that the number of rows the server
    // sent decides the row-limit notice: a cut answer must never look complete.
    JournalRows<Vorel::WhDocument> fetched = dao()->getWhDocuments(from, to, usePeriod);
    m_fetch = {fetched.limit, int(fetched.value.size())};

    DaoResult<QList<Vorel::WhDocument>> kept {{}, fetched.error};
    for (Vorel::WhDocument &document : fetched.value) {
        // Moved, not copied: a copy goes through the short form of the lines, which drops the
        // goods' article codes that the text search looks at.
        if (document.matchesTypes(m_filterTypes) && document.matchesAuthors(m_filterUsers)
            && document.matchesStorages(m_filterStorages) && document.matchesContractors(m_filterContractors)
            && (m_filterNumber.isEmpty() || document.number() == m_filterNumber))
            kept.value.append(std::move(document));
    }
    return kept;
}

void ModelWhDocuments::takeFetchedRows()
{
    RecordModel::takeFetchedRows();
    m_rowsSum = 0;
    for (const Vorel::WhDocument &document : qAsConst(m_rows))
        m_rowsSum += document.totalSum();
    logDebug(kLogTag, this,
        QStringLiteral("loadData loaded cnt:%1 of limit %2 (server sent %3)")
            .arg(QString::number(m_rows.size()), QString::number(m_fetch.limit), QString::number(m_fetch.count)));
    // Sent with the rows it speaks of, so the bottom bar never tells of an earlier load.
    const bool cut = m_fetch.limit > 0 && m_fetch.count >= m_fetch.limit;
    emit sgnShowLimitInfo(cut ? kLimitNotice.arg(m_fetch.limit) : QString());
}

const FieldTable<Vorel::WhDocument> &ModelWhDocuments::fields() const
{
    using Vorel::WhDocument;
    // The form writes through the setters, which take whole records: the table only reads.
    static const FieldTable<WhDocument> table
        = FieldTable<WhDocument>()
              .readOnlyText(QStringLiteral("Id"), &WhDocument::id)
              .field(
                  QStringLiteral("Storage"), [](const WhDocument &item) { return QVariant(item.storage().id()); },
                  nullptr)
              .field(
                  QStringLiteral("StorageSrc"), [](const WhDocument &item) { return QVariant(item.storageSrc().id()); },
                  nullptr)
              .readOnlyText(QStringLiteral("DocType"), &WhDocument::type)
              .field(
                  QStringLiteral("Position"), [](const WhDocument &item) { return QVariant(item.position()); }, nullptr)
              .field(
                  QStringLiteral("PositionText"), [](const WhDocument &item) { return QVariant(item.positionText()); },
                  nullptr)
              .field(
                  QStringLiteral("TotalSum"), [](const WhDocument &item) { return QVariant(item.totalSum()); }, nullptr)
              .field(
                  QStringLiteral("Contractor"), [](const WhDocument &item) { return QVariant(item.contractor().id()); },
                  nullptr)
              .readOnlyText(QStringLiteral("Number"), &WhDocument::number)
              .readOnlyText(QStringLiteral("ReferalId"), &WhDocument::referalId);
    return table;
}

void ModelWhDocuments::resetFilters()
{
    RecordModel::resetFilters();
    m_filterDate = unsetJournalDate();
    m_filterTypes.clear();
    m_filterStorages.clear();
    m_filterUsers.clear();
    m_filterContractors.clear();
    m_filterNumber.clear();
}

void ModelWhDocuments::setFilterDateFrom(QDateTime dtfrom)
{
    m_filterDate = journalDay(dtfrom);
    // The tab loads nothing while its date cannot be read; a caller that passes one gets the
    // latest documents rather than a query without bounds.
    if (!m_filterDate.isValid())
        m_filterDate = unsetJournalDate();
    logDebug(kLogTag, this, QStringLiteral("setFilterDateFrom>: %1").arg(m_filterDate.toString(Qt::ISODate)));
}

void ModelWhDocuments::setFilterOperationKindMap(QVariantMap mapValues)
{
    m_filterTypes = tickedIds(mapValues, "setFilterOperationKindMap");
}

void ModelWhDocuments::setFilterStoragesMap(QVariantMap mapValues)
{
    // The debug line reads "setFilterStoragesLst", not the method's name: log searches look for that text.
    m_filterStorages = tickedIds(mapValues, "setFilterStoragesLst");
}

void ModelWhDocuments::setFilterUsersMap(QVariantMap mapValues)
{
    m_filterUsers = tickedIds(mapValues, "setFilterUsersMap");
}

void ModelWhDocuments::setFilterContractorsMap(QVariantMap mapValues)
{
    m_filterContractors = tickedIds(mapValues, "setFilterContractorsMap");
}

void ModelWhDocuments::setFilterDocNum(QString docNum)
{
    m_filterNumber = docNum;
    logDebug(kLogTag, this, QStringLiteral("setFilterDocNum>: %1").arg(docNum));
}

double ModelWhDocuments::getRowsSum()
{
    return m_rowsSum;
}

bool ModelWhDocuments::saveItem(Vorel::WhDocument item)
{
    return RecordTableModel::saveItem(QVariant::fromValue(item));
}

QJsonObject ModelWhDocuments::jsonToSave(const Vorel::WhDocument &record) const
{
    Vorel::WhDocument document = record;
    // Asking is not a change of this model; the answer comes from the application's user list.
    document.setAuthor(emit const_cast<ModelWhDocuments *>(this)->sgnGetCurrentUser());
    QJsonObject json = document.toJson(false);
    // Income prices always follow the lines as they are now: whatever the document carried when it
    // was loaded (or made as a copy of another kind) would record stale prices.
    json.remove(kPeriodicElements);
    if (WhDocumentKind::of(document.type()).incomePricesRecorded())
        json.insert(kPeriodicElements, incomePrices(document));
    return json;
}

bool ModelWhDocuments::deleteItem(int idx)
{
    // The tab may pass the selected row of an empty table: nothing goes to the server then.
    if (!isLoadedRow(idx, "deleteItem")) {
        setLastError(deleteFailure(QStringLiteral("нет строки %1").arg(idx)));
        return false;
    }
    Vorel::WhDocument document = itemAt(idx);
    logDebug(kLogTag, this,
        QStringLiteral("deleteItem %1 %2").arg(QString::number(idx), compactText(document.toJson(false))));
    document.setDeleted(true);
    QJsonObject json = document.toJson(false);
    // A deleted document no longer sets anyone's income price.
    json.insert(kPeriodicElements, QJsonArray());
    return store(json, kDeleteFailed, "deleteItem");
}

QVariant ModelWhDocuments::getWhDocumentParam(Vorel::WhDocument item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::WhDocument ModelWhDocuments::setDocType(Vorel::WhDocument item, QString value)
{
    item.setType(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::setRsStorage(Vorel::WhDocument item, Vorel::RsStorage value)
{
    item.setStorage(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::setRsStorageSrc(Vorel::WhDocument item, Vorel::RsStorage value)
{
    item.setStorageSrc(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::setContractor(Vorel::WhDocument item, Vorel::Contractor value)
{
    item.setContractor(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::setPosition(Vorel::WhDocument item, QDateTime value)
{
    item.setPosition(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::setNumber(Vorel::WhDocument item, QString value)
{
    item.setNumber(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::setReferalId(Vorel::WhDocument item, QString value)
{
    item.setReferalId(value);
    return item;
}

Vorel::WhDocument ModelWhDocuments::recalcTotalSum(Vorel::WhDocument item)
{
    item.recalcTotalSum();
    return item;
}

void ModelWhDocuments::dumpContent(Vorel::WhDocument item)
{
    logDebug(kLogTag, this, QStringLiteral("dumpContent %1 %2").arg(item.number(), item.type()));
}

Vorel::WhDocument ModelWhDocuments::getEmpty(QString newDocType)
{
    Vorel::WhDocument document;
    document.setType(newDocType);
    return document;
}

QStringList ModelWhDocuments::searchTexts(int row) const
{
    QStringList texts;
    for (const Vorel::CheckLine &line : m_rows.at(row).lines()) {
        const Vorel::Goods &goods = line.goods();
        texts.append(Vorel::Goods::searchText(goods.name(), goods.barcode(), goods.vendorCode()));
    }
    return texts;
}

void ModelWhDocuments::generateReportSalesExcel(QString docId, QString referalId)
{
    logDebug(kLogTag, this, QStringLiteral("generateReportSalesExcel %1 %2").arg(docId, referalId));
    RetailPriceRegister priceRegister(dao());
    if (!priceRegister.write(docId, referalId)) {
        setLastError(priceRegister.errorText());
        logWarning(kLogTag, this, QStringLiteral("generateReportSalesExcel error:%1").arg(priceRegister.errorText()));
        emit sgnShowError(priceRegister.errorText());
        return;
    }
    setLastError(QString());
    QDesktopServices::openUrl(QUrl::fromLocalFile(priceRegister.filePath()));
}

QString ModelWhDocuments::getRegisterRefusal(Vorel::WhDocument item)
{
    if (!WhDocumentKind::of(item.type()).setPrice())
        // The message's own word, not the kind's list caption "Установка цен".
        return QStringLiteral("Необходимо указать документ типа \"Установка цены\"");
    if (item.referalId().isEmpty())
        return QStringLiteral("Документ должен быть создан на основе документа поступления");
    return {};
}

QStringList ModelWhDocuments::getLinesGoodsIds(Vorel::WhDocument item)
{
    QStringList ids;
    for (const Vorel::CheckLine &line : item.lines())
        ids.append(line.goods().id());
    return ids;
}
