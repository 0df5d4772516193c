#pragma once

#include "Goods.h"

#include <QByteArray>
#include <QList>

/** A find answer of a goods catalog as the server sends it, made up from a seed. */
struct GoodsCatalogData
{
    /** The answer's JSON text: {"Status":"OK","Message":"","Data":[goods sorted by Name]}. */
    QByteArray json;
    /** The same text in a gzip wrapper, as it crosses the network. */
    QByteArray gzip;
    int count = 0;
};

/** How the goods' records are written; the server's own answers are Plain. */
enum class GoodsShape
{
    Plain, ///< keys in Qt's order, 2 or 3 price entries
    NameFirst, ///< "Name" first in each goods item and in each of its 16 price entries, the other keys in Qt's order
    ShuffledKeys, ///< the keys of every goods item and price entry in an order of its own
    LongTexts, ///< as Plain, with Cyrillic names of some 160 characters and memos of some 900
};

/**
 * count goods with Russian names, countries and makers, EAN-13 barcodes, 2 or 3 price entries each (16 in
 * NameFirst), a few expiry dates, notes and weighed goods. The same seed and shape give the same bytes on
 * every machine.
 */
GoodsCatalogData makeGoodsCatalog(int count, quint32 seed, GoodsShape shape = GoodsShape::Plain);

/** Any answer the benchmarks feed to the program: the JSON text, its gzip form and the number of rows. */
using BenchAnswer = GoodsCatalogData;

/** A day of count cash documents as the journal asks for them: checks, refunds, cash in and out, cancellations. */
BenchAnswer makeJournalDay(int count, quint32 seed);
/** The sales report's rows (goods × day with the day's sum), rows of them over goodsCount goods. */
BenchAnswer makeSalesRows(int rows, int goodsCount, quint32 seed);
/**
 * The rests report's two answers: the cost of every goods item, then its quantity in each of places; the
 * goods are those numbered from firstGoods on.
 */
BenchAnswer makeRestCostRows(int goodsCount, quint32 seed, int firstGoods = 0);
BenchAnswer makeRestPlaceRows(int goodsCount, int places, quint32 seed, int firstGoods = 0);
/** The movement report's sums per goods item and kind of operation: an income, a sale and a write-off of each. */
BenchAnswer makeMovementRows(int goodsCount, quint32 seed, int firstGoods = 0);

/** count users with Russian names, password digests and roles, sorted by name as the server sends them. */
BenchAnswer makeUsers(int count, quint32 seed);
/**
 * The same answer with one text that the fast reader leaves to Qt: a string value of its last row begins with
 * a lone surrogate escape, which Qt reads (as a replacement character) and stricter readers refuse.
 */
BenchAnswer withTextOnlyQtReads(const BenchAnswer &answer);

/** data in a gzip wrapper (zlib, default level). */
QByteArray gzipBytes(const QByteArray &data);

/** The goods of a find answer as the program reads them: the fast reader, or where it declines (said on stderr) the
 * ordinary one. */
QList<Vorel::Goods> readGoodsAnswer(const QByteArray &answer);
/** The goods of a find answer through zlib, QJsonDocument and one QJsonObject per record. */
QList<Vorel::Goods> readGoodsAnswerByJsonObjects(const QByteArray &answer);
