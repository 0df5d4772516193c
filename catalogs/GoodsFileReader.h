#pragma once

#include "Goods.h"

#include <QList>
#include <QString>

#include <utility>

class Dao;

/** What one reading of a goods file gave: the goods ready to save, how many entries were seen, what was wrong. */
struct GoodsReading
{
    QList<Vorel::Goods> ready;
    int readCount = 0;
    /** One message per rejected line or element, then a summary; empty when everything was accepted. */
    QString messages;
    /** The JSON entries (number, Id) whose Id is of no known goods item: saved, they take that Id on the server. */
    QList<std::pair<int, QString>> unknownIds;
};

/**
 * Reads goods lists exchanged with other programs: ';'-separated text files and JSON arrays. An
 * entry whose barcode (or, in JSON, whose Id) is already among the known goods updates that goods
 * item: it starts from a copy of it and changes only what the file gives. An empty barcode matches
 * nothing. A reading never deletes goods nor brings deleted ones back.
 */
class GoodsFileReader
{
public:
    /** Files above this size are refused rather than read into memory. */
    static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;
    /** The key under which a JSON entry carries the rule that matched it to the known goods. */
    static const QString kUpdateRuleKey;

    /** A "file:" URL or a path; the text reader for names holding ".csv" after their first character, else JSON. */
    static GoodsReading read(const QString &fileNameUrl, const QList<Vorel::Goods> &known);
    static GoodsReading readCsv(const QString &path, const QList<Vorel::Goods> &known);
    static GoodsReading readJson(const QString &path, const QList<Vorel::Goods> &known);
    /**
     * Refuses, each with its message, the entries that would be saved over a goods item deleted on
     * the server (known goods are loaded without deleted ones): the save would bring it back. One
     * question for all of them. When the server cannot be asked, nothing is ready, the reason is in the
     * messages and the server's error is given back; otherwise the empty text.
     */
    static QString refuseDeleted(GoodsReading *reading, Dao *dao);
    /** The local path of a "file:" URL; any other text as it stands. */
    static QString localPath(const QString &fileNameUrl);
};
