#include "ScreenModels.h"

#include "ModelCashServers.h"
#include "ModelCashboxesLst.h"
#include "ModelCommonIdName.h"
#include "ModelContractors.h"
#include "ModelContractorsLst.h"
#include "ModelDiscount.h"
#include "ModelGoods.h"
#include "ModelGoodsLst.h"
#include "ModelPrices.h"
#include "ModelPricesInGoodLst.h"
#include "ModelPricesLst.h"
#include "ModelRsStorages.h"
#include "ModelRsStoragesLst.h"
#include "ModelSalesGroup.h"
#include "ModelSalesGroupLst.h"
#include "ModelUsers.h"
#include "ModelUsersLst.h"
#include "ModelVAT.h"

#include <QMetaObject>

ScreenModels::ScreenModels(Dao *dao, const Register &registerModel)
    : m_register(registerModel)
{
    add(QStringLiteral("modelVat"), new ModelVAT());
    add(QStringLiteral("modelCashboxesLst"), new ModelCashboxesLst(dao));
    m_users = addWithList<ModelUsers, ModelUsersLst>(QStringLiteral("modelUsers"), dao);
    m_salesGroups = addWithList<ModelSalesGroup, ModelSalesGroupLst>(QStringLiteral("modelSalesGroup"), dao);
    m_goods = new ModelGoods(dao);
    add(QStringLiteral("modelGoods"), m_goods);
    add(QStringLiteral("modelGoodsLst"), new ModelGoodsLst(m_goods));
    m_discounts = new ModelDiscount(dao);
    add(QStringLiteral("modelDiscount"), m_discounts);
    m_contractors = addWithList<ModelContractors, ModelContractorsLst>(QStringLiteral("modelContractors"), dao);
    m_rsStorages = addWithList<ModelRsStorages, ModelRsStoragesLst>(QStringLiteral("modelRsStorages"), dao);
    m_prices = addWithList<ModelPrices, ModelPricesLst>(QStringLiteral("modelPrices"), dao);
    m_pricesInGood = new ModelPricesInGoodLst();
    add(QStringLiteral("modelPricesInGoodLst"), m_pricesInGood);
    m_cashServers = new ModelCashServers(dao);
    add(QStringLiteral("modelCashServers"), m_cashServers);
    for (const QString &name : {QStringLiteral("modelCommonIdName1"), QStringLiteral("modelCommonIdName2"),
             QStringLiteral("modelCommonIdName5")})
        add(name, new ModelCommonIdName(name));
}

template <typename Model, typename List> Model *ScreenModels::addWithList(const QString &name, Dao *dao)
{
    auto *model = new Model(dao);
    add(name, model);
    add(name + QStringLiteral("Lst"), new List(model));
    return model;
}

void ScreenModels::add(const QString &name, QObject *model)
{
    m_register(name, model);
    if (auto *table = qobject_cast<CatalogTableModel *>(model))
        m_errorReporters.append(table);
}

void ScreenModels::connectSignals(QObject *errorReceiver)
{
    for (CatalogTableModel *table : qAsConst(m_errorReporters)) {
        QObject::connect(table, &CatalogTableModel::sgnShowError, errorReceiver, [errorReceiver](const QString &text) {
            QMetaObject::invokeMethod(errorReceiver, "showError", Q_ARG(QString, text));
        });
    }

    QObject::connect(m_goods, &ModelGoods::sgnGetSalesGroupNameById, m_salesGroups,
        &ModelSalesGroup::getSalesGroupNameById);
    QObject::connect(m_pricesInGood, &ModelPricesInGoodLst::sgnGetPriceNameById, m_prices, &ModelPrices::getPriceNameById);
    QObject::connect(m_cashServers, &ModelCashServers::sgnGetRsStorageNameById, m_rsStorages,
        &ModelRsStorages::getRsStorageNameById);
    QObject::connect(m_cashServers, &ModelCashServers::sgnGetPriceNameById, m_prices, &ModelPrices::getPriceNameById);
}
