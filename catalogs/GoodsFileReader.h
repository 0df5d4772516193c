#pragma once

#include "Goods.h"
#include "GoodsFileText.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Dao;

/** One entry of a goods file that passed its own checks: what it gives, to be laid over the goods it matches. */
struct GoodsEntry
{
    /** The line of a text file, or the position of a JSON element; from 1. */
    int line = 0;
    /** The barcode as given, trimmed; empty when none. */
    QString barcode;
    /** The name as given, dequoted in a text file. */
    QString name;
    /** Text files: the trimmed fields of the line. */
    QStringList fields;
    /** JSON: the keys the entry gives, without the server's own, numbers as numbers. */
    QJsonObject given;
    /** JSON: the Id the entry carries; empty when none. */
    QString id;
    /**
     * JSON, an entry with neither Id nor barcode: the Id its goods item is known by, matched among the
     * known goods as a carried Id is. Made from the file's bytes and the entry's place in it, so a file
     * read again (cut short, dropped twice) updates the goods items it added instead of adding them once
     * more.
     */
    QString stableId;
};

/** A JSON entry whose Id is of no known goods item: saved, it takes that Id on the server. */
struct UnknownId
{
    int line = 0;
    QString id;
    /** The entry carries the Id itself; otherwise it is the entry's stableId. */
    bool carried = true;
};

/** What one reading of a goods file gave: the goods ready to save, how many entries were seen, what was wrong. */
struct GoodsReading
{
    QList<Vorel::Goods> ready;
    int readCount = 0;
    /** One message per rejected line or element, then a summary; empty when everything was accepted. */
    QString messages;
    QList<UnknownId> unknownIds;
    /** The entries that passed their own checks, in file order: laid again over the goods as they are when saved. */
    QList<GoodsEntry> entries;
    /**
     * Per entry, accepted or not, the Id of the known goods item it meets, or the Id it adds one under; empty for
     * one that adds a goods item under an Id of its own.
     */
    QStringList targets;
    /**
     * A line for each accepted entry whose code differs from a known goods item's only by leading zeros: met as one
     * GTIN in another length or with the zeros a spreadsheet drops (04607001110059 and the stored 4607001110059,
     * 12345678905 and 0012345678905), or kept apart as another code ("0123", new, and the stored "123"). The
     * operator is told of them.
     */
    QString codeNotes;
    /**
     * Per goods item ready, the known goods item it updates as the file was read (its JSON, unchanged); empty for
     * one that adds a goods item. Taken as the item is laid over, so that it is not written out a second time.
     */
    QList<QJsonObject> asRead;
    /** The entries are of a text file. */
    bool text = false;
    /** A file refused for lines no line settles: those lines in both readings, one of which the operator may take. */
    QList<GoodsFileText::DoubtLine> doubt;
};

/**
 * Reads goods lists exchanged with other programs: ';'-separated text files and JSON arrays. An
 * entry whose barcode (or, in JSON, whose Id) is already among the known goods updates that goods
 * item: it starts from a copy of it and changes only what the file gives. An empty barcode matches
 * nothing. One barcode is one goods item: a barcode given twice in a file, or given to an item while
 * another known item holds it, refuses the entry. A reading never deletes goods nor brings deleted
 * ones back.
 */
class GoodsFileReader
{
public:
    /** Files above this size are refused rather than read into memory. */
    static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;
    /** The key under which a JSON entry carries the rule that matched it to the known goods. */
    static const QString kUpdateRuleKey;

    /** A "file:" URL or a path; the text reader for names holding ".csv" after their first character, else JSON. */
    static GoodsReading read(const QString &fileNameUrl, const QList<Vorel::Goods> &known,
        GoodsFileText::Reading reading = GoodsFileText::Reading::Judged);
    static GoodsReading readCsv(const QString &path, const QList<Vorel::Goods> &known,
        GoodsFileText::Reading reading = GoodsFileText::Reading::Judged);
    /** A JSON file's text is judged as a text file's, line by line. */
    static GoodsReading readJson(const QString &path, const QList<Vorel::Goods> &known,
        GoodsFileText::Reading reading = GoodsFileText::Reading::Judged);
    /**
     * Lays the entries of an earlier reading over the known goods as they are now: the goods ready to
     * save, and a message for each entry the goods known now refuse. No summary.
     */
    static GoodsReading resolve(const GoodsReading &earlier, const QList<Vorel::Goods> &known);
    /**
     * Refuses, each with its message, the entries that would be saved over a goods item deleted on
     * the server (known goods are loaded without deleted ones): the save would bring it back. One
     * question for all of them. An entry that carries no Id of its own is refused alike when its
     * stable Id is of a deleted item: that item is the one it added. When the server cannot be asked,
     * nothing is ready, the reason is in the messages and the server's error is given back; otherwise
     * the empty text.
     */
    static QString refuseDeleted(GoodsReading *reading, Dao *dao);
    /** As refuseDeleted, by the goods found of the reading's unknown Ids, deleted ones among them, asking nobody. */
    static void refuseDeleted(GoodsReading *reading, const QList<Vorel::Goods> &found);
    /** The local path of a "file:" URL; any other text as it stands. */
    static QString localPath(const QString &fileNameUrl);
};
