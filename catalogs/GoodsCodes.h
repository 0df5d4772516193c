#pragma once

#include "Goods.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * The rows of a list of goods by the code of their barcode (Goods::codeOfBarcode), so that a scanned or typed
 * code finds its goods item in any form the goods files take as the same code: +4607001110042, the GTIN-14
 * 04607001110071 of the EAN-13 a file gave, the UPC-12 012345678905 a spreadsheet wrote as 12345678905, letters
 * in another case. Which of several rows of one code a code is, Goods::holderOf decides. Made once per set of
 * rows.
 */
class GoodsCodes
{
public:
    bool isBuilt() const { return m_built; }
    void clear()
    {
        m_rowByCode = QHash<QString, int>();
        m_holders = QHash<QString, QList<Holder>>();
        m_rowByDigits = QHash<QString, int>();
        m_built = false;
    }
    void build(const QList<Vorel::Goods> &rows)
    {
        clear();
        m_rowByCode.reserve(rows.size());
        for (qsizetype row = 0; row < rows.size(); ++row) {
            const QString &barcode = rows.at(row).barcode();
            if (barcode.isEmpty())
                continue;
            const QString code = Vorel::Goods::codeOfBarcode(barcode);
            const auto first = m_rowByCode.constFind(code);
            if (first == m_rowByCode.constEnd()) {
                m_rowByCode.insert(code, int(row));
            } else {
                // Few codes have two holders: only those keep their barcodes for Goods::holderOf.
                QList<Holder> &holders = m_holders[code];
                if (holders.isEmpty())
                    holders.append({first.value(), rows.at(first.value()).barcode()});
                holders.append({int(row), barcode});
            }
            // A code whose digits start with no zero is its digits without zeros: only the others need a key of
            // their own.
            if (code.startsWith(QLatin1Char('0'))) {
                const QString digits = Vorel::Goods::digitsWithoutZeros(barcode);
                if (!digits.isEmpty() && !m_rowByDigits.contains(digits))
                    m_rowByDigits.insert(digits, int(row));
            }
        }
        m_built = true;
    }
    /**
     * The row barcode is among the rows that hold its code (Goods::holderOf): -1 when none, and for the empty text;
     * Goods::kUndecided when it cannot be told.
     */
    int rowOf(const QString &barcode) const
    {
        if (barcode.isEmpty())
            return -1;
        const QString code = Vorel::Goods::codeOfBarcode(barcode);
        const auto holders = m_holders.constFind(code);
        if (holders == m_holders.constEnd())
            return m_rowByCode.value(code, -1);
        QStringList barcodes;
        for (const Holder &holder : holders.value())
            barcodes.append(holder.barcode);
        const int place = Vorel::Goods::holderOf(barcode, barcodes);
        return place >= 0 ? holders.value().at(place).row : place;
    }
    /** Every row that holds the code of barcode, in order. */
    QList<int> holdersOf(const QString &barcode) const
    {
        const QString code = barcode.isEmpty() ? QString() : Vorel::Goods::codeOfBarcode(barcode);
        QList<int> rows;
        if (const auto holders = m_holders.constFind(code); holders != m_holders.constEnd()) {
            for (const Holder &holder : holders.value())
                rows.append(holder.row);
        } else if (const int row = m_rowByCode.value(code, -1); row >= 0) {
            rows.append(row);
        }
        return rows;
    }
    /**
     * A row whose code is not barcode's but whose digits differ from it only by leading zeros (a shop's "123" for
     * "0123": Goods::CodeMeeting::ZerosApart), where no row holds barcode's code; -1 otherwise.
     */
    int zerosApartOf(const QString &barcode) const
    {
        const QString digits = Vorel::Goods::digitsWithoutZeros(barcode);
        if (digits.isEmpty() || m_rowByCode.contains(Vorel::Goods::codeOfBarcode(barcode)))
            return -1;
        if (const int row = m_rowByCode.value(digits, -1); row >= 0)
            return row;
        return m_rowByDigits.value(digits, -1);
    }

    /**
     * Why the goods item of a code written so cannot be told among those goods, each holding its code: the end of
     * a refusal that names the line, without a line break.
     */
    static QString undecidedText(const QString &written, const QList<Vorel::Goods> &holders)
    {
        QStringList named;
        for (const Vorel::Goods &goods : holders)
            named.append(QStringLiteral("[%1] со штрихкодом [%2]").arg(goods.name(), goods.barcode()));
        return QStringLiteral("штрихкод [%1] с ведущими нулями или без них есть у нескольких товаров: %2; какой из "
                              "них — не определить")
            .arg(written, named.join(QStringLiteral(", ")));
    }

private:
    struct Holder
    {
        int row = -1;
        QString barcode;
    };

    /** The first row of each code. */
    QHash<QString, int> m_rowByCode;
    /** The codes of more than one row: every row of each, in order. */
    QHash<QString, QList<Holder>> m_holders;
    /** The first row of each code whose digits start with a zero, by its digits without them. */
    QHash<QString, int> m_rowByDigits;
    bool m_built = false;
};
