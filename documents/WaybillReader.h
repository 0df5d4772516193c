#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/** One goods line of an electronic waybill that passed every check, as an income document takes it. */
struct WaybillLine
{
    /** LineItemNumber as written; only for log lines. */
    QString number;
    QString gtin;
    /** The buyer's article code, else the supplier's; may be empty. */
    QString vendorCode;
    /** Without the pieces-per-box tail and without the article code and GTIN standing as words of their own. */
    QString name;
    /** "шт.", "л" or "кг"; empty for any other unit code (the goods item keeps its own). */
    QString measure;
    QString country;
    /** Above 0, rounded to 3 decimals (weighed goods keep their grams). */
    double quantity = 0;
    /** The cost of the line: above 0, rounded to 2 decimals. */
    double cost = 0;
    /** VAT as a fraction (0.2 for 20 %), rounded to 2 decimals; 0 when the waybill gives none. */
    double vatRate = 0;
    /** The goods carry a marking code. */
    bool marked = false;
};

/** What one reading of a waybill file gave. */
struct WaybillReading
{
    /** False when the file was refused; error then holds the operator's message and nothing else is filled. */
    bool ok = false;
    QString error;
    /** Why the file could not be loaded (parser message, size), for the log only. */
    QString detail;

    QDate date;
    QString number;
    QString shipperName;
    QString shipperAddress;
    /** The shipper's taxpayer number. */
    QString shipperUnp;

    /** How many elements the line list holds, skipped ones included. */
    int itemCount = 0;
    /** The accepted lines in file order. */
    QList<WaybillLine> lines;
    /** One log text per skipped line, in file order. */
    QStringList warnings;
};

/**
 * Reads an electronic waybill (root "BLRWBL" or "BLRDLN") and checks it: the header first, then
 * every line. Nothing here asks the server or touches a model; matching goods and the supplier is
 * the caller's job, and it should only start once ok is true.
 *
 * Elements are matched by their local name, so a waybill whose elements carry a namespace prefix
 * reads like one without.
 */
class WaybillReader
{
public:
    /** Files above this size are refused unread: a waybill is a few kilobytes. */
    static constexpr qint64 kMaxFileBytes = 20LL * 1024 * 1024;

    /** A "file:" URL as its local path; any other text as it stands. */
    static QString localPath(const QString &fileNameUrl);
    static WaybillReading readFile(const QString &path);
    /** The XML as raw bytes: the encoding comes from its declaration. */
    static WaybillReading readData(const QByteArray &data);
    /**
     * The goods name without a "<n> шт/кор" tail and without every occurrence of the article code and
     * the GTIN (its code however written: 4810000000017 for 04810000000017) that stands as a word of its own
     * (bounded by blanks or the ends), trimmed. When nothing
     * would be left, the trimmed name as given.
     */
    static QString cleanName(const QString &name, const QString &vendorCode, const QString &gtin);
};
