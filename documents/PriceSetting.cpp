#include "PriceSetting.h"

#include "Dao.h"
#include "DataObject.h"
#include "Goods.h"
#include "GoodsLineEditor.h"
#include "ModelCheckLines.h"
#include "WhDocumentKind.h"
#include "voreldebug.h"

#include <QColor>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

namespace {
const int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const QString kWhDocuments = QStringLiteral("WhDocuments");
const QString kRecalcPricesFailed = QStringLiteral(
    "Ошибка автоматического рассчета цен. Проверьте процент надбавки (%) для расчета в следующих строках:\n\n");
const QString kNoInitialPrice
    = QStringLiteral("Ошибка автоматического рассчета цен: нет исходной цены в следующих строках:\n\n");
} // namespace

PriceSetting::PriceSetting(ModelCheckLines &model, Dao *dao)
    : m_model(model)
    , m_dao(dao)
{
}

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

void PriceSetting::setupForSetPrice(bool value)
{
    // The flag changes inside the reset: a view told that the reset begins still sees the old columns.
    m_model.beginResetModel();
    m_on = value;
    m_model.setColumns(lineColumns(value));
    emit m_model.headerDataChanged(Qt::Horizontal, 0, m_model.columnCount() - 1);
    m_model.endResetModel();
}

bool PriceSetting::recalcPrices()
{
    m_model.setLastError(QString());
    QList<Vorel::CheckLine> lines = m_model.m_lines;
    QStringList failed;
    QStringList noInitialPrice;
    QStringList badMarkup;
    for (int row = 0; row < int(lines.size()); ++row) {
        Vorel::CheckLine &line = lines[row];
        const Vorel::Goods goods = emit m_model.sgnRefreshItemFromDb(Vorel::Goods(line.goods().toJson(false)));
        // The line form's rule, so that every price set here is one the form would accept.
        const double price
            = GoodsLineEditor::retailPrice(line.discountSum(), goods.maximumMarkup(), goods.supplierMarkup());
        if (price > 0 && goods.maximumMarkup() > 0) {
            line.setPrice(price);
            // The line's own recalculation would take the initial price off its total.
            m_model.recalcLine(line);
            continue;
        }
        failed << QString::number(row + 1);
        // Without an initial price no markup helps: the operator is sent after the price, not the markups.
        if (!(line.discountSum() > 0))
            noInitialPrice << QString::number(row + 1);
        else
            badMarkup << QString::number(row + 1);
    }
    QStringList parts;
    if (!noInitialPrice.isEmpty())
        parts << kNoInitialPrice + noInitialPrice.join(QStringLiteral(", "));
    if (!badMarkup.isEmpty())
        parts << kRecalcPricesFailed + badMarkup.join(QStringLiteral(", "));
    m_model.setLastError(parts.join(QStringLiteral("\n\n")));
    // The lines stay those of the same document; only their prices changed.
    m_model.showLines(lines, m_model.m_shownDocument);
    if (!m_model.lastError().isEmpty())
        logWarning(m_model.logTag(), &m_model, QStringLiteral("recalcPrices error:lines %1").arg(failed.join(',')));
    return m_model.lastError().isEmpty();
}

void PriceSetting::cloneGoodsFromWhDocument(const Vorel::WhDocument &src)
{
    QList<Vorel::CheckLine> lines;
    const QList<Vorel::CheckLine> &sourceLines = src.lines();
    for (int i = 0; i < int(sourceLines.size()); ++i) {
        const Vorel::CheckLine &source = sourceLines.at(i);
        const double price = roundTo(source.price(), 2);
        Vorel::CheckLine line(Vorel::Goods(source.goods().toJson(false)), 0);
        line.setPrice(price);
        lines.append(line);
        logDebug(m_model.logTag(), &m_model,
            QStringLiteral("cloneGoodsFromWhDocument - appended line %1 goods [%2] price [%3]")
                .arg(QString::number(i), line.goods().name(),
                    QString::number(price, 'g', QLocale::FloatingPointShortest)));
    }
    // The source is the document the copy will reference: its prices are the initial prices that
    // opening the saved copy would take, so the prices can be worked out before it is ever saved.
    takeInitialPrices(lines, sourceLines);
    m_model.showLines(lines, ModelCheckLines::ShownDocument::WhDocument);
}

QList<Vorel::CheckLine> PriceSetting::withReferencedInitialPrices(const Vorel::WhDocument &document) const
{
    QList<Vorel::CheckLine> lines = document.lines();
    if (!WhDocumentKind::of(document.type()).setPrice() || document.referalId().isEmpty() || !m_dao)
        return lines;
    // Not found or not loaded: the prices stay as they were saved.
    const DaoResult<QJsonObject> json = m_dao->getDocumentById(document.referalId(), kWhDocuments);
    if (json.value.isEmpty())
        return lines;
    takeInitialPrices(lines, Vorel::WhDocument(json.value).lines());
    return lines;
}

void PriceSetting::takeInitialPrices(QList<Vorel::CheckLine> &lines, const QList<Vorel::CheckLine> &sourceLines)
{
    if (sourceLines.size() != lines.size())
        return;
    for (int i = 0; i < int(lines.size()); ++i) {
        const Vorel::CheckLine &source = sourceLines.at(i);
        if (source.goods().id() == lines.at(i).goods().id() && source.price() != 0)
            lines[i].setDiscountSum(source.price());
    }
}
