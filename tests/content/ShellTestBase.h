#pragma once

#include "ContentFakes.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

/**
 * What the tests of the main window share: stand-ins for the program's objects, a fresh settings
 * store per test, and the engine's warnings collected. The test's own init/cleanup slots call
 * initShell/cleanupShell.
 *
 * One QML engine serves every test of the process: it keeps the types it has compiled, which
 * makes each later load of the main window about twice as fast and its teardown three times.
 * What a test loads lives in a context of its own, with the test's objects as its properties;
 * the context and everything made in it go at the test's cleanup, so no test sees another's.
 */
class ShellTestBase : public QObject
{
protected:
    void initShell()
    {
        QSettings userStore;
        userStore.clear();
        userStore.sync();
        m_helper = new FakeMainHelper;
        m_core = new FakeCoreApplication;
        m_scaner = new FakeScaner;
        m_warnings.clear();
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void cleanupShell()
    {
        unload();
        delete m_helper;
        delete m_core;
        delete m_scaner;
    }

    /** Deletes what the test loaded and its context, with the script objects made for them. */
    void unload()
    {
        qDeleteAll(m_loaded);
        m_loaded.clear();
        m_window = nullptr;
        delete m_context;
        m_context = nullptr;
        if (m_engine) {
            m_engine->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    /** Loads a form with the stand-ins registered; null when it did not load or show. */
    QQuickWindow *load(const QString &url = QStringLiteral("qrc:/content/Application.qml"))
    {
        unload();
        if (!m_engine) {
            m_engine = new QQmlApplicationEngine(this);
            connect(m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings << w; });
        }
        m_context = new QQmlContext(m_engine->rootContext());
        m_context->setContextProperty(QStringLiteral("main_helper"), m_helper);
        m_context->setContextProperty(QStringLiteral("coreApplication"), m_core);
        m_context->setContextProperty(QStringLiteral("plgScaner"), m_scaner);
        beforeLoad(m_context);
        QObject *root = create(QUrl(url));
        if (!root)
            return nullptr;
        m_window = qobject_cast<QQuickWindow *>(root);
        if (m_window && !QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()))
            return nullptr;
        return m_window;
    }

    /** Makes a form in the test's context, deleted with it; null when it did not build. */
    QObject *create(const QUrl &url, const QVariantMap &initialProperties = {})
    {
        QQmlComponent component(m_engine, url);
        QObject *created
            = component.isReady() ? component.createWithInitialProperties(initialProperties, m_context) : nullptr;
        if (!created) {
            m_warnings << component.errors();
            return nullptr;
        }
        m_loaded << created;
        return created;
    }

    /** Room for a test to expose more objects before the form loads. */
    virtual void beforeLoad(QQmlContext *) { }

    QObject *find(const QString &name) const { return findByName(m_window, name); }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(find(name)); }
    QObject *mainWindow() const { return find(QStringLiteral("mainWindow")); }
    void press(int key) { QTest::keyClick(m_window, Qt::Key(key)); }

    FakeMainHelper *m_helper = nullptr;
    FakeCoreApplication *m_core = nullptr;
    FakeScaner *m_scaner = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQmlContext *m_context = nullptr;
    QList<QObject *> m_loaded;
    QQuickWindow *m_window = nullptr;
    QList<QQmlError> m_warnings;
};
