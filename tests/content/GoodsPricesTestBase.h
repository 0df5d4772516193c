#pragma once

#include "ScreenModelsTestBase.h"

#include "PriceInGoodCls.h"

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

/**
 * The price list of a goods item edited in the goods form, wherever the form is opened from: the item holds a
 * list, the operator changes it in the form's "Прайсы" panel, another workplace saves the item meanwhile, and the
 * server then holds each entry from whoever changed it last, as the box after the save says.
 *
 * A price list is written "retail, wholesale 1.5, gone? 5": entries of the demo server's price kinds (retail
 * "Розничная", wholesale "Оптовая", promo "Акционная") with their name stored, a special price where a number
 * follows, and "?" for an entry stored without a name (of "gone", a kind the catalog lacks, the form shows none).
 * The operator's steps are "set Оптовая 1.6" ("Устан.цену"), "reset Оптовая" ("Сброс цены"), "add Акционная"
 * ("Добавить"), "remove Оптовая" ("Убрать") and "country Литва" (a field beside the list).
 */
class GoodsPricesTestBase : public ScreenModelsTestBase
{
protected:
    /** The goods form open on the item, and what the box after its save is shown over. */
    struct OpenedForm
    {
        QQuickWindow *goods = nullptr;
        QObject *boxOwner = nullptr;
    };

    /** The goods item every row edits: "Творог 9% 350 г". */
    static QString itemBarcode() { return QStringLiteral("4810000000031"); }

    static void addPriceListRows()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("steps");
        // What another workplace saves while the form is open; "unchanged": nothing is saved.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("told");

        const QString unchanged = QStringLiteral("unchanged");
        QTest::newRow("a special price set") << "retail, wholesale 1.5" << QStringList {"set Розничная 2"} << unchanged
                                             << "retail 2, wholesale 1.5" << QStringList();
        QTest::newRow("a special price reset") << "retail 2.2, wholesale 1.5" << QStringList {"reset Оптовая"}
                                               << unchanged << "retail 2.2, wholesale" << QStringList();
        QTest::newRow("an entry added") << "retail, wholesale 1.5" << QStringList {"add Акционная", "set Акционная 1.2"}
                                        << unchanged << "retail, wholesale 1.5, promo 1.2" << QStringList();
        QTest::newRow("an entry removed")
            << "retail, wholesale 1.5" << QStringList {"remove Оптовая"} << unchanged << "retail" << QStringList();
        QTest::newRow("an entry of a kind the catalog lacks stays when another changes")
            << "retail, gone? 5" << QStringList {"set Розничная 2"} << unchanged << "retail 2, gone? 5"
            << QStringList();
        QTest::newRow("an entry of a kind the catalog lacks stays when others go and come")
            << "gone? 5, retail, wholesale 1.5" << QStringList {"remove Оптовая", "add Акционная"} << unchanged
            << "gone? 5, retail, promo" << QStringList();
        QTest::newRow("a special price saved meanwhile stays when another changes")
            << "retail, wholesale 1.5, gone? 5" << QStringList {"set Розничная 2"} << "retail, wholesale 1.75, gone? 5"
            << "retail 2, wholesale 1.75, gone? 5"
            << QStringList {"Прайс «Оптовая»: было 1.5, стало 1.75 (оставлено новое значение)"};
        QTest::newRow("every entry changed meanwhile, the operator changes a field beside the list")
            << "retail?, wholesale 1.5, gone? 5" << QStringList {"country Литва"} << "retail? 2.3, wholesale, gone? 6"
            << "retail? 2.3, wholesale, gone? 6"
            << QStringList {
                   "Прайс «Розничная»: было без спец. цены, стало 2.3 (оставлено новое значение)",
                   "Прайс «Оптовая»: было 1.5, стало без спец. цены (оставлено новое значение)",
                   "Прайс «gone»: было 5, стало 6 (оставлено новое значение)",
               };
        QTest::newRow("every entry changed meanwhile, the operator changes two of them")
            << "retail, wholesale 1.5, promo 1.2, gone? 5" << QStringList {"set Розничная 2", "reset Оптовая"}
            << "retail 2.3, wholesale 1.75, gone? 6"
            << "retail 2, wholesale, gone? 6"
            << QStringList {
                   "Прайс «Розничная»: было без спец. цены, стало 2.3 (заменено вашим: 2)",
                   "Прайс «Оптовая»: было 1.5, стало 1.75 (заменено вашим: без спец. цены)",
                   "Прайс «Акционная»: было 1.2, стало не привязан (оставлено новое значение)",
                   "Прайс «gone»: было 5, стало 6 (оставлено новое значение)",
               };
        QTest::newRow("an entry removed meanwhile and given a price by the operator is the operator's")
            << "retail, wholesale 1.5" << QStringList {"set Оптовая 1.6"} << "retail"
            << "retail, wholesale 1.6"
            << QStringList {"Прайс «Оптовая»: было 1.5, стало не привязан (заменено вашим: 1.6)"};
        QTest::newRow("entries added meanwhile stay unless the operator added the same")
            << "retail" << QStringList {"add Оптовая", "set Оптовая 1.6", "set Розничная 2"}
            << "retail, wholesale 1.75, promo 1.1"
            << "retail 2, wholesale 1.6, promo 1.1"
            << QStringList {
                   "Прайс «Оптовая»: было не привязан, стало 1.75 (заменено вашим: 1.6)",
                   "Прайс «Акционная»: было не привязан, стало 1.1 (оставлено новое значение)",
               };
        QTest::newRow("an entry changed meanwhile and removed by the operator goes")
            << "retail, wholesale 1.5" << QStringList {"remove Оптовая"} << "retail, wholesale 1.75"
            << "retail" << QStringList {"Прайс «Оптовая»: было 1.5, стало 1.75 (заменено вашим: не привязан)"};
        QTest::newRow("the operator gives the price saved meanwhile: nothing to tell")
            << "retail, wholesale 1.5" << QStringList {"set Оптовая 1.75"} << "retail, wholesale 1.75"
            << "retail, wholesale 1.75" << QStringList();
    }

    /**
     * Plays a row of addPriceListRows: the item holds its list, open opens the goods form on it, the operator's steps,
     * the save meanwhile and the form's save; then what the server holds and the box. The box of the row named
     * screenshotRow is saved as screenshot.
     */
    void playPriceListRow(const std::function<OpenedForm()> &open, const char *screenshotRow, const QString &screenshot)
    {
        QFETCH(QString, held);
        QFETCH(QStringList, steps);
        QFETCH(QString, meanwhile);
        QFETCH(QString, saved);
        QFETCH(QStringList, told);

        storePrices(priceList(held));
        if (QTest::currentTestFailed())
            return;
        const OpenedForm opened = open();
        QVERIFY(opened.goods && opened.boxOwner);
        QTRY_VERIFY(opened.goods->isVisible());
        for (const QString &step : steps) {
            operatorDoes(opened.goods, step);
            if (QTest::currentTestFailed())
                return;
        }
        if (meanwhile != QLatin1String("unchanged"))
            storePrices(priceList(meanwhile));
        if (QTest::currentTestFailed())
            return;
        save(opened.goods);
        QTRY_VERIFY(!opened.goods->isVisible());

        const QJsonObject record = stored("Goods", "Barcode", itemBarcode());
        const QString kept = asText(record.value("Prices").toArray());
        const QString meant = asText(priceList(saved));
        QVERIFY2(kept == meant, qPrintable(QStringLiteral("\n  held %1\n  want %2").arg(kept, meant)));
        // The save told at once what it kept or replaced, or nothing.
        QObject *info = findByName(opened.boxOwner, "fmInfo");
        if (told.isEmpty()) {
            QVERIFY2(!info, qPrintable(info ? info->property("text").toString() : QString()));
        } else {
            QVERIFY(info);
            const QString text = info->property("text").toString();
            const QString meantText = QStringLiteral("Товар [%1] сохранён. После открытия формы он был изменён:\n")
                                          .arg(record.value("Name").toString())
                + told.join(QLatin1Char('\n'));
            QVERIFY2(text == meantText, qPrintable(QStringLiteral("\n  told %1\n  want %2").arg(text, meantText)));
            auto *infoWindow = qobject_cast<QQuickWindow *>(info);
            QTRY_VERIFY(infoWindow && infoWindow->isVisible());
            if (qstrcmp(QTest::currentDataTag(), screenshotRow) == 0)
                QVERIFY(grabShown(infoWindow).save(screenshotDir() + QLatin1Char('/') + screenshot));
        }
        QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    }

private:
    static QString kindName(const QString &kind)
    {
        if (kind == QLatin1String("retail"))
            return QStringLiteral("Розничная");
        if (kind == QLatin1String("wholesale"))
            return QStringLiteral("Оптовая");
        if (kind == QLatin1String("promo"))
            return QStringLiteral("Акционная");
        return QString();
    }

    /** A price list as written in the rows. */
    static QJsonArray priceList(const QString &written)
    {
        QJsonArray list;
        for (const QString &item : written.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QString kind = parts.value(0);
            const bool nameless = kind.endsWith(QLatin1Char('?'));
            kind.remove(QLatin1Char('?'));
            list.append(QJsonObject {{"PriceId", kind}, {"Name", nameless ? QString() : kindName(kind)},
                {"SpecialPrice", parts.size() > 1}, {"Price", parts.value(1, QStringLiteral("0")).toDouble()}});
        }
        return list;
    }

    /** Each entry as the goods record writes it, in order. */
    static QString asText(const QJsonArray &list)
    {
        QJsonArray entries;
        for (const QJsonValue &entry : list)
            entries.append(Vorel::PriceInGoodCls(entry.toObject()).toJson(false));
        return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    }

    /** Saves the item with that price list as it stands, as another workplace would. */
    void storePrices(const QJsonArray &prices)
    {
        QJsonObject record = stored("Goods", "Barcode", itemBarcode());
        QVERIFY(!record.isEmpty());
        record.remove(QStringLiteral("Modified"));
        record.insert(QStringLiteral("Prices"), prices);
        QCOMPARE(m_dao->save(QStringLiteral("Goods"), QStringLiteral("Goods"), record).failed, 0);
    }

    /** The row of the list whose text is text; -1 when none. */
    static int rowOf(QObject *model, const QString &text)
    {
        auto *list = qobject_cast<QAbstractItemModel *>(model);
        if (!list)
            return -1;
        const int role = list->roleNames().key("fldText", -1);
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->index(row, 0).data(role).toString() == text)
                return row;
        }
        return -1;
    }

    void pressButton(QObject *form, const QString &button)
    {
        QObject *target = findByName(form, button);
        QVERIFY2(
            target && target->property("visible").toBool() && target->property("enabled").toBool(), qPrintable(button));
        QMetaObject::invokeMethod(target, "clicked");
    }

    /** One of the operator's steps, through the form's own panel and boxes. */
    void operatorDoes(QQuickWindow *form, const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString &what = words.at(0);
        if (what == QLatin1String("country")) {
            fill(form, {{"edtCountryField", words.value(1)}});
            return;
        }
        if (what == QLatin1String("add")) {
            QObject *box = findByName(form, "fmAddPrice");
            QVERIFY(box);
            pressButton(form, "btnAddPrice");
            QTRY_VERIFY(box->property("opened").toBool());
            const int row = rowOf(model("modelPricesLst"), words.value(1));
            QVERIFY2(row >= 0, qPrintable(step));
            box->setProperty("currentIndex", row);
            QMetaObject::invokeMethod(box, "choose");
            QVERIFY2(rowOf(model("modelPricesInGoodLst"), words.value(1)) >= 0, qPrintable(step));
            return;
        }
        const int row = rowOf(model("modelPricesInGoodLst"), words.value(1));
        QVERIFY2(row >= 0, qPrintable(step));
        QVERIFY(findByName(form, "lstPrices")->setProperty("currentIndex", row));
        if (what == QLatin1String("set")) {
            QObject *query = findByName(form, "fmPrice");
            QVERIFY(query);
            pressButton(form, "btnSetPrice");
            QTRY_VERIFY(query->property("visible").toBool());
            QVERIFY(findByName(query, "edtValue")->setProperty("text", words.value(2)));
            QMetaObject::invokeMethod(query, "accept");
            QTRY_VERIFY(!query->property("visible").toBool());
        } else if (what == QLatin1String("reset")) {
            pressButton(form, "btnResetPrice");
        } else if (what == QLatin1String("remove")) {
            pressButton(form, "btnRemovePrice");
            QCOMPARE(rowOf(model("modelPricesInGoodLst"), words.value(1)), -1);
        } else {
            QFAIL(qPrintable(step));
        }
    }
};
