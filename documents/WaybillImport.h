#pragma once

#include "CheckLine.h"
#include "WhDocument.h"

#include <QJsonObject>
#include <QString>

class ModelCheckLines;
struct WaybillLine;

/**
 * The import of an electronic waybill into the lines of a ModelCheckLines: WaybillReader reads and checks the file,
 * the goods and the shipper are asked for through the model's questions (sgnGetGoodsByBarcode,
 * sgnGetOrCreateContractorByName), and the lines become the waybill's. Reports through the model's getError() and
 * logs as the model. Keeps the document the last successful import filled.
 */
class WaybillImport
{
public:
    /** model is not owned and outlives the import. */
    explicit WaybillImport(ModelCheckLines &model);

    /**
     * Fills the model's lines and the imported document from the waybill at fileNameUrl (a path or a "file:" URL);
     * see ModelCheckLines::importEtn. False when the file is refused: the model's getError() says why, and the lines
     * and the imported document stay as they were.
     */
    bool importFile(Vorel::WhDocument item, const QString &fileNameUrl);
    /** The document the last successful import filled; until then a document read from {}. */
    const Vorel::WhDocument &importedDocument() const { return m_importedDocument; }

private:
    /** A document line of an accepted waybill line, its goods item matched by GTIN. */
    Vorel::CheckLine importedLine(const WaybillLine &source) const;

    ModelCheckLines &m_model;
    Vorel::WhDocument m_importedDocument {QJsonObject()};
};
