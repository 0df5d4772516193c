#pragma once

#include "RecordModel.h"

#include "PredCheck.h"
#include "User.h"

/**
 * The pre-checks of the server collection "PredCheck" that are not marked deleted, in the server's
 * order; the name filter keeps those whose barcode or author's name holds the text, case as typed.
 * The lines of a pre-check are edited through ModelCheckLines.
 */
class ModelPredCheck : public RecordModel<Vorel::PredCheck>
{
    Q_OBJECT

public:
    explicit ModelPredCheck(Dao *dao);
    ~ModelPredCheck() override;

signals:
    /** The user who is logged in; unanswered, a user read from {}. */
    Vorel::User sgnGetCurrentUser();

public:
    /**
     * Stamps the pre-check with the time of the save and the current user, then saves it whole;
     * false with the reason in getError(). The caller's record, lines included, is never touched.
     */
    Q_INVOKABLE bool saveItem(Vorel::PredCheck item);
    /** False at once, with nothing logged or sent, for an index at or past the row count. */
    Q_INVOKABLE bool deleteItem(int idx);
    /** "Barcode" (text), "Template" (bool), "TotalSum" (double); anything else an invalid QVariant. */
    Q_INVOKABLE QVariant getPredCheckParam(Vorel::PredCheck item, QString param_name);
    /** "Barcode" and "Template" only; the total follows the lines and is never written here. */
    Q_INVOKABLE Vorel::PredCheck setPredCheckParam(Vorel::PredCheck item, QString param_name, QVariant newvalue);

protected:
    QVariant cellValue(int row, int column) const override;
    DaoResult<QList<Vorel::PredCheck>> query(const QString &filter) override;
    const FieldTable<Vorel::PredCheck> &fields() const override;
    /** The pre-check as saved: stamped with the time of the save and the current user. */
    QJsonObject jsonToSave(const Vorel::PredCheck &record) const override;
};
