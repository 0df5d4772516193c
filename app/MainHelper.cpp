#include "MainHelper.h"

#include "AppInfo.h"
#include "DataObject.h"
#include "KeyboardRelay.h"
#include "QmlBase.h"
#include "SettingsManager.h"
#include "StorageTypes.h"
#include "TypedDates.h"
#include "WaitInputGuard.h"
#include "vorelutils.h"

#include <QDateTime>
#include <QDebug>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWindow>

namespace {
constexpr qint64 kSplashMinimumMs = 400;
constexpr int kSplashEventSliceMs = 200;
// "FontSize" outside these points would make the forms unreadable or unusable (0 hides every text,
// a huge size overflows every layout); such a value is taken for a typing error.
constexpr double kMinFontSize = 4.0;
constexpr double kMaxFontSize = 72.0;
// Long enough to be read after the box or form that made the keys miss is dealt with.
constexpr int kInputNoticeMs = 15000;
// What the error form can show at its size; a longer text (a server's message of megabytes) would be laid out
// for a long while and drawn over the form's edges, and fill the logs.
constexpr qsizetype kShownErrorChars = 600;
} // namespace

MainHelper::MainHelper(QObject *parent)
    : QObject(parent)
{
    m_inputNoticeTimer.setSingleShot(true);
    m_inputNoticeTimer.setInterval(kInputNoticeMs);
    connect(&m_inputNoticeTimer, &QTimer::timeout, this, [this] {
        m_inputNotice.clear();
        emit sgnInputNoticeChanged();
    });
}

QWindow *MainHelper::keyboardWindow() const
{
    return QGuiApplication::focusWindow();
}

void MainHelper::showInputNotice(int keys, int clicks, bool sameRun)
{
    qInfo() << "input dropped: keys" << keys << "clicks" << clicks;
    // A burst dropped key by key is told as one: its count grows.
    if (!sameRun) {
        m_droppedKeys = 0;
        m_droppedClicks = 0;
    }
    m_droppedKeys += keys;
    m_droppedClicks += clicks;
    // Short, for beside a box's title and the foot of a 1024-pixel window; the log has the rest. Keys that met a
    // box still open were no answer to it: the operator answers it with a second press, and the notice lasts as
    // long as the box does.
    QObject *question = m_droppedClicks == 0 ? WaitInputGuard::openQuestion() : nullptr;
    setNoticeBox(question);
    if (question)
        m_inputNotice = QStringLiteral("Клавиши не приняты: %1. Нажмите ответ ещё раз").arg(m_droppedKeys);
    else if (m_droppedClicks == 0)
        m_inputNotice = QStringLiteral("Нажатия клавиш не выполнены: %1 (сменилось окно)").arg(m_droppedKeys);
    else if (m_droppedKeys == 0)
        m_inputNotice = QStringLiteral("Щелчок не выполнен (программа ждала сервер)");
    else
        m_inputNotice = QStringLiteral("Щелчок и нажатия клавиш после него не выполнены: %1 (программа ждала сервер)")
                            .arg(m_droppedKeys);
    emit sgnInputNoticeChanged();
    if (question)
        m_inputNoticeTimer.stop();
    else
        m_inputNoticeTimer.start();
}

void MainHelper::setNoticeBox(QObject *box)
{
    if (m_noticeBox == box)
        return;
    if (m_noticeBox)
        disconnect(m_noticeBox, &QObject::destroyed, this, &MainHelper::clearBoxNotice);
    m_noticeBox = box;
    if (box)
        connect(box, &QObject::destroyed, this, &MainHelper::clearBoxNotice);
}

void MainHelper::clearBoxNotice()
{
    // The box it told of is answered: what it asked is done, and the notice would speak of nothing on screen.
    setNoticeBox(nullptr);
    m_inputNotice.clear();
    m_droppedKeys = 0;
    m_droppedClicks = 0;
    emit sgnInputNoticeChanged();
}

void MainHelper::noteBoxShown(QObject *box, int kind)
{
    const auto boxKind = kind == int(WaitInputGuard::BoxKind::Menu) ? WaitInputGuard::BoxKind::Menu
        : kind == int(WaitInputGuard::BoxKind::Chooser)             ? WaitInputGuard::BoxKind::Chooser
                                                                    : WaitInputGuard::BoxKind::Question;
    WaitInputGuard::noteBoxShown(box, boxKind);
}

void MainHelper::noteBoxClosed(QObject *box)
{
    WaitInputGuard::noteBoxClosed(box);
    if (box && box == m_noticeBox)
        clearBoxNotice();
}

QStringList MainHelper::warnFilterList()
{
    static const QStringList list {
        QStringLiteral("Detected anchors on an item that is managed by a layout"),
        QStringLiteral("Property 'open' of object"),
        QStringLiteral("Could not attach Keys property"),
        QStringLiteral("Cannot read property 'width' of null"),
        QStringLiteral("Cannot read property 'left' of null"),
        QStringLiteral("Cannot read property 'right' of null"),
        QStringLiteral("QQuickItem"),
        QStringLiteral("StackView"),
        QStringLiteral("QGridLayoutEngine::addItem"),
        QStringLiteral("Transitions may not execute properly"),
        QStringLiteral("AutoFit()"),
        QStringLiteral("Retrying to obtain clipboard"),
        QStringLiteral("already taken"),
    };
    return list;
}

void MainHelper::bind(QGuiApplication *application, QmlBase *qmlBase)
{
    m_application = application;
    m_qmlBase = qmlBase;
    // Keys the relay has nowhere to send are told as the guard's are.
    KeyboardRelay::install(application, [helper = QPointer<MainHelper>(this)](int keys) {
        if (helper)
            helper->showInputNotice(keys, 0, false);
    });
    if (application)
        connect(application, &QGuiApplication::focusWindowChanged, this, &MainHelper::sgnKeyboardWindowChanged,
            Qt::UniqueConnection);
    // The helper that shows the program's forms tells of keys that went nowhere.
    WaitInputGuard::setDropNotice([helper = QPointer<MainHelper>(this)](int keys, int clicks, bool sameRun) {
        if (helper)
            helper->showInputNotice(keys, clicks, sameRun);
    });
}

bool MainHelper::showSplash()
{
    m_qmlBase->registerContext(QStringLiteral("main_helper"), this);
    if (!m_qmlBase->load(QString::fromLatin1(kSplashForm)))
        return false;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    while (QDateTime::currentMSecsSinceEpoch() - started < kSplashMinimumMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSplashEventSliceMs);
    return true;
}

void MainHelper::setSettings(SettingsManager *settings)
{
    m_settings = settings;
    initFonts();
}

void MainHelper::initFonts()
{
    m_normalFactor = 1.0f;
    m_dialogFactor = 1.3f;
    m_toolbarFactor = 1.1f;
    m_listFactor = 1.5f;
    m_excelAvail = true;

    const QJsonValue fontSize
        = m_settings ? m_settings->getSection(QString()).value(QStringLiteral("FontSize")) : QJsonValue();
    // The system's font as it was before the program set its own.
    static const QFont systemFont = QGuiApplication::font();
    m_baseSize = float(systemFont.pointSizeF());
    if (fontSize.isDouble()) {
        const double configured = fontSize.toDouble();
        if (qIsFinite(configured) && configured >= kMinFontSize && configured <= kMaxFontSize)
            m_baseSize = float(configured);
        else
            qWarning() << "FontSize" << configured << "outside" << kMinFontSize << ".." << kMaxFontSize
                       << "- the system size is used";
    }

    // Whatever names no size of its own (tooltips, column titles, plain choice boxes, Qt's dialogs)
    // grows with the forms.
    QFont font = systemFont;
    font.setPointSizeF(m_baseSize);
    QGuiApplication::setFont(font);

    m_fontNormal = m_baseSize * m_normalFactor;
    m_fontDialog = m_baseSize * m_dialogFactor;
    m_fontToolbar = m_baseSize * m_toolbarFactor;
    m_fontList = m_baseSize * m_listFactor;
    qDebug() << "Font system size: " << m_baseSize;
    qDebug() << "FontNormal size: " << m_fontNormal;
}

void MainHelper::closeSplash()
{
    emit sgnDoCloseSplash();
    QCoreApplication::processEvents();
}

bool MainHelper::runForm(const char *url)
{
    QObject *form = m_qmlBase->load(QString::fromLatin1(url));
    if (!form)
        return false;
    m_formWindow = qobject_cast<QWindow *>(form);
    QGuiApplication::exec();
    return true;
}

bool MainHelper::showLogin()
{
    return runForm(kLoginForm);
}

bool MainHelper::showApplication()
{
    return runForm(kApplicationForm);
}

void MainHelper::showError(QString text)
{
    // The storage's refusals are for the logs; the operator reads them in words.
    text = readableText(operatorText(text), kShownErrorChars);
    emit sgnDoCloseSplash();
    qCritical() << "show error " << text;
    m_qmlBase->registerContext(QStringLiteral("soErrorText"), QVariant(text));
    // Owned by the window the operator works in, the form opens in front of it: a window of its own
    // may open behind a form that fills the screen. Set as the form is made, before it shows; a hidden
    // owner would keep it from showing.
    // Before any window has the focus (just as the main window opens), that of the running form.
    QWindow *owner = QGuiApplication::modalWindow() ? QGuiApplication::modalWindow() : QGuiApplication::focusWindow();
    if (!owner)
        owner = m_formWindow;
    QVariantMap initialProperties;
    if (owner && owner->isVisible())
        initialProperties.insert(QStringLiteral("transientParent"), QVariant::fromValue(owner));
    // No events run here before the form is up: keys typed ahead of the error (a second Enter on the form
    // whose save failed) would reach that form from inside this call; once the form is up they go nowhere.
    QObject *form = m_qmlBase->load(QString::fromLatin1(kErrorForm), initialProperties);
    if (!form)
        return;
    // Made for one showing: kept, every error of the session would live until the program ends.
    auto *window = qobject_cast<QWindow *>(form);
    if (window) {
        connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
            if (!visible)
                window->deleteLater();
        });
    }
    // Inside a running loop (a form's or a server call's) the error form stays open on its own and
    // the call returns at once; only before any loop runs does it wait for the form to close.
    // A form already closed again would leave the loop waiting for nothing.
    if (QThread::currentThread()->loopLevel() == 0 && window && window->isVisible())
        QGuiApplication::exec();
}

QString MainHelper::getAppName()
{
    return AppInfo::kAppName;
}

QString MainHelper::getAppVersion()
{
    return AppInfo::kAppVersion;
}

QString MainHelper::getBuildDate()
{
    return AppInfo::kBuildDate;
}

QString MainHelper::getCompanyDomain()
{
    return AppInfo::kCompanyDomain;
}

QString MainHelper::getCompanyName()
{
    return AppInfo::kCompanyName;
}

double MainHelper::roundTo(double value, int decimals)
{
    return Vorel::roundTo(value, decimals);
}

double MainHelper::parsedNumber(QString text, int decimals, bool emptyIsZero)
{
    return Vorel::parsedNumber(text, decimals, emptyIsZero);
}

QString MainHelper::roundedText(double value, int decimals)
{
    return Vorel::roundedText(value, decimals);
}

QString MainHelper::fieldText(double value, int decimals, bool zeroIsEmpty)
{
    return Vorel::fieldText(value, decimals, zeroIsEmpty);
}

QVariant MainHelper::parsedDate(QString text, QString storedText)
{
    return Vorel::editedDateValue(text, storedText);
}

QVariant MainHelper::parsedDateTime(QString text)
{
    return Vorel::formDateValue(text, true);
}
