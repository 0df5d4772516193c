#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Dao;
class ModelCashServers;
class ModelCashboxesLst;
class ModelCheckLines;
class ModelContractors;
class ModelDiscount;
class ModelGoods;
class ModelJCashDocuments;
class ModelMetadataWhDocumentsTypes;
class ModelPredCheck;
class ModelPrices;
class ModelPricesInGoodLst;
class ModelReportGrossIncome;
class ModelReportMovementGoods;
class ModelReportRestGoods;
class ModelRsStorages;
class ModelSalesGroup;
class ModelUsers;
class ModelWhDocuments;
class TableModel;

/**
 * The models behind the screens: created once, in the order the screens expect, each exposed to
 * QML under its name, their questions to each other wired once. The program and the screen tests
 * build them through this one class. The models live until the process ends.
 */
class ScreenModels
{
public:
    /** How a model is exposed to QML: a context property of the given name. */
    using Register = std::function<void(const QString &name, QObject *model)>;

    /** dao is not owned. */
    ScreenModels(Dao *dao, const Register &registerModel);

    /** Sends every load failure to errorReceiver's showError(QString) and answers the models' questions. */
    void connectSignals(QObject *errorReceiver);

    ModelUsers *users() const { return m_users; }
    ModelCashboxesLst *cashboxes() const { return m_cashboxes; }
    ModelJCashDocuments *cashDocuments() const { return m_cashDocuments; }
    ModelSalesGroup *salesGroups() const { return m_salesGroups; }
    ModelGoods *goods() const { return m_goods; }
    ModelPredCheck *predChecks() const { return m_predChecks; }
    ModelCheckLines *checkLines() const { return m_checkLines; }
    ModelDiscount *discounts() const { return m_discounts; }
    ModelContractors *contractors() const { return m_contractors; }
    ModelRsStorages *rsStorages() const { return m_rsStorages; }
    ModelPrices *prices() const { return m_prices; }
    ModelPricesInGoodLst *pricesInGood() const { return m_pricesInGood; }
    ModelCashServers *cashServers() const { return m_cashServers; }
    ModelWhDocuments *whDocuments() const { return m_whDocuments; }

private:
    void add(const QString &name, QObject *model);
    /** A catalog with its list companion, exposed as name and name + "Lst". */
    template <typename Model, typename List> Model *addWithList(const QString &name, Dao *dao);

    Register m_register;
    ModelCashboxesLst *m_cashboxes = nullptr;
    ModelUsers *m_users = nullptr;
    ModelJCashDocuments *m_cashDocuments = nullptr;
    ModelSalesGroup *m_salesGroups = nullptr;
    ModelGoods *m_goods = nullptr;
    ModelPredCheck *m_predChecks = nullptr;
    ModelCheckLines *m_checkLines = nullptr;
    ModelDiscount *m_discounts = nullptr;
    ModelContractors *m_contractors = nullptr;
    ModelRsStorages *m_rsStorages = nullptr;
    ModelPrices *m_prices = nullptr;
    ModelPricesInGoodLst *m_pricesInGood = nullptr;
    ModelCashServers *m_cashServers = nullptr;
    ModelWhDocuments *m_whDocuments = nullptr;
    ModelReportGrossIncome *m_grossIncome = nullptr;
    ModelReportRestGoods *m_restGoods = nullptr;
    ModelReportMovementGoods *m_movementGoods = nullptr;
    ModelMetadataWhDocumentsTypes *m_whDocumentTypes = nullptr;
    /** Every table model, whose failed loads and exports go to the error form. */
    QList<TableModel *> m_errorReporters;
};
