/*
 * Prints an issuing of cash to bank-card holders as an HTML page from the server's JSON, read into
 * a Vorel::IssuingCash. The title is split over two headings, followed by the till, cashier, time,
 * signature and sum rows.
 */
#include "GenHtmlIssuingCash.h"

#include "IssuingCash.h"

QString GenHtmlIssuingCash::getHtml(QJsonObject document)
{
    const Vorel::IssuingCash issuing(document);

    QString out;
    htmlBegin(out);
    addH2(out, QStringLiteral("Документ выдачи денежных средств"));
    addH2(out, fillPlaceholders(QStringLiteral("владельцам банковских карт №%1"), {issuing.number()}));
    addBr(out);
    tableBegin(out, QStringLiteral("100%"));
    addRow2(out, QStringLiteral("Серийный номер кассы: "), issuing.serialId());
    addRow2(out, QStringLiteral("Кассир: "), issuing.author().name());
    addBr(out);
    addRow2(out, QStringLiteral("Время операции: "), dateTimeText(issuing.position()));
    addRow2(out, QStringLiteral("УИ: "), issuing.signature());
    addBr(out);
    addRow2(out, QStringLiteral("Сумма: "), moneyToText(issuing.totalSum()));
    tableEnd(out);
    addHr(out);
    htmlEnd(out);
    return out;
}
