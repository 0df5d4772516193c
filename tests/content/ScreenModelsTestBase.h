#pragma once

#include "DemoServer.h"
#include "ShellTestBase.h"

#include "Dao.h"
#include "RecordTypes.h"
#include "ScreenModels.h"
#include "Storage.h"
#include "TypedKeys.h"
#include "User.h"
#include "WaitInputGuard.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

#include <memory>

using FieldValues = QList<QPair<QString, QVariant>>;
Q_DECLARE_METATYPE(FieldValues)

/**
 * What the screen tests with the program's own models share: a fresh demo server per test, a
 * signed-in Dao, the screen models exposed under their names, and helpers to open a screen, fill
 * and save its form and read what the server stored.
 */
class ScreenModelsTestBase : public ShellTestBase
{
protected:
    /** serverArguments go to the demo server as well, "--delay 300" for a slow one. */
    void initScreens(bool retail = true, const QJsonObject &storageSettings = QJsonObject(),
        const QStringList &serverArguments = QStringList())
    {
        initShell();
        m_helper->onBoxShown
            = [](QObject *box, int kind) { WaitInputGuard::noteBoxShown(box, WaitInputGuard::BoxKind(kind)); };
        m_helper->onBoxClosed = [](QObject *box) { WaitInputGuard::noteBoxClosed(box); };
        m_core->admin = true;
        m_core->retail = retail;
        m_server = new DemoServer;
        QVERIFY2(m_server->start(QStringList {"--quiet", "--kind", retail ? "retail" : "cash"} + serverArguments),
            qPrintable(m_server->errorString()));
        m_storage = new Storage(storageSettings);
        QVERIFY(m_storage->connectToServer(m_server->address()));
        QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
        Vorel::retailServerMode = retail;
        m_dao = new Dao(m_storage);
        m_modelObjects.clear();
        m_models = new ScreenModels(m_dao, [this](const QString &name, QObject *model) {
            m_modelObjects.append({name, model});
        });
        m_models->connectSignals(m_helper);
    }

    void cleanupScreens()
    {
        cleanupShell();
        for (const auto &named : qAsConst(m_modelObjects))
            delete named.second;
        delete m_models;
        delete m_dao;
        delete m_storage;
        delete m_server;
    }

    void beforeLoad(QQmlContext *context) override
    {
        for (const auto &named : qAsConst(m_modelObjects))
            context->setContextProperty(named.first, named.second);
    }

    /** Loads the program's main window when needed and opens a screen there; its page, or null. */
    QObject *openScreen(const QString &key)
    {
        if (!m_window && !load())
            return nullptr;
        QVariant opened;
        QMetaObject::invokeMethod(mainWindow(), "openScreen", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, key));
        if (!opened.toBool())
            return nullptr;
        QObject *stack = find(QStringLiteral("stack"));
        return qvariant_cast<QQuickItem *>(stack->property("currentItem"));
    }

    QQuickWindow *editForm(QObject *page) const
    {
        return qobject_cast<QQuickWindow *>(page->property("editForm").value<QObject *>());
    }

    /** Types into fields by object name; a name starting with "chk" clicks that check box. */
    void fill(QQuickWindow *form, const FieldValues &values)
    {
        for (const auto &value : values) {
            QObject *target = findByName(form, value.first);
            QVERIFY2(target, qPrintable(value.first));
            if (value.first.startsWith(QLatin1String("chk"))) {
                QMetaObject::invokeMethod(target, "toggle");
                QMetaObject::invokeMethod(target, "clicked");
            } else {
                QVERIFY(target->setProperty("text", value.second));
            }
        }
    }

    /** Empties the field, then types the text key by key as an operator does. */
    void typeInto(QQuickWindow *form, const QString &field, const QString &keys)
    {
        QObject *target = findByName(form, field);
        QVERIFY2(target, qPrintable(field));
        target->setProperty("text", QString());
        QMetaObject::invokeMethod(target, "forceActiveFocus");
        QVERIFY(target->property("activeFocus").toBool());
        for (const QChar key : keys)
            QTest::keyClick(form, key.toLatin1());
    }

    /**
     * Types keys into the window as a keyboard scanner does: one every intervalMs from the event loop, so that
     * they keep coming while the program waits for the server (keys as TypedKeys::type reads them). Returns once every
     * key was sent and the program has taken all of them.
     */
    void typeAsScanner(QQuickWindow *window, const QString &keys, int intervalMs)
    {
        // A timer of its own for each key: a timer does not fire again while its own handler waits.
        const auto sent = std::make_shared<int>(0);
        for (int i = 0; i < keys.size(); ++i) {
            const QChar key = keys.at(i);
            QTimer::singleShot(i * intervalMs, window, [window, key, sent] {
                TypedKeys::type(window, key);
                ++*sent;
            });
        }
        QTRY_VERIFY(*sent == keys.size() && !WaitInputGuard::isHolding());
    }

    /** Types keys into window once the next wait for the server has begun, while it runs. */
    void typeDuringNextWait(QWindow *window, const QString &keys)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, window, keys] {
            if (!m_storage->busy)
                return;
            poll->stop();
            poll->deleteLater();
            TypedKeys::type(window, keys);
        });
        // Every turn of the event loop, the wait's own among them: a refusal the server answers at once waits a
        // moment only.
        poll->start(0);
    }

    void save(QQuickWindow *form)
    {
        QObject *button = findByName(form, QStringLiteral("btnSave"));
        QVERIFY(button);
        QVERIFY2(button->property("enabled").toBool(), "the form's rules refuse what was typed");
        QMetaObject::invokeMethod(button, "clicked");
    }

    /** Who the program answers as the signed-in user here: the demo server's administrator. */
    static Vorel::User administrator()
    {
        return Vorel::User(QJsonObject {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}, {"Roles", 1}});
    }

    QJsonObject stored(const QString &collection, const QString &key, const QString &value) const
    {
        for (const QJsonObject &record : m_server->storedRecords(collection)) {
            if (record.value(key).toString() == value)
                return record;
        }
        return {};
    }

    int rowsShown(QObject *page) const { return page->property("prpRowsCount").toInt(); }

    /** Opens the cash documents' journal and the view of its first document; view stays null where it does not. */
    void openFirstCashDocument(QQuickWindow *&view)
    {
        view = nullptr;
        QObject *page = openScreen(QStringLiteral("CashDocuments"));
        QVERIFY(page);
        QTRY_VERIFY(page->property("modelReady").toBool());
        QTRY_VERIFY(rowsShown(page) > 0);
        QMetaObject::invokeMethod(page, "showSelectedDocument", Q_ARG(QVariant, 0));
        QTRY_VERIFY((view = qobject_cast<QQuickWindow *>(findByName(page, QStringLiteral("fmReport")))));
    }

    QObject *model(const QString &name) const
    {
        for (const auto &named : m_modelObjects) {
            if (named.first == name)
                return named.second;
        }
        return nullptr;
    }

    DemoServer *m_server = nullptr;
    Storage *m_storage = nullptr;
    Dao *m_dao = nullptr;
    ScreenModels *m_models = nullptr;
    QList<QPair<QString, QObject *>> m_modelObjects;
};
