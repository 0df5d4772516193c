#include "ModelPredCheck.h"

#include "Dao.h"

#include <QDateTime>

namespace {
const QString kLogTag = QStringLiteral("Model_PredC");

QList<ColumnLook> columns()
{
    const QColor black("black");
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    return {
        {QStringLiteral("Дата/время"), 160, false, black, centred},
        {QStringLiteral("Штрихкод"), 150, false, black, centred},
        {QStringLiteral("Шаблон"), 50, false, black, centred},
        {QStringLiteral("Позиц"), 50, true, black, centred},
        {QStringLiteral("Сумма"), 100, true, emphasisColor(), Qt::AlignRight},
        {QStringLiteral("Создатель"), 200, false, black, Qt::AlignLeft},
    };
}
} // namespace

ModelPredCheck::ModelPredCheck(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelPredCheck"), QStringLiteral("PredCheck"), QStringLiteral("Предчеки"), columns()})
{
}

ModelPredCheck::~ModelPredCheck() = default;

QVariant ModelPredCheck::cellValue(int row, int column) const
{
    const Vorel::PredCheck &check = m_rows.at(row);
    switch (column) {
    case 0:
        return check.position().isValid() ? check.position().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                          : QString();
    case 1:
        return check.barcode();
    case 2:
        return check.isTemplate() ? QStringLiteral("ДА") : QString();
    case 3:
        return int(check.lines().size());
    case 4:
        return Vorel::roundedText(check.totalSum(), 2);
    default:
        return check.author().name();
    }
}

DaoResult<QList<Vorel::PredCheck>> ModelPredCheck::query(const QString &filter)
{
    return dao()->getPredChecks(filter);
}

const FieldTable<Vorel::PredCheck> &ModelPredCheck::fields() const
{
    static const FieldTable<Vorel::PredCheck> table
        = FieldTable<Vorel::PredCheck>()
              .text(QStringLiteral("Barcode"), &Vorel::PredCheck::barcode, &Vorel::PredCheck::setBarcode)
              .field(
                  QStringLiteral("Template"), [](const Vorel::PredCheck &item) { return QVariant(item.isTemplate()); },
                  [](Vorel::PredCheck &item, const QVariant &value) { item.setTemplate(value.toBool()); })
              // The total is the sum of the lines: screens read it, only the lines change it.
              .field(
                  QStringLiteral("TotalSum"), [](const Vorel::PredCheck &item) { return QVariant(item.totalSum()); },
                  nullptr);
    return table;
}

bool ModelPredCheck::saveItem(Vorel::PredCheck item)
{
    return RecordTableModel::saveItem(QVariant::fromValue(item));
}

QJsonObject ModelPredCheck::jsonToSave(const Vorel::PredCheck &record) const
{
    // Stamped here so that a save through either entry point carries the time and the author.
    // The stamped copy is saved; the caller's record keeps its lines for another try on failure.
    Vorel::PredCheck stamped = record;
    stamped.setPosition(QDateTime::currentDateTime());
    // Asking is not a change of this model; the answer comes from the application's user list.
    stamped.setAuthor(emit const_cast<ModelPredCheck *>(this)->sgnGetCurrentUser());
    // The record keeps its author in the short form (Id and Name), so no password digest is stored.
    return stamped.toJson(false);
}

bool ModelPredCheck::deleteItem(int idx)
{
    if (idx >= getRowsCount())
        return false;
    return RecordTableModel::deleteItem(idx);
}

QVariant ModelPredCheck::getPredCheckParam(Vorel::PredCheck item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::PredCheck ModelPredCheck::setPredCheckParam(Vorel::PredCheck item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
