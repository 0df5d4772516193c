/*
 * Prints the cancellation of a sale as an HTML page. The server's JSON is read into a
 * Vorel::Cancellation, and its number goes into the title; the till, cashier, time, signature,
 * cancelled document number and sum go out as label rows through the base appenders.
 */
#include "GenHtmlCancellation.h"

#include "Cancellation.h"

QString GenHtmlCancellation::getHtml(QJsonObject document)
{
    const Vorel::Cancellation cancellation(document);

    QString out;
    htmlBegin(out);
    addH2(
        out, fillPlaceholders(QStringLiteral("Документ аннулирования операции продажи №%1"), {cancellation.number()}));
    addBr(out);
    tableBegin(out, QStringLiteral("100%"));
    addRow2(out, QStringLiteral("Серийный номер кассы: "), cancellation.serialId());
    addRow2(out, QStringLiteral("Кассир: "), cancellation.author().name());
    addBr(out);
    addRow2(out, QStringLiteral("Время операции: "), dateTimeText(cancellation.position()));
    addRow2(out, QStringLiteral("УИ: "), cancellation.signature());
    addBr(out);
    addRow2(out, QStringLiteral("Номер аннул.документа: "), cancellation.canceledDocNumber());
    addRow2(out, QStringLiteral("Сумма: "), moneyToText(cancellation.totalSum()));
    tableEnd(out);
    addHr(out);
    htmlEnd(out);
    return out;
}
