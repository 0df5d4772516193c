/*
 * Builds every screen model once, in a fixed order, passes each to the Register callback under its
 * QML name, and keeps typed pointers to the models that other models ask questions of. add()
 * records every TableModel it is given, so that connectSignals can later send all their
 * sgnShowError signals to one receiver. connectSignals uses the stored pointers, so it runs after
 * construction, and each call adds a further set of connections. Name lookups go from the asking
 * model's signal to a method of the catalog that owns the names. followLookups makes a table
 * redraw a looked-up column whenever that catalog changes.
 */
#include "ScreenModels.h"

#include "GoodsReconciliation.h"
#include "ModelCashServers.h"
#include "ModelCashboxesLst.h"
#include "ModelCashdocTypes.h"
#include "ModelCheckLines.h"
#include "ModelCommonIdName.h"
#include "ModelContractors.h"
#include "ModelContractorsLst.h"
#include "ModelDiscount.h"
#include "ModelGoods.h"
#include "ModelGoodsLst.h"
#include "ModelJCashDocuments.h"
#include "ModelMetadataWhDocumentsTypes.h"
#include "ModelPaymentTypes.h"
#include "ModelPredCheck.h"
#include "ModelPrices.h"
#include "ModelPricesInGoodLst.h"
#include "ModelPricesLst.h"
#include "ModelReportGrossIncome.h"
#include "ModelReportIncomePrices.h"
#include "ModelReportMovementGoods.h"
#include "ModelReportRestGoods.h"
#include "ModelReportSales.h"
#include "ModelRsStorages.h"
#include "ModelRsStoragesLst.h"
#include "ModelSalesGroup.h"
#include "ModelSalesGroupLst.h"
#include "ModelUsers.h"
#include "ModelUsersLst.h"
#include "ModelVAT.h"
#include "ModelWhDocuments.h"

#include <QAbstractItemModel>
#include <QMetaObject>

namespace {
/** A load failure of the model goes to the receiver's showError(QString). */
template <typename Model> void showErrorsOf(Model *model, QObject *receiver)
{
    // The receiver is reached by method name through invokeMethod, so a receiver without a
    // showError(QString) method is only found out at run time. Because receiver is the context
    // object, the connection ends when the receiver is destroyed.
    QObject::connect(model, &Model::sgnShowError, receiver,
        [receiver](const QString &text) { QMetaObject::invokeMethod(receiver, "showError", Q_ARG(QString, text)); });
}

/**
 * The names in column of table are looked up in list, which may arrive after the table's rows (a catalog
 * loaded once serves several screens without a reset): each load or change of list shows them anew.
 */
void followLookups(const QAbstractItemModel *list, TableModel *table, int column)
{
    // Any change to list redraws the whole column, whichever rows it touched, because the table
    // rows that show a changed entry are not tracked.
    const auto redraw = [table, column] { table->refreshColumn(column); };
    // table is the context object, so these four connections go away together with the table.
    QObject::connect(list, &QAbstractItemModel::modelReset, table, redraw);
    QObject::connect(list, &QAbstractItemModel::dataChanged, table, redraw);
    QObject::connect(list, &QAbstractItemModel::rowsInserted, table, redraw);
    QObject::connect(list, &QAbstractItemModel::rowsRemoved, table, redraw);
}
} // namespace

// The models are created without a parent and are not deleted here. addWithList registers a
// catalog and then its "Lst" companion, so the registration order is exactly the order of the
// calls below.
ScreenModels::ScreenModels(Dao *dao, const Register &registerModel)
    : m_register(registerModel)
{
    add(QStringLiteral("modelCashdocTypes"), new ModelCashdocTypes());
    add(QStringLiteral("modelPaymentTypes"), new ModelPaymentTypes());
    // Kept in a local only so that the sales report can share this registered instance.
    auto *vat = new ModelVAT();
    add(QStringLiteral("modelVat"), vat);
    // Stored because connectSignals answers document type descriptions from it.
    m_whDocumentTypes = new ModelMetadataWhDocumentsTypes();
    add(QStringLiteral("modelMetadataWhDocumentsTypes"), m_whDocumentTypes);
    m_cashboxes = new ModelCashboxesLst(dao);
    add(QStringLiteral("modelCashboxesLst"), m_cashboxes);
    m_users = addWithList<ModelUsers, ModelUsersLst>(QStringLiteral("modelUsers"), dao);
    m_cashDocuments = new ModelJCashDocuments(dao);
    add(QStringLiteral("modelJCashDocuments"), m_cashDocuments);
    m_salesGroups = addWithList<ModelSalesGroup, ModelSalesGroupLst>(QStringLiteral("modelSalesGroup"), dao);
    m_goods = new ModelGoods(dao);
    add(QStringLiteral("modelGoods"), m_goods);
    // Built over m_goods rather than over dao, so the list shows the same catalog that the goods
    // model loads.
    add(QStringLiteral("modelGoodsLst"), new ModelGoodsLst(m_goods));
    m_discounts = new ModelDiscount(dao);
    add(QStringLiteral("modelDiscount"), m_discounts);
    m_predChecks = new ModelPredCheck(dao);
    add(QStringLiteral("modelPredCheck"), m_predChecks);
    m_checkLines = new ModelCheckLines(dao);
    add(QStringLiteral("modelCheckLines"), m_checkLines);
    auto *sales = new ModelReportSales(dao);
    // The sales report reads VAT entries from the same ModelVAT object that QML sees as modelVat.
    sales->setVatList(vat);
    add(QStringLiteral("modelReportSales"), sales);
    m_restGoods = new ModelReportRestGoods(dao);
    add(QStringLiteral("modelReportRestGoods"), m_restGoods);
    m_movementGoods = new ModelReportMovementGoods(dao);
    add(QStringLiteral("modelReportMovementGoods"), m_movementGoods);
    m_grossIncome = new ModelReportGrossIncome(dao);
    add(QStringLiteral("modelReportGrossIncome"), m_grossIncome);
    add(QStringLiteral("modelReportIncomePrices"), new ModelReportIncomePrices(dao));
    m_contractors = addWithList<ModelContractors, ModelContractorsLst>(QStringLiteral("modelContractors"), dao);
    m_rsStorages = addWithList<ModelRsStorages, ModelRsStoragesLst>(QStringLiteral("modelRsStorages"), dao);
    m_prices = addWithList<ModelPrices, ModelPricesLst>(QStringLiteral("modelPrices"), dao);
    // Takes no dao; its price names come through sgnGetPriceNameById, which connectSignals wires
    // to m_prices.
    m_pricesInGood = new ModelPricesInGoodLst();
    add(QStringLiteral("modelPricesInGoodLst"), m_pricesInGood);
    m_whDocuments = new ModelWhDocuments(dao);
    add(QStringLiteral("modelWhDocuments"), m_whDocuments);
    // The goods of a document filled from a waybill are brought into the catalog before it is saved.
    add(QStringLiteral("goodsReconciliation"), new GoodsReconciliation(m_checkLines, m_goods));
    m_cashServers = new ModelCashServers(dao);
    add(QStringLiteral("modelCashServers"), m_cashServers);
    // Each of these models is given its registered name as its constructor argument as well.
    for (const QString &name : {QStringLiteral("modelCommonIdName1"), QStringLiteral("modelCommonIdName2"),
             QStringLiteral("modelCommonIdName5")})
        add(name, new ModelCommonIdName(name));
}

// Needs Model to take a Dao* and List to take a Model*. It returns the catalog and not the list,
// so callers keep the model that owns the data.
template <typename Model, typename List> Model *ScreenModels::addWithList(const QString &name, Dao *dao)
{
    auto *model = new Model(dao);
    add(name, model);
    add(name + QStringLiteral("Lst"), new List(model));
    return model;
}

// Every model is handed to m_register. Only those that qobject_cast recognises as TableModel are
// also kept for error routing; any other model is exposed but gets no showError connection.
void ScreenModels::add(const QString &name, QObject *model)
{
    m_register(name, model);
    if (auto *table = qobject_cast<TableModel *>(model))
        m_errorReporters.append(table);
}

// Each call connects everything again, so calling it twice would show every error twice and answer
// each lookup twice.
void ScreenModels::connectSignals(QObject *errorReceiver)
{
    // Failed loads and exports of every table are shown.
    for (TableModel *table : qAsConst(m_errorReporters))
        showErrorsOf(table, errorReceiver);
    // The gross income, rest and movement reports and the cash servers all ask this one
    // ModelRsStorages for storage names.
    QObject::connect(m_grossIncome, &ModelReportGrossIncome::sgnGetRsStorageNameById, m_rsStorages,
        &ModelRsStorages::getRsStorageNameById);
    QObject::connect(m_restGoods, &ModelReportRestGoods::sgnGetRsStorageNameById, m_rsStorages,
        &ModelRsStorages::getRsStorageNameById);
    QObject::connect(m_movementGoods, &ModelReportMovementGoods::sgnGetRsStorageNameById, m_rsStorages,
        &ModelRsStorages::getRsStorageNameById);
    // Cashbox names in the journal are found by serial number in the cashbox list.
    QObject::connect(m_cashDocuments, &ModelJCashDocuments::sgnFindDescriptionBySerial, m_cashboxes,
        &ModelCashboxesLst::getNameBySerial);
    // The cashbox list may load after the journal rows, so its cash box column is redrawn whenever
    // that list changes.
    followLookups(m_cashboxes, m_cashDocuments, ModelJCashDocuments::kCashBoxColumn);
    QObject::connect(m_whDocuments, &ModelWhDocuments::sgnGetDescriptionByDocType, m_whDocumentTypes,
        &ModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType);
    // A check line resolves barcodes, undecided codes and refreshed items through the goods
    // catalog, and contractors by name through the contractor catalog.
    QObject::connect(m_checkLines, &ModelCheckLines::sgnGetGoodsByBarcode, m_goods, &ModelGoods::findGoodsByBarcode);
    QObject::connect(m_checkLines, &ModelCheckLines::sgnGoodsCodeUndecided, m_goods, &ModelGoods::codeHoldersUndecided);
    QObject::connect(m_checkLines, &ModelCheckLines::sgnRefreshItemFromDb, m_goods, &ModelGoods::refreshItemFromDb);
    QObject::connect(m_checkLines, &ModelCheckLines::sgnGetOrCreateContractorByName, m_contractors,
        &ModelContractors::getOrCreateContractorByName);
    // The lambda captures the goods pointer rather than this, so the connection does not depend on
    // ScreenModels still existing.
    ModelGoods *goods = m_goods;
    // An empty QString means the item was saved; any other text is the goods model's last error,
    // returned to the emitting check lines.
    QObject::connect(m_checkLines, &ModelCheckLines::sgnSaveGoods, m_goods, [goods](Vorel::Goods item) {
        return goods->saveItem(QVariant::fromValue(item)) ? QString() : goods->getLastError();
    });
    QObject::connect(
        m_goods, &ModelGoods::sgnGetSalesGroupNameById, m_salesGroups, &ModelSalesGroup::getSalesGroupNameById);
    // Sales group names in the goods table are redrawn once the group catalog loads or changes.
    followLookups(m_salesGroups, m_goods, ModelGoods::kSalesGroupColumn);
    QObject::connect(
        m_pricesInGood, &ModelPricesInGoodLst::sgnGetPriceNameById, m_prices, &ModelPrices::getPriceNameById);
    QObject::connect(m_goods, &ModelGoods::sgnGetPriceNameById, m_prices, &ModelPrices::getPriceNameById);
    QObject::connect(m_cashServers, &ModelCashServers::sgnGetRsStorageNameById, m_rsStorages,
        &ModelRsStorages::getRsStorageNameById);
    // The cash servers table follows both the storage and the price catalogs, so both of its
    // looked-up columns are refreshed independently.
    followLookups(m_rsStorages, m_cashServers, ModelCashServers::kStorageColumn);
    QObject::connect(m_cashServers, &ModelCashServers::sgnGetPriceNameById, m_prices, &ModelPrices::getPriceNameById);
    followLookups(m_prices, m_cashServers, ModelCashServers::kPriceColumn);
}
