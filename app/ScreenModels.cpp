#include "ScreenModels.h"

#include "ModelCashServers.h"
#include "ModelCashboxesLst.h"
#include "ModelCommonIdName.h"
#include "ModelContractors.h"
#include "ModelContractorsLst.h"
#include "ModelDiscount.h"
#include "ModelPrices.h"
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
    m_users = new ModelUsers(dao);
    add(QStringLiteral("modelUsers"), m_users);
    add(QStringLiteral("modelUsersLst"), new ModelUsersLst(m_users));
    m_salesGroups = new ModelSalesGroup(dao);
    add(QStringLiteral("modelSalesGroup"), m_salesGroups);
    add(QStringLiteral("modelSalesGroupLst"), new ModelSalesGroupLst(m_salesGroups));
    m_discounts = new ModelDiscount(dao);
    add(QStringLiteral("modelDiscount"), m_discounts);
    m_contractors = new ModelContractors(dao);
    add(QStringLiteral("modelContractors"), m_contractors);
    add(QStringLiteral("modelContractorsLst"), new ModelContractorsLst(m_contractors));
    m_rsStorages = new ModelRsStorages(dao);
    add(QStringLiteral("modelRsStorages"), m_rsStorages);
    add(QStringLiteral("modelRsStoragesLst"), new ModelRsStoragesLst(m_rsStorages));
    m_prices = new ModelPrices(dao);
    add(QStringLiteral("modelPrices"), m_prices);
    add(QStringLiteral("modelPricesLst"), new ModelPricesLst(m_prices));
    m_cashServers = new ModelCashServers(dao);
    add(QStringLiteral("modelCashServers"), m_cashServers);
    for (const QString &name :
        {QStringLiteral("modelCommonIdName1"), QStringLiteral("modelCommonIdName2"), QStringLiteral("modelCommonIdName5")})
        add(name, new ModelCommonIdName(name));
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

    QObject::connect(m_cashServers, &ModelCashServers::sgnGetRsStorageNameById, m_rsStorages,
        &ModelRsStorages::getRsStorageNameById);
    QObject::connect(m_cashServers, &ModelCashServers::sgnGetPriceNameById, m_prices, &ModelPrices::getPriceNameById);
}
