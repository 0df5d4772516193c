#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

/**
 * The numbers a JSON goods list writes under the "Barcode" key of its entries, as written: a double holds no
 * more than sixteen digits and rounds a fraction away (4810000000017.9999999 reads as 4810000000018), so a
 * number is judged by its text. The file is gone through once, when the first is asked for, and each entry's
 * text is found by the entry's place in the top-level array, so that neither a value written twice nor a
 * "Barcode" of a nested object is taken for another entry's.
 */
class WrittenBarcodes
{
public:
    explicit WrittenBarcodes(const QByteArray &bytes);

    /** The number the entry at position (from 0) writes as its barcode; empty when it writes none. */
    QString at(int position);

private:
    void scan();

    const QByteArray m_bytes;
    bool m_scanned = false;
    QHash<int, QString> m_textByPosition;
};
