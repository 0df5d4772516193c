#pragma once

#include "DataObject.h"
#include "ElementValues.h"
#include "FieldSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

/**
 * What the rows of one answer share: texts and date-times that repeat from record to record, made once,
 * and the shapes of their objects. The texts are keyed by copies: the parser's buffers are reused batch
 * after batch. The shapes hold the parsed keys themselves (a copy per shape costs more than the rest of
 * a row whose keys come in an order of its own) and are forgotten before the next parse.
 */
struct SharedRowParts
{
    /** The keys of one kind of object in their order, as rows of one answer repeat them. */
    struct Shape
    {
        std::vector<std::string_view> keys;
        bool repeatsKey = false;
        /**
         * Where each key stands (its last place when it repeats), hashed: a table of places, -1 where empty, at
         * least twice as long as the keys. Finds a key the readings do not, as in rows whose keys come in an
         * order of their own, where every row makes a shape of its own.
         */
        std::vector<int> places;
        /** The keys the record's constructor read, in its order, with where each stood: its next reading. */
        std::vector<std::pair<const char *, qsizetype>> readings;
        /** Which shape holds the slot: a new one takes the place of the oldest while rows are read. */
        quint64 generation = 0;
    };

    QHash<QByteArray, QString> texts;
    QHash<QByteArray, QDateTime> dates;
    std::array<Shape, 4> shapes;
    size_t nextShape = 0;
    quint64 generations = 0;

    QString text(std::string_view view)
    {
        return madeOnce(texts, view, [](const QString &text) { return text; });
    }

    QDateTime dateTime(std::string_view view)
    {
        return madeOnce(dates, view, &Vorel::AbstractJsonObject::dateTimeFromText);
    }

    /** make of the text of view, made the first time that text comes; empty for an empty text. */
    template <typename Value, typename Make>
    static Value madeOnce(QHash<QByteArray, Value> &made, std::string_view view, const Make &make)
    {
        if (view.empty())
            return Value();
        const auto found = made.constFind(QByteArray::fromRawData(view.data(), qsizetype(view.size())));
        if (found != made.cend())
            return found.value();
        Value value = make(ElementValues::qtText(view));
        if (size_t(made.size()) < kSharedTextsLimit)
            made.insert(QByteArray(view.data(), qsizetype(view.size())), value);
        return value;
    }

    /** Before the rows of another parse are read: the shapes' keys lie in the last one's buffers. */
    void forgetShapes();

    /** The shape of an object with these keys: one seen before, or a new one in place of the oldest. */
    template <typename Fields> Shape &shapeOf(const Fields &fields)
    {
        for (Shape &shape : shapes) {
            if (shape.keys.size() == size_t(fields.size())
                && std::equal(fields.begin(), fields.end(), shape.keys.begin(),
                    [](const auto &field, std::string_view key) { return field.key == key; }))
                return shape;
        }
        Shape &shape = shapes[nextShape];
        nextShape = (nextShape + 1) % shapes.size();
        shape.readings.clear();
        shape.repeatsKey = false;
        shape.generation = ++generations;
        shape.keys.clear();
        for (const auto &field : fields)
            shape.keys.push_back(field.key);
        // A few keys are looked through faster than hashed.
        if (fields.size() <= kScannedKeys) {
            shape.places.clear();
            for (qsizetype at = 1; at < fields.size() && !shape.repeatsKey; ++at) {
                for (qsizetype before = 0; before < at; ++before)
                    shape.repeatsKey = shape.repeatsKey || fields[before].key == fields[at].key;
            }
            return shape;
        }
        size_t tableSize = 8;
        while (tableSize < 2 * size_t(fields.size()))
            tableSize *= 2;
        shape.places.assign(tableSize, -1);
        for (qsizetype at = 0; at < fields.size(); ++at) {
            const std::string_view key = fields[at].key;
            int &place = shape.places[slotOf(shape, key, [&](int other) { return fields[other].key == key; })];
            if (place >= 0)
                shape.repeatsKey = true;
            place = int(at);
        }
        return shape;
    }

    /** An object of this many keys or fewer has no places: its keys are looked through. */
    static constexpr qsizetype kScannedKeys = 8;
    /** Places of a shape this short take the small hash. */
    static constexpr size_t kSmallPlaces = 64;
    /** Past this many different texts (or date-times) a text is simply made again, as the ordinary reading does. */
    static constexpr size_t kSharedTextsLimit = size_t(Vorel::SharedTexts::kLimit);

    /**
     * The slot of shape's places that holds key, or the empty one where it would go; isKey tells whether the
     * key at a place is key.
     */
    template <typename IsKey> static size_t slotOf(const Shape &shape, std::string_view key, const IsKey &isKey)
    {
        const size_t mask = shape.places.size() - 1;
        const size_t hash = mask < kSmallPlaces ? smallKeyHash(key) : keyHash(key);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const int place = shape.places[slot];
            if (place < 0 || isKey(place))
                return slot;
        }
    }

    /** The hash of a key for the places of a shape of many keys, read a word at a time: keys are short. */
    static size_t keyHash(std::string_view key)
    {
        constexpr quint64 kMix = 0xff51afd7ed558ccdULL;
        const auto word = [&](size_t at, size_t bytes) {
            quint64 value = 0;
            std::memcpy(&value, key.data() + at, bytes);
            return value;
        };
        const size_t size = key.size();
        quint64 hash = quint64(size) * 0x9e3779b97f4a7c15ULL;
        quint64 last = 0;
        if (size >= 8) {
            for (size_t at = 0; at + 8 < size; at += 8) {
                hash = (hash ^ word(at, 8)) * kMix;
                hash ^= hash >> 32;
            }
            last = word(size - 8, 8);
        } else if (size >= 4) {
            last = word(0, 4) << 32 | word(size - 4, 4);
        } else if (size > 0) {
            last = quint64(uchar(key[0])) << 16 | quint64(uchar(key[size / 2])) << 8 | uchar(key[size - 1]);
        }
        hash = (hash ^ last) * kMix;
        return size_t(hash ^ hash >> 32);
    }

    /**
     * The hash of a key for the places of a shape of a few keys: its length and three of its bytes. Keys alike
     * there only cost a few more steps through a small table.
     */
    static size_t smallKeyHash(std::string_view key)
    {
        const size_t size = key.size();
        if (size == 0)
            return 0;
        const quint32 bytes = uchar(key[0]) | quint32(uchar(key[size / 2])) << 8 | quint32(uchar(key[size - 1])) << 16
            | quint32(size) << 24;
        return (bytes * 0x9e3779b1u) >> 16;
    }
};
