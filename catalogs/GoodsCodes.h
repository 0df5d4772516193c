#pragma once

#include "Goods.h"

#include <QHash>
#include <QList>
#include <QString>

/**
 * The rows of a list of goods by the code of their barcode (Goods::codeOfBarcode), so that a scanned or typed
 * code finds its goods item in any form the goods files take as the same code: +4607001110042, the GTIN-14
 * 04607001110071 of the EAN-13 a file gave, letters in another case. Made once per set of rows; each code
 * keeps its first row.
 */
class GoodsCodes
{
public:
    bool isBuilt() const { return m_built; }
    void clear()
    {
        m_rowByCode = QHash<QString, int>();
        m_built = false;
    }
    void build(const QList<Vorel::Goods> &rows)
    {
        clear();
        m_rowByCode.reserve(rows.size());
        // From the last row back, so that each code keeps its first row.
        for (qsizetype row = rows.size() - 1; row >= 0; --row) {
            const QString &barcode = rows.at(row).barcode();
            if (!barcode.isEmpty())
                m_rowByCode.insert(Vorel::Goods::codeOfBarcode(barcode), int(row));
        }
        m_built = true;
    }
    /** The first row whose barcode has the code of barcode; -1 when none, and for the empty text. */
    int rowOf(const QString &barcode) const
    {
        return barcode.isEmpty() ? -1 : m_rowByCode.value(Vorel::Goods::codeOfBarcode(barcode), -1);
    }

private:
    QHash<QString, int> m_rowByCode;
    bool m_built = false;
};
