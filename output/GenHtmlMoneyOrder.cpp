/*
 * Prints a deposit or a withdrawal of cash as an HTML page from the server's JSON, read into a
 * Vorel::MoneyOrder. isDeposit picks the word put into the title, and the rows give the till,
 * cashier, time, signature and sum.
 */
#include "GenHtmlMoneyOrder.h"

#include "MoneyOrder.h"

QString GenHtmlMoneyOrder::getHtml(QJsonObject document)
{
    const Vorel::MoneyOrder order(document);

    QString out;
    htmlBegin(out);
    addH2(out,
        fillPlaceholders(QStringLiteral("Документ %1 денежных средств №%2"),
            {order.isDeposit() ? QStringLiteral("внесения") : QStringLiteral("изъятия"), order.number()}));
    addBr(out);
    tableBegin(out, QStringLiteral("100%"));
    addRow2(out, QStringLiteral("Серийный номер кассы: "), order.serialId());
    addRow2(out, QStringLiteral("Кассир: "), order.author().name());
    addBr(out);
    addRow2(out, QStringLiteral("Время операции: "), dateTimeText(order.position()));
    addRow2(out, QStringLiteral("УИ: "), order.signature());
    addBr(out);
    addRow2(out, QStringLiteral("Сумма: "), moneyToText(order.totalSum()));
    tableEnd(out);
    addHr(out);
    htmlEnd(out);
    return out;
}
