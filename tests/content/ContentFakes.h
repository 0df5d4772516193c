#pragma once

// Small stand-ins for the program's objects that the QML forms reach by name, and a loader that
// records every QML warning.

#include "DataObject.h"
#include "TestWaits.h"
#include "TypedDates.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <functional>

class FakeMainHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float fontNormal READ fontNormal CONSTANT)
    Q_PROPERTY(float fontDialog READ fontDialog CONSTANT)
    Q_PROPERTY(float fontToolbar READ fontToolbar CONSTANT)
    Q_PROPERTY(float fontList READ fontList CONSTANT)
    Q_PROPERTY(bool excelAvail READ excelAvail CONSTANT)
    Q_PROPERTY(QString inputNotice MEMBER inputNotice NOTIFY inputNoticeChanged)
    Q_PROPERTY(QWindow *keyboardWindow READ keyboardWindow NOTIFY keyboardWindowChanged)

public:
    FakeMainHelper()
    {
        if (qGuiApp)
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FakeMainHelper::keyboardWindowChanged);
    }

    // The program's sizes at the platform's default font of 9 points unless a test sets another
    // configured size before its form loads (the sizes are constant for the forms).
    float fontNormal() const { return baseSize; }
    float fontDialog() const { return baseSize * 1.3f; }
    float fontToolbar() const { return baseSize * 1.1f; }
    float fontList() const { return baseSize * 1.5f; }
    bool excelAvail() const { return true; }
    QWindow *keyboardWindow() const { return QGuiApplication::focusWindow(); }

    Q_INVOKABLE void showError(QString text)
    {
        errors << text;
        if (alsoShow)
            alsoShow(text);
    }
    Q_INVOKABLE void noteBoxShown(QObject *box = nullptr, int kind = 0)
    {
        ++boxesShown;
        if (onBoxShown)
            onBoxShown(box, kind);
    }
    Q_INVOKABLE void noteBoxClosed(QObject *box = nullptr)
    {
        if (onBoxClosed)
            onBoxClosed(box);
    }
    Q_INVOKABLE QString getAppName() { return QStringLiteral("VorelRetail"); }
    Q_INVOKABLE QString getAppVersion() { return QStringLiteral("2.0.109"); }
    Q_INVOKABLE QString getBuildDate() { return QStringLiteral("2026-10-14"); }
    Q_INVOKABLE QString getCompanyDomain() { return QStringLiteral("vorelretail.example"); }
    Q_INVOKABLE QString getCompanyName() { return QStringLiteral("halvikorg"); }
    // The forms round through the program's own function, here as in the program.
    Q_INVOKABLE double roundTo(double value, int decimals) { return Vorel::roundTo(value, decimals); }
    Q_INVOKABLE double parsedNumber(QString text, int decimals, bool emptyIsZero)
    {
        return Vorel::parsedNumber(text, decimals, emptyIsZero);
    }
    Q_INVOKABLE QString roundedText(double value, int decimals) { return Vorel::roundedText(value, decimals); }
    Q_INVOKABLE QString fieldText(double value, int decimals, bool zeroIsEmpty)
    {
        return Vorel::fieldText(value, decimals, zeroIsEmpty);
    }
    Q_INVOKABLE QVariant parsedDate(QString text, QString storedText = QString())
    {
        return Vorel::editedDateValue(text, storedText);
    }
    Q_INVOKABLE QVariant parsedDateTime(QString text) { return Vorel::formDateValue(text, true); }

    QStringList errors;
    QString inputNotice;
    /** When set, shows each error as the program does too (a test with the program's own MainHelper). */
    std::function<void(const QString &)> alsoShow;
    int boxesShown = 0;
    /** When set, hears each box shown as the program's input guard does (a test with the program's guard). */
    std::function<void(QObject *box, int kind)> onBoxShown;
    std::function<void(QObject *box)> onBoxClosed;
    float baseSize = 9.0f;

signals:
    void sgnDoCloseSplash();
    void inputNoticeChanged();
    void keyboardWindowChanged();
};

class FakeCoreApplication : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QString getUserName() { return userName; }
    Q_INVOKABLE QString getDomainName() { return domain; }
    Q_INVOKABLE QString getUserRoles() { return roles; }
    Q_INVOKABLE QString getServerName() { return serverName; }
    Q_INVOKABLE QString getServerKind()
    {
        return retail ? QStringLiteral("RetailServer") : QStringLiteral("CashServer");
    }
    Q_INVOKABLE bool isRetailServer() { return retail; }
    Q_INVOKABLE bool isAdmin() { return admin; }
    Q_INVOKABLE QString getFirmName()
    {
        lastError = firmNameReadError;
        return firmNameReadError.isEmpty() ? firmName : QString();
    }
    Q_INVOKABLE bool setFirmName(QString value)
    {
        ++firmNameSaves;
        lastError = firmNameSaveError;
        if (!firmNameSaveError.isEmpty())
            return false;
        firmName = value;
        return true;
    }
    Q_INVOKABLE QString getError() { return lastError; }
    Q_INVOKABLE void saveToClipboard(QString value) { clipboard << value; }
    /** Allows the exit at once, unless an import is said to run: then the test emits sgnExitAllowed. */
    Q_INVOKABLE void requestExit()
    {
        ++exitRequests;
        if (!importing)
            emit sgnExitAllowed();
    }

    bool admin = false;
    bool importing = false;
    int exitRequests = 0;
    bool retail = false;
    QString userName = QStringLiteral("Иванов");
    QString domain = QStringLiteral("shop1");
    QString roles = QStringLiteral("Адм");
    QString serverName = QStringLiteral("CS-локальный (CashServer)");
    QString firmName = QStringLiteral("ООО Ромашка");
    int firmNameSaves = 0;
    /** Non-empty: reading or saving the firm name fails with this text. */
    QString firmNameReadError;
    QString firmNameSaveError;
    QString lastError;
    QStringList clipboard;

signals:
    void sgnExitAllowed();
};

class FakeScaner : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool isActive() { return active; }
    Q_INVOKABLE void listenTo(QObject *object) { listeners.append(object); }
    Q_INVOKABLE void stopListen(QObject *object) { listeners.removeAll(object); }
    bool active = false;
    QList<QObject *> listeners;

signals:
    void scanerEvent(QString scanerData);
};

/** A table model with the column queries of the catalog models. */
class FakeTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    QList<QVariantList> rows;
    QStringList headers;
    /** Column widths to give; empty for the default 50, 60, 70 ... */
    QList<int> widths;

    void reset(const QStringList &newHeaders, const QList<QVariantList> &newRows)
    {
        beginResetModel();
        headers = newHeaders;
        rows = newRows;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(headers.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= rows.size() || role != Qt::DisplayRole)
            return {};
        return rows.at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return headers.value(section);
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "display"}}; }

    Q_INVOKABLE int getColWidth(int col) { return widths.isEmpty() ? 50 + 10 * col : widths.value(col); }
    Q_INVOKABLE QString getColorOfColumn(int col, int row) { return col == 1 && row == 0 ? "red" : "black"; }
    Q_INVOKABLE bool getBoldOfColumn(int col, int row) { return col == 0 && row == 1; }
    Q_INVOKABLE int getAlignOfColumn(int col) { return col == 2 ? int(Qt::AlignRight) : int(Qt::AlignLeft); }
    Q_INVOKABLE int getRowsCount() { return int(rows.size()); }
};

/** Search by objectName: first the visual item tree of a window or item (so a button of the window
 *  itself wins over a same-named button of a child dialog), then any QObject child. */
inline QQuickItem *findItemInTree(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItemInTree(child, name))
            return found;
    }
    return nullptr;
}

inline QObject *findByName(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    QQuickItem *start = qobject_cast<QQuickItem *>(root);
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        start = window->contentItem();
    if (QQuickItem *found = findItemInTree(start, name))
        return found;
    return root->findChild<QObject *>(name);
}

/** Once per form test, before the first window: the program's names, under which the forms keep
 *  their settings, and software rendering (the offscreen platform has no GL, and pictures must come
 *  out the same everywhere). */
inline void prepareFormTests()
{
    QCoreApplication::setOrganizationName(QStringLiteral("halvikorg"));
    QCoreApplication::setApplicationName(QStringLiteral("VorelRetail"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

/** Folder for the screenshots a test leaves behind (beside the test binary). */
inline QString screenshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

/** Waits until the window has been exposed and painted once, then grabs it. */
inline QImage grabShown(QQuickWindow *window)
{
    if (!window)
        return {};
    if (!QTest::qWaitForWindowExposed(window, TestWaits::limitMs()))
        return {};
    return window->grabWindow();
}

/** What keeps a form from reading whole, for the tests at larger fonts: a visible text cut short
 *  (truncated), a button whose caption is wider than the room it has, or (with edges) a text or
 *  button that reaches past the window's edge. A filter or choice box may cut its text, as it then
 *  shows it whole in its tooltip. Empty when everything fits. */
inline QStringList layoutProblems(QQuickItem *root, bool edges = true, bool cutAllowed = false)
{
    QStringList problems;
    if (!root || !root->isVisible() || root->opacity() <= 0)
        return problems;
    QQuickWindow *window = root->window();
    const QString name
        = root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className()) : root->objectName();
    cutAllowed = cutAllowed || root->metaObject()->indexOfProperty("prpTextCut") >= 0;
    const bool isText = root->metaObject()->indexOfProperty("truncated") >= 0;
    const bool isButton = root->inherits("QQuickAbstractButton");
    if (isText && !cutAllowed && root->property("truncated").toBool())
        problems << QStringLiteral("text cut: %1").arg(root->property("text").toString());
    if (isButton && root->property("implicitContentWidth").toReal() > root->property("availableWidth").toReal() + 0.5)
        problems << QStringLiteral("caption cut: %1").arg(root->property("text").toString());
    if (edges && (isText || isButton) && window && root->width() > 0) {
        const QRectF place = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
        if (place.right() > window->width() + 1 || place.bottom() > window->height() + 1)
            problems << QStringLiteral("past the edge: %1 %2").arg(name, root->property("text").toString());
    }
    for (QQuickItem *child : root->childItems())
        problems << layoutProblems(child, edges, cutAllowed);
    return problems;
}
