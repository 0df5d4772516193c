/*
 * Prints a sale or refund check as an HTML page. It gives the header rows of the check, then each
 * goods line as a numbered caption with its own 70% table, then the discount, the payments and the
 * total. The JSON is read into a Vorel::Check; f2 and f3 give the two- and three-decimal texts.
 */
#include "GenHtmlCheck.h"

#include "CashKinds.h"
#include "Check.h"
#include "vorelutils.h"

namespace {

QString f2(double value)
{
    return fixedToText(value, 2);
}

QString f3(double value)
{
    return fixedToText(value, 3);
}

// Cards and cash have their own names; every other kind prints as "ПРОЧИЕ", as on the till's own slip.
QString paymentLabel(const Vorel::Payment &payment)
{
    // A payment's own description wins over the name of its kind.
    if (!payment.description().isEmpty())
        return payment.description();
    switch (payment.typeFlag()) {
    case Vorel::PaymentCash:
    case Vorel::PaymentCard:
        return PaymentKindNames().value(payment.typeFlag());
    default:
        return PaymentKindNames().value(Vorel::PaymentOther);
    }
}

} // namespace

QString GenHtmlCheck::getHtml(QJsonObject document)
{
    const Vorel::Check check(document);

    QString out;
    htmlBegin(out);
    addH2(out,
        fillPlaceholders(QStringLiteral("Документ операция %1 №%2"),
            {check.refund() ? QStringLiteral("возврата") : QStringLiteral("продажи"), check.number()}));
    addBr(out);
    tableBegin(out, QStringLiteral("100%"));
    addRow2(out, QStringLiteral("Серийный номер кассы: "), check.serialId());
    addRow2(out, QStringLiteral("Кассир: "), check.author().name());
    addBr(out);
    addRow2(out, QStringLiteral("Время операции: "), dateTimeText(check.position()));
    addRow2(out, QStringLiteral("УИ: "), check.signature());
    tableEnd(out);
    addBr(out);
    addBr(out);

    int lineNumber = 0;
    for (const Vorel::CheckLine &line : check.lines()) {
        ++lineNumber;
        // fillPlaceholders does not escape, so the barcode and name are escaped here. Lines are
        // numbered from 1 in the order the check holds them.
        out += fillPlaceholders(QStringLiteral("%1) %2 %3"),
            {QString::number(lineNumber), line.goods().barcode().toHtmlEscaped(), line.goods().name().toHtmlEscaped()});
        tableBegin(out, QStringLiteral("70%"));
        // A discount of a floating-point remainder is no discount: no row of 0.00.
        if (!isZeroMoney(line.discountSum()))
            addRow4(out, QStringLiteral("скидка/надбавка"), QString(), QString(), f2(-line.discountSum()));
        // [M] marks goods with a nonzero mark type; the row reads price, *quantity and =total.
        addRow4(out, line.goods().markType() != 0 ? QStringLiteral("[M]") : QString(), f2(line.price()),
            QStringLiteral("*") + f3(line.quantity()), QStringLiteral("=") + f2(line.totalSum()));
        tableEnd(out);
    }

    tableBegin(out, QStringLiteral("100%"));
    if (!isZeroMoney(check.discountSum())) {
        // A positive discountSum is titled a discount and a negative one a surcharge; the value is
        // negated as on the lines.
        addRow2(out, check.discountSum() > 0 ? QStringLiteral("Скидка всего: ") : QStringLiteral("Надбавка всего: "),
            f2(-check.discountSum()));
    }
    addBr(out);
    for (const Vorel::Payment &payment : check.payments())
        addRow2(out, paymentLabel(payment) + QStringLiteral(": "), f2(payment.sum()));
    addRow2(out, QStringLiteral("ИТОГО: "), f2(check.totalSum()));
    tableEnd(out);
    addHr(out);
    htmlEnd(out);
    return out;
}
