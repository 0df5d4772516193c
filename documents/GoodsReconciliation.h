#pragma once

#include "Goods.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ModelCheckLines;
class ModelGoods;

/**
 * Brings the goods of a warehouse document filled from an electronic waybill into the goods
 * catalog before the document is saved, line by line: a goods item the catalog lacks is added, a
 * known one gives the line its catalog Id and takes the waybill's vendor code and marking type,
 * and a name that differs from the catalog's is put to the operator as a question, where the walk
 * waits for chooseName. Every goods save is checked: the first failure stops the walk, and the
 * document must not be saved then.
 *
 * The report is HTML with "<br>" line ends; barcodes and names in it are escaped.
 */
class GoodsReconciliation : public QObject
{
    Q_OBJECT

public:
    /** What start and chooseName answer (as an int for QML). */
    enum Outcome
    {
        /** Nothing was run since the object was made or cleared. */
        Idle = 0,
        /** Every line was gone through: the document may be saved. */
        Done = 1,
        /** A name question waits for chooseName. */
        Question = 2,
        /** Stopped; getError() says where and why. */
        Failed = 3,
    };
    Q_ENUM(Outcome)

    /** Neither model is owned; both must outlive this object. */
    GoodsReconciliation(ModelCheckLines *lines, ModelGoods *goods);
    ~GoodsReconciliation() override;

    /** A fresh run from the first line: the goods catalog reset and reloaded, the report emptied. */
    Q_INVOKABLE int start();
    /** As start, against the goods catalog as it is loaded now: nothing is reset or reloaded. */
    int startOnLoadedCatalog();
    /**
     * Answers the name question (true: the catalog takes the waybill's name; false: the line takes the
     * catalog's) and goes on with the next line. Without a question nothing happens and the last
     * outcome comes back.
     */
    Q_INVOKABLE int chooseName(bool waybillName);
    /** True while a name question waits for its answer. */
    Q_INVOKABLE bool pending() const;
    /** The question's title (HTML); "" without a question. */
    Q_INVOKABLE QString questionTitle() const;
    /** The question's two entries in plain text, the waybill's name first; empty without a question. */
    Q_INVOKABLE QStringList questionEntries() const;
    Q_INVOKABLE QString report() const;
    /** Plain text; "" unless the last run failed. */
    Q_INVOKABLE QString getError() const;
    /** Forgets the report, the question and the error. */
    Q_INVOKABLE void clear();

private:
    /** Goes through the lines from row on until the last one, a question or a failure. */
    int walkFrom(int row);
    /** Saves through the goods catalog; on failure the run fails at line row. */
    bool saveGoods(const Vorel::Goods &goods, int row, const Vorel::Goods &lineGoods, const char *operation);
    /** Stops the run with the message as the error; answers Failed. */
    int fail(const char *operation, const QString &message);
    void dropQuestion();

    ModelCheckLines *m_lines = nullptr;
    ModelGoods *m_goods = nullptr;
    QString m_report;
    QString m_lastError;
    Outcome m_outcome = Idle;
    /** The line of the name question; -1 without one. */
    int m_questionRow = -1;
    /** The line's goods item and the catalog's item (as last saved) the question is about. */
    Vorel::Goods m_questionWaybill;
    Vorel::Goods m_questionCatalog;
    /** The code as the waybill writes it, where it meets the catalog's only through leading zeros; else empty. */
    QString m_questionWritten;
};
