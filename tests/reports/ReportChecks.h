#pragma once

#include "ReportTableModel.h"
#include "ServerSession.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

// What the report tests check alike on every report model.

/** The year-end sales, stock ledger and income prices worked out by hand in data/yearend/README.md. */
inline QString yearEndFixtures()
{
    return QStringLiteral(VR_TEST_DATA_DIR "/yearend");
}

/** The "$match" stage that opens the last pipeline the server received. */
inline QJsonObject lastPipelineMatch(const DemoServer &server)
{
    return server.lastRequest().value("Pipeline").toArray().at(0).toObject().value("$match").toObject();
}

/** The lower and upper bound of "Position" in that match; upper names the operator ("$lt", "$lte"). */
inline QStringList requestedBounds(const DemoServer &server, const QString &upper)
{
    const QJsonObject position = lastPipelineMatch(server).value("Position").toObject();
    return {position.value("$gte").toString(), position.value(upper).toString()};
}

/** Every column as "title width alignment", the header asked with the vertical orientation as the copy menu does. */
inline QStringList columnLooks(ReportTableModel &model)
{
    QStringList looks;
    for (int column = 0; column < model.columnCount(); ++column) {
        looks << QStringLiteral("%1 %2 %3")
                     .arg(model.headerData(column, Qt::Vertical).toString(), QString::number(model.getColWidth(column)),
                         QString::number(model.getAlignOfColumn(column).toInt()));
    }
    return looks;
}

inline QList<QColor> rowColors(ReportTableModel &model, int row)
{
    QList<QColor> colors;
    for (int column = 0; column < model.columnCount(); ++column)
        colors << model.getColorOfColumn(column, row).value<QColor>();
    return colors;
}

inline QList<bool> rowBold(ReportTableModel &model, int row)
{
    QList<bool> bold;
    for (int column = 0; column < model.columnCount(); ++column)
        bold << model.getBoldOfColumn(column, row);
    return bold;
}

/**
 * Loads the model again from a server that refuses every request and checks that the step named
 * stepName failed once: one model reset, the server's message logged and kept, shown once (after
 * shownBefore, the report's own words), and rowsAfter rows left in the table.
 */
inline void checkLoadFromRefusingServer(ReportTableModel &model, ServerSession &session, const QString &stepName,
    int rowsAfter = 0, const QString &shownBefore = QString())
{
    DemoServer refusing;
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QSignalSpy error(&model, &ReportTableModel::sgnShowError);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QString message = QStringLiteral("Текст ошибки отсутствует");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QRegularExpression::escape(stepName + " - error:" + message) + "$"));
    model.loadData();

    QCOMPARE(reset.count(), 1);
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), shownBefore + message);
    QCOMPARE(model.getError(), message);
    QCOMPARE(model.rowCount(), rowsAfter);
}
