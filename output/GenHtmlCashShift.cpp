/*
 * Prints the shift closing report as an HTML page. The server's JSON is read into a
 * Vorel::CashShift, and its counters and sums go out as label rows of one full-width table, in
 * groups parted by line breaks. The groups are the till and shift identity, the sales, then each
 * kind of cash operation as a count row and a sum row, then the marked goods, and last the closing
 * totals.
 */
#include "GenHtmlCashShift.h"

#include "CashShift.h"

QString GenHtmlCashShift::getHtml(QJsonObject document)
{
    const Vorel::CashShift shift(document);
    // Counts and the first and last sale numbers are ints, printed as plain decimal numbers with
    // no grouping or padding.
    auto count = [](int value) { return QString::number(value, 10); };

    QString out;
    htmlBegin(out);
    // The number is joined to the title before addH2 escapes the whole text, so it comes out
    // escaped as the other generators' numbers do.
    addH2(out, QStringLiteral("Документ закрытия смены (Z-отчет) №") + shift.number());
    addBr(out);
    tableBegin(out, QStringLiteral("100%"));
    addRow2(out, QStringLiteral("Серийный номер кассы: "), shift.serialId());
    addRow2(out, QStringLiteral("Кассир: "), shift.author().name());
    addBr(out);
    // The shift's closing time is its position, printed under the opening time; an unset date
    // leaves the value empty.
    addRow2(out, QStringLiteral("Открытие смены: "), dateTimeText(shift.shiftOpenDate()));
    addRow2(out, QStringLiteral("Закрытие смены: "), dateTimeText(shift.position()));
    addRow2(out, QStringLiteral("УИ: "), shift.signature());
    addBr(out);
    addBr(out);
    addRow2(out, QStringLiteral("Платежных документов, колич.: "), count(shift.saleCount()));
    addRow2(out, QStringLiteral("Первый платежный документ №: "), count(shift.firstSaleNumber()));
    addRow2(out, QStringLiteral("Последний платежный документ №: "), count(shift.lastSaleNumber()));
    addBr(out);
    // The sale total comes first, then its split into cash and cashless, and, within cashless,
    // other ways of paying, as the labels give it.
    addRow2(out, QStringLiteral("Итог сменных продаж: "), moneyToText(shift.saleSum()));
    addRow2(out, QStringLiteral("Из них наличными: "), moneyToText(shift.saleCashSum()));
    addRow2(out, QStringLiteral("Из них безналичными: "), moneyToText(shift.saleCashlessSum()));
    addRow2(
        out, QStringLiteral("... В том числе иными способами безналичной оплаты: "), moneyToText(shift.saleOtherSum()));
    addBr(out);
    // Each operation kind is a count row followed by a sum row, with a break between kinds.
    addRow2(out, QStringLiteral("Операций внесения, колич.: "), count(shift.depositCount()));
    addRow2(out, QStringLiteral("Операций внесения на сумму: "), moneyToText(shift.depositSum()));
    addBr(out);
    addRow2(out, QStringLiteral("Операций изъятия, колич.: "), count(shift.withdrawCount()));
    addRow2(out, QStringLiteral("Операций изъятия на сумму: "), moneyToText(shift.withdrawSum()));
    addBr(out);
    addRow2(out, QStringLiteral("Операций выдачи, колич.: "), count(shift.issuingCashCount()));
    addRow2(out, QStringLiteral("Операций выдачи на сумму: "), moneyToText(shift.issuingCashSum()));
    addBr(out);
    addRow2(out, QStringLiteral("Возвратов средств платежа, колич.: "), count(shift.moneyBackCount()));
    addRow2(out, QStringLiteral("Возвратов средств платежа на сумму: "), moneyToText(shift.moneyBackSum()));
    addBr(out);
    addRow2(out, QStringLiteral("Аннулирований, колич.: "), count(shift.rollbackCount()));
    addRow2(out, QStringLiteral("Аннулирований на сумму: "), moneyToText(shift.rollbackSum()));
    addBr(out);
    addRow2(out, QStringLiteral("Отмен, колич.: "), count(shift.cancelCount()));
    addRow2(out, QStringLiteral("Отмен на сумму: "), moneyToText(shift.cancelSum()));
    addBr(out);
    addRow2(out, QStringLiteral("Коррекций, колич.: "), count(shift.correctionCount()));
    addRow2(out, QStringLiteral("Коррекций на сумму: "), moneyToText(shift.correctionSum()));
    addBr(out);
    // The sale sums of marked goods keep the labels these documents print (SI without a colon).
    addRow2(out, QStringLiteral("Реализация товаров СИ, колич.: "), count(shift.markSISaleCount()));
    addRow2(out, QStringLiteral("Коррекций товаров СИ на сумму "), moneyToText(shift.markSISaleSum()));
    addRow2(out, QStringLiteral("Реализация товаров УКЗ, колич.: "), count(shift.markUKZSaleCount()));
    addRow2(out, QStringLiteral("Коррекций товаров УКЗ на сумму: "), moneyToText(shift.markUKZSaleSum()));
    addRow2(out, QStringLiteral("Возвратов товаров СИ, колич.: "), count(shift.markSIMoneyBackCount()));
    addRow2(out, QStringLiteral("Возвратов товаров УКЗ, колич.: "), count(shift.markUKZMoneyBackCount()));
    addRow2(out, QStringLiteral("Аннулирований товаров СИ, колич.: "), count(shift.markSIRollbackCount()));
    addRow2(out, QStringLiteral("Аннулирований товаров УКЗ, колич.: "), count(shift.markUKZRollbackCount()));
    addBr(out);
    // The discounts and the advance sums close the table; the hr after it marks the end of the
    // report.
    addRow2(out, QStringLiteral("Общая сумма скидок: "), moneyToText(shift.discountSum()));
    addRow2(out, QStringLiteral("Реализовано средств авансового платежа: "), moneyToText(shift.advanceSum()));
    tableEnd(out);
    addHr(out);
    htmlEnd(out);
    return out;
}
