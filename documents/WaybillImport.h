#pragma once

#include "CheckLine.h"
#include "Contractor.h"
#include "Goods.h"
#include "WhDocument.h"

#include <QHash>
#include <QString>

#include <functional>

struct WaybillLine;

/**
 * The import of an electronic waybill into a warehouse document, on values: WaybillReader reads and checks the
 * file, the goods and the shipper are asked for through the functions given, and the document comes back with
 * the waybill's date, number, shipper and lines. Logs under the tag given.
 */
class WaybillImport
{
public:
    /**
     * The goods item whose barcode holds the GTIN's code however it is written, or an item that is not it (an
     * empty one when there is none).
     */
    using GoodsByBarcode = std::function<Vorel::Goods(const QString &gtin)>;
    /** Why the goods item of the GTIN cannot be told among several that hold its code; "" when it can. */
    using CodeUndecided = std::function<QString(const QString &gtin)>;
    /** The contractor of that name, created when missing. */
    using ContractorByName
        = std::function<Vorel::Contractor(const QString &name, const QString &address, const QString &unp)>;

    /** What an import gave: the document filled, or why the file was refused (nothing asked or created then). */
    struct Result
    {
        bool ok = false;
        QString error;
        Vorel::WhDocument document {QJsonObject()};
        /**
         * Per known goods item whose code the waybill writes with other leading zeros (its GTIN-14 of a stored
         * EAN-13), by the item's Id: the GTIN as the waybill writes it. The lines name the item by its barcode as
         * the catalog has it; the operator is told of the meeting.
         */
        QHash<QString, QString> codesWrittenOtherwise;
    };

    /**
     * Reads the waybill at fileNameUrl (a path or a "file:" URL) into a copy of item. A line whose goods item cannot
     * be told (codeUndecided, when given) refuses the file, naming each such line by its number and why.
     */
    static Result importFile(Vorel::WhDocument item, const QString &fileNameUrl, const GoodsByBarcode &goodsByBarcode,
        const ContractorByName &contractorByName, const QString &logTag, const CodeUndecided &codeUndecided = {});

private:
    /** A document line of an accepted waybill line, its goods item matched by GTIN. */
    static Vorel::CheckLine importedLine(const WaybillLine &source, const GoodsByBarcode &goodsByBarcode,
        const QString &logTag, QHash<QString, QString> *codesWrittenOtherwise);
};
