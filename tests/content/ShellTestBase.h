#pragma once

#include "ContentFakes.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

/**
 * What the tests of the main window share: stand-ins for the program's objects, a fresh settings
 * store per test, and the engine's warnings collected. The test's own init/cleanup slots call
 * initShell/cleanupShell.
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
        delete m_engine;
        m_engine = nullptr;
        m_window = nullptr;
        delete m_helper;
        delete m_core;
        delete m_scaner;
    }

    /** Loads a form with the stand-ins registered; null when it did not load or show. */
    QQuickWindow *load(const QString &url = QStringLiteral("qrc:/content/Application.qml"))
    {
        m_engine = new QQmlApplicationEngine;
        connect(m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings << w; });
        m_engine->rootContext()->setContextProperty(QStringLiteral("main_helper"), m_helper);
        m_engine->rootContext()->setContextProperty(QStringLiteral("coreApplication"), m_core);
        m_engine->rootContext()->setContextProperty(QStringLiteral("plgScaner"), m_scaner);
        beforeLoad(m_engine->rootContext());
        m_engine->load(QUrl(url));
        if (m_engine->rootObjects().isEmpty())
            return nullptr;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        if (m_window && !QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs()))
            return nullptr;
        return m_window;
    }

    /** Room for a test to expose more objects before the form loads. */
    virtual void beforeLoad(QQmlContext *) {}

    QObject *find(const QString &name) const { return findByName(m_window, name); }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(find(name)); }
    QObject *mainWindow() const { return find(QStringLiteral("mainWindow")); }
    void press(int key) { QTest::keyClick(m_window, Qt::Key(key)); }

    FakeMainHelper *m_helper = nullptr;
    FakeCoreApplication *m_core = nullptr;
    FakeScaner *m_scaner = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    QList<QQmlError> m_warnings;
};
