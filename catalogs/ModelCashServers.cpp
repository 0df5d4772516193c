/*
 * Shows and edits cash-server settings records through the shared RecordModel machinery. query()
 * fetches the records from the Dao and ignores its filter. cellValue() renders the six columns
 * built by columns(), and fields() supplies the named readers and writers behind
 * getCashServerParam and setCashServerParam. Storage and price names are not held here:
 * cellValue() asks for them by emitting signals that another catalog answers. setStorage and
 * setUsersList take a record by value and answer the changed copy.
 */
#include "ModelCashServers.h"

#include "Dao.h"

namespace {
const QString kLogTag = QStringLiteral("Model_CashSr");
const QString kBlank = QStringLiteral(" ");
const QString kLineFeed = QStringLiteral("\n");

// Column heads, widths and alignment in the order cellValue() numbers them: 0 is the storage
// place, 5 the price.
QList<ColumnLook> columns()
{
    const QColor black("black");
    return {
        {QStringLiteral("Место хранения"), 100, false, black, Qt::AlignLeft},
        {QStringLiteral("Пользователи"), 200, false, black, Qt::AlignLeft},
        {QStringLiteral("Адрес"), 100, false, black, Qt::AlignLeft},
        {QStringLiteral("Название"), 100, false, black, Qt::AlignLeft},
        {QStringLiteral("Время работы"), 100, false, black, Qt::AlignLeft},
        {QStringLiteral("Прайс"), 100, false, black, Qt::AlignLeft},
    };
}

/** A list field read as one text and written back from it; empty pieces are kept. */
FieldTable<Vorel::CashServerSettings>::Reader joined(
    const QStringList &(Vorel::CashServerSettings::*get)() const, const QString &separator)
{
    // Reads the list as one string; with the line-feed separator, working hours ["9-18", "9-15"]
    // become "9-18\n9-15".
    return [get, separator](const Vorel::CashServerSettings &item) { return QVariant((item.*get)().join(separator)); };
}

FieldTable<Vorel::CashServerSettings>::Writer split(
    void (Vorel::CashServerSettings::*set)(const QStringList &), const QString &separator)
{
    // Empty pieces are kept, so "a  b" split at blanks gives ["a", "", "b"], and an empty text
    // gives one empty entry rather than an empty list.
    return [set, separator](Vorel::CashServerSettings &item, const QVariant &value) {
        (item.*set)(value.toString().split(separator));
    };
}
} // namespace

ModelCashServers::ModelCashServers(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelCashServers"), QStringLiteral("CashServers"),
            QStringLiteral("Настройки кассовых серверов"), columns()})
{
}

ModelCashServers::~ModelCashServers() = default;

QVariant ModelCashServers::cellValue(int row, int column) const
{
    // row must lie within the loaded rows.
    const Vorel::CashServerSettings &settings = m_rows.at(row);
    // The names come from other catalogs through signals, which Qt declares non-const.
    auto *self = const_cast<ModelCashServers *>(this);
    switch (column) {
    case kStorageColumn:
        // A Qt signal answers with the last connected slot's value; with no slot connected the
        // cell gets a default-constructed QString.
        return emit self->sgnGetRsStorageNameById(settings.storage());
    case 1:
        // The count, then the comma-joined logins: users ["ivan", "olga"] give "(2) ivan,olga".
        return QStringLiteral("(%1) %2").arg(
            QString::number(settings.users().size()), settings.users().join(QLatin1Char(',')));
    case 2:
        return settings.address();
    case 3:
        return settings.retailName();
    case 4:
        // Shown on one line joined by blanks, while the edit field joins the same list with line
        // feeds.
        return settings.workingHours().join(kBlank);
    default:
        // Column 5 and any higher column fall here and show the price name.
        return emit self->sgnGetPriceNameById(settings.priceId());
    }
}

DaoResult<QList<Vorel::CashServerSettings>> ModelCashServers::query(const QString &)
{
    // The filter is not passed on, so every cash server the Dao returns is loaded.
    return dao()->getCashServers();
}

const FieldTable<Vorel::CashServerSettings> &ModelCashServers::fields() const
{
    using Settings = Vorel::CashServerSettings;
    // Built on the first call and shared by every instance. Id and Storage have no writer here;
    // the storage is set through setStorage.
    static const FieldTable<Settings> table
        = FieldTable<Settings>()
              .readOnlyText(QStringLiteral("Id"), &Settings::id)
              .readOnlyText(QStringLiteral("Storage"), &Settings::storage)
              .text(QStringLiteral("Address"), &Settings::address, &Settings::setAddress)
              .text(QStringLiteral("RetailName"), &Settings::retailName, &Settings::setRetailName)
              .text(QStringLiteral("PriceId"), &Settings::priceId, &Settings::setPriceId)
              .field(QStringLiteral("WorkingHours"), joined(&Settings::workingHours, kLineFeed),
                  split(&Settings::setWorkingHours, kLineFeed))
              .field(QStringLiteral("DefaultCashiers"), joined(&Settings::defaultCashiers, kBlank),
                  split(&Settings::setDefaultCashiers, kBlank));
    return table;
}

QString ModelCashServers::defaultCashiersError(QString text)
{
    // Doubled blanks give empty pieces, which are skipped: "5=ivan  6=olga" passes, while "5=ivan
    // 6" gets the message for "6".
    for (const QString &entry : text.split(kBlank)) {
        // Exactly one '=' is needed: "a=b=c" splits into three and is refused, while "=ivan"
        // splits into two and passes.
        if (!entry.isEmpty() && entry.split(QLatin1Char('=')).size() != 2)
            return QStringLiteral("Кассир по умолчанию \"%1\" не сохранится: нужна пара СКО=логин").arg(entry);
    }
    // A null string means every piece is a pair.
    return {};
}

QVariant ModelCashServers::getCashServerParam(Vorel::CashServerSettings item, QString param_name)
{
    // param_name must be one of the names registered in fields().
    return readField(item, param_name);
}

QStringList ModelCashServers::getUsersList(Vorel::CashServerSettings item)
{
    return item.users();
}

Vorel::CashServerSettings ModelCashServers::setStorage(Vorel::CashServerSettings item, Vorel::RsStorage value)
{
    // Only the place's Id is kept; column 0 looks the name up again through the signal.
    item.setStorage(value.id());
    return item;
}

Vorel::CashServerSettings ModelCashServers::setUsersList(Vorel::CashServerSettings item, QStringList newUsers)
{
    item.setUsers(newUsers);
    return item;
}

Vorel::CashServerSettings ModelCashServers::setCashServerParam(
    Vorel::CashServerSettings item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
