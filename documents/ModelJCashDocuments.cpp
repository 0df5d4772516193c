#include "ModelJCashDocuments.h"

#include "Dao.h"
#include "GenHtmlCancellation.h"
#include "GenHtmlCashShift.h"
#include "GenHtmlCheck.h"
#include "GenHtmlIssuingCash.h"
#include "GenHtmlMoneyOrder.h"
#include "JournalDay.h"
#include "voreldebug.h"

#include <QColor>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {
const QString kLogTag = QStringLiteral("Model_Cash");
const QString kLimitNotice = QStringLiteral("Отображены первые %1 записей...");
const QString kExportTitle = QStringLiteral("Кассовые документы");

/** The amount as the journal shows it: outgoing kinds are never positive, whatever sign the server stored. */
double signedAmount(const Vorel::JCashDocument &document)
{
    const double amount = document.totalSum();
    return Vorel::JCashDocument::isOutgoing(document.operationKind()) ? -std::fabs(amount) : amount;
}

/** The amount in whole kopecks by the records' rounding, so that totals over many rows add up to the kopeck. */
double signedKopecks(const Vorel::JCashDocument &document)
{
    return Vorel::roundTo(signedAmount(document) * 100, 0);
}

/** The list filters of one load; each lets every document through while it is empty. */
struct JournalFilters
{
    QStringList operationCodes;
    QStringList serials;
    QStringList users;
    QList<int> paymentKinds;

    bool pass(const Vorel::JCashDocument &document) const
    {
        return document.matchesOperationCodes(operationCodes) && document.matchesSerials(serials)
            && document.matchesAuthors(users) && document.matchesPaymentTypes(paymentKinds);
    }
};

QList<ColumnLook> journalColumns()
{
    const QColor black(QStringLiteral("black"));
    return {
        {QStringLiteral("Тип"), 80, false, black, Qt::AlignLeft},
        {QStringLiteral("Дата/время"), 160, false, black, Qt::AlignHCenter},
        {QStringLiteral("Номер"), 70, false, black, Qt::AlignRight},
        {QStringLiteral("Сумма"), 80, true, emphasisColor(), Qt::AlignRight},
        {QStringLiteral("Виды оплаты"), 120, false, black, Qt::AlignLeft},
        {QStringLiteral("Касса"), 250, false, black, Qt::AlignLeft},
        {QStringLiteral("Пользователь"), 200, false, QColor(QStringLiteral("gray")), Qt::AlignLeft},
    };
}

/** The page generator of a cash document's "Type"; null for a type the journal cannot show. */
std::unique_ptr<GenHtmlBase> generatorFor(const QString &type)
{
    if (type == QLatin1String("CashShift"))
        return std::make_unique<GenHtmlCashShift>();
    if (type == QLatin1String("MoneyOrder"))
        return std::make_unique<GenHtmlMoneyOrder>();
    if (type == QLatin1String("IssuingCash"))
        return std::make_unique<GenHtmlIssuingCash>();
    if (type == QLatin1String("Cancellation"))
        return std::make_unique<GenHtmlCancellation>();
    if (type == QLatin1String("Check"))
        return std::make_unique<GenHtmlCheck>();
    return nullptr;
}
} // namespace

ModelJCashDocuments::ModelJCashDocuments(Dao *dao)
    : TableModel({kLogTag, kExportTitle, journalColumns()})
    , m_filterDate(unsetJournalDate())
    , m_dao(dao)
{
    logDebug(kLogTag, this, QStringLiteral("ModelJCashDocuments"));
    Q_ASSERT(columnCount() == kColumnCount);
}

ModelJCashDocuments::~ModelJCashDocuments() = default;

QVariant ModelJCashDocuments::cellValue(int row, int column) const
{
    const Vorel::JCashDocument &document = m_rows.at(row);
    switch (column) {
    case 0:
        return document.operationCaption();
    case 1:
        return document.positionText();
    case 2:
        return document.number();
    case 3:
        return Vorel::roundedText(signedAmount(document), 2);
    case 4:
        return document.paymentKindsText();
    case kCashBoxColumn:
        return cashBoxName(document.serialId());
    default:
        return document.authorName();
    }
}

QString ModelJCashDocuments::cashBoxName(const QString &serial) const
{
    // Asking is all the signal does; it changes nothing in the model.
    return const_cast<ModelJCashDocuments *>(this)->sgnFindDescriptionBySerial(serial);
}

void ModelJCashDocuments::refresh()
{
    logDebug(kLogTag, this, QStringLiteral("refresh"));
    beginResetModel();
    endResetModel();
}

void ModelJCashDocuments::loadData()
{
    // A tick in a filter box during the wait for the server asks for another load: it runs after
    // this one, with the filters then in force.
    runLoad();
}

void ModelJCashDocuments::loadRows()
{
    // A date the operator is still typing (shown red) must not load the latest documents in its
    // place: the rows stay as they are until the date can be read.
    if (!m_filterDate.isValid()) {
        logDebug(kLogTag, this, QStringLiteral("loadData skipped: the date cannot be read"));
        return;
    }
    const QDateTime day = m_filterDate;
    const bool useDay = !isUnsetJournalDate(day);
    const JournalFilters filters {m_filterOperationCodes, m_filterSerials, m_filterUsers, m_filterPaymentKinds};

    // The list filters are applied here rather than by the Dao, so that the number of rows the
    // server sent can decide the row-limit notice: a cut answer must never look complete.
    JournalRows<Vorel::JCashDocument> fetched = m_dao->getJCashDocuments(day, useDay);
    const int limit = fetched.limit;
    const qsizetype fetchedCount = fetched.value.size();
    const QString error = fetched.error;
    QList<Vorel::JCashDocument> kept;
    kept.reserve(fetchedCount);
    for (Vorel::JCashDocument &document : fetched.value) {
        // Moved, not copied: a copy goes through the document's JSON form.
        if (filters.pass(document))
            kept.append(std::move(document));
    }

    beginResetModel();
    m_rows.swap(kept);
    setLastError(error);
    calcTotals();
    endResetModel();

    // Signals after the reset: the error form they may open must meet a consistent view.
    if (!error.isEmpty()) {
        logWarning(kLogTag, this, QStringLiteral("loadData error:%1").arg(error));
        emit sgnShowError(error);
    } else {
        logDebug(kLogTag, this,
            QStringLiteral("loadData loaded cnt:%1 limit: %2")
                .arg(QString::number(m_rows.size()), QString::number(limit)));
    }
    const bool cut = limit > 0 && fetchedCount >= limit;
    emit sgnShowLimitInfo(cut ? kLimitNotice.arg(limit) : QString());
}

void ModelJCashDocuments::calcTotals()
{
    m_rowsTotal = {};
    m_kindsTotal = {};
    m_sales = {};
    m_returns = {};
    m_deposits = {};
    m_withdrawals = {};
    m_issuings = {};
    m_cancellations = {};
    for (const Vorel::JCashDocument &document : qAsConst(m_rows)) {
        const double amount = signedKopecks(document);
        m_rowsTotal.add(amount);
        switch (document.operationKind()) {
        case Vorel::OperationSale:
            m_sales.add(amount);
            m_kindsTotal.add(amount);
            break;
        case Vorel::OperationRefund:
            m_returns.add(amount);
            m_kindsTotal.add(amount);
            break;
        case Vorel::OperationCancellation:
            m_cancellations.add(amount);
            m_kindsTotal.add(amount);
            break;
        case Vorel::OperationDeposit:
            m_deposits.add(amount);
            break;
        case Vorel::OperationWithdrawal:
            m_withdrawals.add(amount);
            break;
        case Vorel::OperationIssuing:
            m_issuings.add(amount);
            break;
        default:
            // Shift reports and unknown kinds count among the rows only.
            break;
        }
    }
}

QVariant ModelJCashDocuments::cellColor(int row, int column) const
{
    if (column != 3)
        return TableModel::cellColor(row, column);
    if (!isRow(row))
        return {};
    if (signedKopecks(m_rows.at(row)) < 0)
        return QColor(QStringLiteral("red"));
    return TableModel::cellColor(row, column);
}

void ModelJCashDocuments::resetFilters()
{
    // The payment-kind filter is kept on purpose: the screen sets it again before every load.
    m_filterDate = unsetJournalDate();
    m_filterOperationCodes.clear();
    m_filterSerials.clear();
    m_filterUsers.clear();
}

void ModelJCashDocuments::setFilterDateFrom(QDateTime dtfrom)
{
    // An invalid date-time stays invalid: a date that could not be read, which loads nothing.
    m_filterDate = journalDay(dtfrom);
    logDebug(kLogTag, this, QStringLiteral("setFilterDateFrom>: %1").arg(m_filterDate.toString(Qt::ISODate)));
}

void ModelJCashDocuments::setFilterOperationKindMap(QVariantMap mapValues)
{
    m_filterOperationCodes = tickedIds(mapValues, "setFilterOperationKindMap");
}

void ModelJCashDocuments::setFilterPaymType(QVariantMap mapValues)
{
    QList<int> kinds;
    QString logged;
    for (const QString &key : tickedKeys(mapValues)) {
        bool ok = false;
        const int kind = key.toInt(&ok, 10);
        kinds.append(ok ? kind : 0);
        logged += QString::number(kinds.last());
    }
    m_filterPaymentKinds = kinds;
    logDebug(kLogTag, this, QStringLiteral("setFilterPaymType>: [%1]").arg(logged));
}

void ModelJCashDocuments::setFilterKassaMap(QVariantMap mapValues)
{
    m_filterSerials = tickedIds(mapValues, "setFilterKassaMap");
}

void ModelJCashDocuments::setFilterUsersMap(QVariantMap mapValues)
{
    m_filterUsers = tickedIds(mapValues, "setFilterUsersMap");
}

QString ModelJCashDocuments::getHtmlOfDocument(int idx)
{
    // Enter on an empty table asks for row 0: answer nothing rather than ask the server.
    if (!isLoadedRow(idx, "getHtmlOfDocument"))
        return {};
    const QString id = m_rows.at(idx).id();
    logDebug(kLogTag, this, QStringLiteral("showFullDocument idx=%1 id=%2").arg(QString::number(idx), id));

    const DaoResult<QJsonObject> found = m_dao->getCashDocumentById(id);
    if (!found.ok()) {
        logWarning(kLogTag, this, QStringLiteral("getHtmlOfDocument error:%1").arg(found.error));
        emit sgnShowError(found.error);
        return {};
    }
    const QJsonObject &document = found.value;

    const QString type = document.value(QLatin1String("Type")).toString();
    const std::unique_ptr<GenHtmlBase> generator = generatorFor(type);
    if (!generator) {
        logWarning(kLogTag, this, QStringLiteral("getHtmlOfDocument unknown type:%1").arg(type));
        emit sgnShowError(QStringLiteral("Неизвестный тип документа ") + type);
        return {};
    }
    const QString html = generator->getHtml(document);
    if (html.isEmpty()) {
        logWarning(kLogTag, this, QStringLiteral("getHtmlOfDocument empty page:%1").arg(type));
        emit sgnShowError(QStringLiteral("Ошибка отображения содержимого документа ") + type);
    }
    return html;
}

QString ModelJCashDocuments::getTitleOfDocument(int idx)
{
    if (!isLoadedRow(idx, "getTitleOfDocument"))
        return {};
    const Vorel::JCashDocument &document = m_rows.at(idx);
    return document.operationCaption() + document.number();
}

double ModelJCashDocuments::getRowsSum()
{
    return m_rowsTotal.sum();
}

double ModelJCashDocuments::getSaleSum()
{
    return m_sales.sum();
}

int ModelJCashDocuments::getSaleCount()
{
    return m_sales.count;
}

double ModelJCashDocuments::getReturnSum()
{
    return m_returns.sum();
}

int ModelJCashDocuments::getReturnCount()
{
    return m_returns.count;
}

double ModelJCashDocuments::getDepositSum()
{
    return m_deposits.sum();
}

int ModelJCashDocuments::getDepositCount()
{
    return m_deposits.count;
}

double ModelJCashDocuments::getWithdrawSum()
{
    return m_withdrawals.sum();
}

int ModelJCashDocuments::getWithdrawCount()
{
    return m_withdrawals.count;
}

double ModelJCashDocuments::getIssuingCashSum()
{
    return m_issuings.sum();
}

int ModelJCashDocuments::getIssuingCashCount()
{
    return m_issuings.count;
}

double ModelJCashDocuments::getCancellSum()
{
    return m_cancellations.sum();
}

int ModelJCashDocuments::getCancellCount()
{
    return m_cancellations.count;
}

double ModelJCashDocuments::getTotalSum()
{
    return m_kindsTotal.sum();
}

int ModelJCashDocuments::getTotalCount()
{
    return m_kindsTotal.count;
}

bool ModelJCashDocuments::exportExcel()
{
    return exportSpreadsheet();
}
