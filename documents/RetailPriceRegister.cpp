/*
 * Builds the retail-price register workbook for a set-price document and the income document it
 * was made from. write clears the last result and reads both documents through readDocument. It
 * then checks that the documents have the same number of positions, lets collectRows turn each
 * pair of positions into a row of Cells, and lets save write those rows to an xlsx file. The first
 * step that fails stops the chain and leaves its message through fail, and m_rows carries the
 * cells from collectRows to save.
 */
#include "RetailPriceRegister.h"

#include "Dao.h"
#include "XlsxSheet.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
const QString kLogTag = QStringLiteral("RetailPReg");
const QString kFileName = QStringLiteral("Реестр розничных цен.xlsx");
} // namespace

RetailPriceRegister::RetailPriceRegister(Dao *dao)
    : m_dao(dao)
{
}

bool RetailPriceRegister::write(const QString &setPriceId, const QString &incomeId)
{
    // Clearing first keeps the rows, path and message of an earlier call out of this one, since
    // write may be called again on the same object.
    m_rows.clear();
    m_filePath.clear();
    m_errorText.clear();
    Vorel::WhDocument setPrice;
    Vorel::WhDocument income;
    if (!readDocument(setPriceId, QStringLiteral("Невозможно загрузить документ установки цены\n"), &setPrice)
        || !readDocument(incomeId, QStringLiteral("Невозможно загрузить документ поступления\n"), &income))
        return false;
    // Rows pair the two documents by position, so unequal counts are refused before any goods item
    // is read.
    if (setPrice.lines().size() != income.lines().size()) {
        return fail(QStringLiteral("Количество товарных позиций в документе установка цен %1 отличается от документа "
                                   "поступления %2.\nСоздайте новый документ установки цен или добавьте/удалите "
                                   "товарные позиции.")
                        .arg(setPrice.number(), income.number()));
    }
    return collectRows(setPrice, income) && save();
}

bool RetailPriceRegister::readDocument(const QString &id, const QString &failureText, Vorel::WhDocument *document)
{
    // On failure the operator sees this step's own text followed by the dao's error.
    const DaoResult<QJsonObject> json = m_dao->getDocumentById(id, QStringLiteral("WhDocuments"));
    if (!json.ok())
        return fail(failureText + json.error);
    *document = Vorel::WhDocument(json.value);
    return true;
}

bool RetailPriceRegister::collectRows(const Vorel::WhDocument &setPrice, const Vorel::WhDocument &income)
{
    QList<Cell> titles;
    for (const char *title : {"Наименование", "Штрихкод", "Количество", "Цена поступления", "Сумма поступления",
             "Торговая надбавка,%", "Торг.надб. поставщика,%", "Цена розничная", "Сумма розничная"})
        titles.append({QString::fromUtf8(title)});
    m_rows.append(titles);
    double quantityTotal = 0;
    double incomeTotal = 0;
    double retailTotal = 0;
    // The equal counts checked in write keep income.lines().at(i) in range.
    for (int i = 0; i < setPrice.lines().size(); ++i) {
        const Vorel::CheckLine &priced = setPrice.lines().at(i);
        const Vorel::CheckLine &received = income.lines().at(i);
        // One goods item however its code is written in either document.
        if (!Vorel::Goods::sameCode(priced.goods().barcode(), received.goods().barcode())) {
            return fail(
                QStringLiteral("Несовпадение товаров в позиции %3 документов установки цены %1 и поступления %2")
                    .arg(setPrice.number(), income.number(), QString::number(i + 1)));
        }
        // The goods item is read afresh for its current markups; the name and barcode on the row
        // also come from it, not from the lines.
        const DaoResult<QJsonObject> json = m_dao->getDocumentById(priced.goods().id(), QStringLiteral("Goods"));
        if (!json.ok()) {
            return fail(QStringLiteral("Невозможно загрузить информацию о товаре %1 %2\n%3")
                            .arg(priced.goods().barcode(), priced.goods().name(), json.error));
        }
        const Vorel::Goods goods(json.value);
        // The retail sum is the received quantity at the new retail price: 0.25 at 12.40 gives
        // 3.10.
        const double retailSum = roundTo(received.quantity() * priced.price(), 2);
        // Weighed goods count in grams: the quantity total keeps the 3 decimals of the quantities.
        quantityTotal = roundTo(quantityTotal + received.quantity(), 3);
        // Each running total is rounded at every step, so rounding error does not build up over
        // many positions.
        incomeTotal = roundTo(incomeTotal + received.totalSum(), 2);
        retailTotal = roundTo(retailTotal + retailSum, 2);
        m_rows.append({{goods.name()}, {goods.barcode()}, number(received.quantity(), 3), number(received.price(), 2),
            number(received.totalSum(), 3), number(goods.maximumMarkup(), 1), number(goods.supplierMarkup(), 1),
            number(priced.price(), 2), number(retailSum, 2)});
    }
    // Without positions the totals still stand apart from the titles, in row 3.
    if (setPrice.lines().isEmpty())
        m_rows.append(QList<Cell>());
    // Only the quantity, income sum and retail sum columns hold totals; the empty cells between
    // them are skipped when the sheet is written.
    m_rows.append({{QStringLiteral("И Т О Г О:")}, {}, number(quantityTotal, 3), {}, number(incomeTotal, 3), {}, {}, {},
        number(retailTotal, 2)});
    return true;
}

RetailPriceRegister::Cell RetailPriceRegister::number(double value, int decimals)
{
    // The value is rounded before both the text and the number are made, so the stored number
    // matches the shown text.
    const double rounded = roundTo(value, decimals);
    return {fixedToText(rounded, decimals), rounded, decimals};
}

bool RetailPriceRegister::save()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The path is set before any check, so even the first failure message names the file that was
    // meant to be written.
    m_filePath = QDir::toNativeSeparators(QDir(documents).absoluteFilePath(kFileName));
    const QString failure = QStringLiteral("Ошибка экспорт а файла ") + m_filePath;
    if (documents.isEmpty() || !QDir().mkpath(documents)) {
        logWarning(kLogTag, this, QStringLiteral("save error: no documents folder %1").arg(documents));
        return fail(failure);
    }

    // The workbook goes to a scratch file first and replaces the register in one step, so that a
    // write that fails half-way never leaves a broken file under the register's name.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        logWarning(kLogTag, this, QStringLiteral("save error: no scratch folder %1").arg(scratch.errorString()));
        return fail(failure);
    }
    const QString draftPath = scratch.filePath(kFileName);
    XlsxSheet sheet(draftPath);
    // This array is indexed by decimals; only 1 to 3 are used, since a cell with 0 decimals is
    // written as text.
    static const XlsxSheet::CellFormat kFixed[] = {XlsxSheet::CellFormat::General, XlsxSheet::CellFormat::Fixed1,
        XlsxSheet::CellFormat::Fixed2, XlsxSheet::CellFormat::Fixed3};
    for (int row = 0; row < m_rows.size(); ++row) {
        for (int col = 0; col < m_rows.at(row).size(); ++col) {
            const Cell &cell = m_rows.at(row).at(col);
            if (cell.decimals > 0)
                sheet.writeNumber(row, col, cell.number, cell.text, kFixed[cell.decimals]);
            else if (!cell.text.isEmpty())
                sheet.writeText(row, col, cell.text);
        }
    }
    if (!sheet.save()) {
        logWarning(kLogTag, this, QStringLiteral("save error: workbook %1 %2").arg(draftPath, sheet.failureReason()));
        return fail(failure);
    }
    QFile draft(draftPath);
    QSaveFile target(m_filePath);
    // QSaveFile writes to a temporary file beside the target and puts it in the register's place
    // only on commit, so any failure keeps the old register; the scratch folder is removed when it
    // goes out of scope.
    if (!draft.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) || target.write(draft.readAll()) < 0
        || !target.commit()) {
        logWarning(kLogTag, this,
            QStringLiteral("save error: %1 %2 %3").arg(m_filePath, draft.errorString(), target.errorString()));
        return fail(failure);
    }
    return true;
}

bool RetailPriceRegister::fail(const QString &message)
{
    // Returning false lets every step end with return fail(...).
    m_errorText = message;
    return false;
}
