/*
 * Value-only helpers for set-price documents: the line table's columns, repricing lines from their
 * initial prices and their goods items' markups, and filling those initial prices from a source
 * document. A line's initial price is its DiscountSum. clonedGoods and withReferencedInitialPrices
 * fill it through takeInitialPrices, and recalcPrices reads it. No state is kept between calls.
 */
#include "PriceSetting.h"

#include "Dao.h"
#include "DataObject.h"
#include "Goods.h"
#include "GoodsLineEditor.h"
#include "WhDocumentKind.h"

#include <QColor>
#include <QJsonObject>
#include <QStringList>

namespace {
const int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const QString kWhDocuments = QStringLiteral("WhDocuments");
const QString kRecalcPricesFailed = QStringLiteral(
    "Ошибка автоматического рассчета цен. Проверьте процент надбавки (%) для расчета в следующих строках:\n\n");
const QString kNoInitialPrice
    = QStringLiteral("Ошибка автоматического рассчета цен: нет исходной цены в следующих строках:\n\n");
} // namespace

// Both modes share the first five columns, with the last two captioned by mode; only the ordinary
// mode adds a sixth column for quantity.
QList<ColumnLook> PriceSetting::lineColumns(bool setPrice)
{
    const QColor black(QStringLiteral("black"));
    QList<ColumnLook> columns {
        {QStringLiteral("№"), 40, false, black, kCentred},
        {QStringLiteral("Наименование"), 350, false, black, Qt::AlignLeft},
        {QStringLiteral("Штрихкод"), 120, false, black, Qt::AlignLeft},
        {setPrice ? QStringLiteral("Цена розн.") : QStringLiteral("Цена"), 100, true, emphasisColor(), Qt::AlignRight},
        {setPrice ? QStringLiteral("Цена исходн.") : QStringLiteral("Сумма"), 100, true, emphasisColor(),
            Qt::AlignRight},
    };
    if (!setPrice)
        columns.append({QStringLiteral("Колич."), 80, true, emphasisColor(), Qt::AlignRight});
    return columns;
}

PriceSetting::Repricing PriceSetting::recalcPrices(QList<Vorel::CheckLine> lines,
    const std::function<Vorel::Goods(const Vorel::Goods &)> &goodsOf,
    const std::function<void(Vorel::CheckLine &)> &recalcLine)
{
    Repricing repricing;
    QStringList noInitialPrice;
    QStringList badMarkup;
    for (int row = 0; row < int(lines.size()); ++row) {
        Vorel::CheckLine &line = lines[row];
        const Vorel::Goods goods = goodsOf(Vorel::Goods(line.goods().toJson(false)));
        // The line form's rule, so that every price set here is one the form would accept.
        const double price
            = GoodsLineEditor::retailPrice(line.discountSum(), goods.maximumMarkup(), goods.supplierMarkup());
        // A line is priced only when both the rule's price and the maximum markup are positive; a
        // failed line keeps its old price and never reaches recalcLine.
        if (price > 0 && goods.maximumMarkup() > 0) {
            line.setPrice(price);
            recalcLine(line);
            continue;
        }
        repricing.failedRows << QString::number(row + 1);
        // Without an initial price no markup helps: the operator is sent after the price, not the markups.
        if (!(line.discountSum() > 0))
            noInitialPrice << QString::number(row + 1);
        else
            badMarkup << QString::number(row + 1);
    }
    // Each kind of failure gets one paragraph, missing prices first: rows 2 and 5 without an
    // initial price and row 4 with a bad markup give kNoInitialPrice + "2, 5", a blank line, then
    // kRecalcPricesFailed + "4".
    QStringList parts;
    if (!noInitialPrice.isEmpty())
        parts << kNoInitialPrice + noInitialPrice.join(QStringLiteral(", "));
    if (!badMarkup.isEmpty())
        parts << kRecalcPricesFailed + badMarkup.join(QStringLiteral(", "));
    repricing.error = parts.join(QStringLiteral("\n\n"));
    repricing.lines = std::move(lines);
    return repricing;
}

QList<Vorel::CheckLine> PriceSetting::clonedGoods(const Vorel::WhDocument &src)
{
    QList<Vorel::CheckLine> lines;
    const QList<Vorel::CheckLine> &sourceLines = src.lines();
    for (const Vorel::CheckLine &source : sourceLines) {
        // The new line has quantity 0 and a fresh goods copy, and its price is cut to cents, so
        // 7.456 becomes 7.46.
        Vorel::CheckLine line(Vorel::Goods(source.goods().toJson(false)), 0);
        line.setPrice(roundTo(source.price(), 2));
        lines.append(line);
    }
    // The source is the document the copy will reference: its prices are the initial prices that
    // opening the saved copy would take, so the prices can be worked out before it is ever saved.
    takeInitialPrices(lines, sourceLines);
    return lines;
}

QList<Vorel::CheckLine> PriceSetting::withReferencedInitialPrices(const Vorel::WhDocument &document, Dao *dao)
{
    QList<Vorel::CheckLine> lines = document.lines();
    // Any other kind of document, a missing reference or no dao leaves the saved lines as they
    // are.
    if (!WhDocumentKind::of(document.type()).setPrice() || document.referalId().isEmpty() || !dao)
        return lines;
    // Not found or not loaded: the prices stay as they were saved.
    const DaoResult<QJsonObject> json = dao->getDocumentById(document.referalId(), kWhDocuments);
    if (json.value.isEmpty())
        return lines;
    takeInitialPrices(lines, Vorel::WhDocument(json.value).lines());
    return lines;
}

void PriceSetting::takeInitialPrices(QList<Vorel::CheckLine> &lines, const QList<Vorel::CheckLine> &sourceLines)
{
    // Lines are paired by position, so when the counts differ no initial price is set at all.
    if (sourceLines.size() != lines.size())
        return;
    for (int i = 0; i < int(lines.size()); ++i) {
        const Vorel::CheckLine &source = sourceLines.at(i);
        // The source price is taken unrounded; a line holding other goods, or one whose source
        // price is 0, keeps its DiscountSum.
        if (source.goods().id() == lines.at(i).goods().id() && source.price() != 0)
            lines[i].setDiscountSum(source.price());
    }
}
