// Keys typed as a keyboard types them, into forms as they open. The program runs on a virtual X display with a
// window manager, against a demo server that answers late, and keys go through the X server (XTest), so that the
// keyboard moves between windows as it does on a desktop: offscreen, keys are handed to a window directly and skip
// that path. Each case runs the program in a child process of this test, which signs in, types and prints what
// each form got as one JSON object.
#include "CoreApplication.h"
#include "DemoServer.h"
#include "KeyboardRelay.h"
#include "MainHelper.h"
#include "MemoryCredentialStore.h"
#include "ProgramRun.h"
#include "QmlBase.h"
#include "WaitInputGuard.h"

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// Xlib's names that Qt uses for its own.
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None
#undef Bool
#undef Status
#undef Expose
#undef Unsorted
#undef Always
#undef Success

#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

const char kSentAtom[] = "VR_TEST_KEYS_SENT";
/** How long the program reads nothing while a form's keys are typed on a busy machine: longer than the typing. */
constexpr int kBusyMs = 400;

// --- the child: the program, and a driver that types into it -------------------------------

/** Counts the keys the program got from the X server, and sees the mark sent after the last of them. */
class KeyWitness : public QObject, public QAbstractNativeEventFilter
{
public:
    std::atomic<int> releases {0};
    std::atomic<long> lastMark {0};
    xcb_atom_t markAtom = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && watched->isWindowType()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat() && key->key() != Qt::Key_Shift)
                ++releases;
        }
        return false;
    }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (markAtom == 0 || client->type != markAtom)
            return false;
        lastMark = long(client->data.data32[0]);
        return true;
    }
};

/** Keeps the program busy as a window hides, once: where the platform has hidden it and not yet moved the keyboard. */
class StallAtHide : public QObject
{
public:
    StallAtHide(QWindow *window, std::shared_ptr<std::atomic<bool>> busy)
        : QObject(window)
        , m_busy(std::move(busy))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == parent()) {
            *m_busy = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyMs));
            deleteLater();
        }
        return false;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_busy;
};

/** Counts the showings of "О программе", the first, where the main window makes the box, included. */
class AboutShows : public QObject
{
    Q_OBJECT
public:
    int shows = 0;

public slots:
    void boxMade()
    {
        QObject *box = qvariant_cast<QObject *>(sender()->property("prpAbout"));
        if (box)
            connect(box, SIGNAL(visibleChanged()), this, SLOT(visibilityChanged()), Qt::UniqueConnection);
    }
    void visibilityChanged()
    {
        if (sender()->property("visible").toBool())
            ++shows;
    }
};

/** One key as the keyboard sends it. */
struct Stroke
{
    Stroke(KeySym key = 0)
        : symbol(key)
    {
    }
    /** A click of the left button there, on the screen. */
    static Stroke clickAt(const QPoint &place)
    {
        Stroke stroke;
        stroke.click = place;
        return stroke;
    }

    /** The key with Ctrl held. */
    static Stroke withCtrl(KeySym key)
    {
        Stroke stroke {key};
        stroke.ctrl = true;
        return stroke;
    }

    KeySym symbol = 0;
    QPoint click;
    bool ctrl = false;
};

QList<Stroke> strokesOf(const QString &text)
{
    QList<Stroke> strokes;
    for (const QChar c : text)
        strokes.append(Stroke {c == QLatin1Char(' ') ? KeySym(XK_space) : KeySym(c.unicode())});
    return strokes;
}

class Driver
{
public:
    Driver(MainHelper *helper, const QJsonObject &plan)
        : m_helper(helper)
        , m_plan(plan)
    {
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
        m_thread.detach();
    }

private:
    /** Runs work in the program's thread and returns its result. */
    template <typename F> auto onMain(F work) -> decltype(work())
    {
        decltype(work()) result {};
        QMetaObject::invokeMethod(
            qApp, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    /** Waits for what the program shows; false past the tests' limit. */
    template <typename F> bool waitFor(F condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < TestWaits::limitMs()) {
            if (onMain(condition))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static QQuickWindow *shownWindow(const QString &name)
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (quick && quick->isVisible() && quick->objectName() == name)
                return quick;
        }
        return nullptr;
    }
    static QQuickWindow *windowWith(const char *childName)
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (quick && quick->isVisible() && itemIn(quick, childName))
                return quick;
        }
        return nullptr;
    }
    static QQuickItem *itemIn(QQuickWindow *window, const char *name)
    {
        if (!window)
            return nullptr;
        for (QQuickItem *item : window->findChildren<QQuickItem *>(QString::fromLatin1(name))) {
            if (item->window() == window)
                return item;
        }
        return nullptr;
    }
    QObject *currentPage() const
    {
        QQuickWindow *main = windowWith("mainWindow");
        QQuickItem *stack = itemIn(main, "stack");
        return stack ? qvariant_cast<QObject *>(stack->property("currentItem")) : nullptr;
    }

    void press(KeySym symbol, bool down)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != symbol;
        if (shifted && down)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        if (shifted && !down)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), False, CurrentTime);
        XFlush(m_display);
    }

    void clickAt(const QPoint &place)
    {
        XTestFakeMotionEvent(m_display, -1, place.x(), place.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    /** Keys wait for the keyboard or a wait, in the program's guard or on their way back from the X server. */
    static bool isHolding() { return WaitInputGuard::isHolding() || KeyboardRelay::isHolding(); }

    /**
     * The program reads nothing for busyMs from now: the keys typed meanwhile come to it in one go, as on a busy
     * machine, the key that opens a form with those after it.
     */
    void keepBusy(int busyMs)
    {
        auto busy = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            qApp,
            [busy, busyMs] {
                *busy = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
            },
            Qt::QueuedConnection);
        while (!*busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    /** Marks the end of the keys sent so far on the X server and waits for the program to have got them. */
    bool markSeen()
    {
        // The mark comes after the keys: the server hands them out in the order it made them.
        XEvent mark {};
        mark.xclient.type = ClientMessage;
        mark.xclient.window = m_markWindow;
        mark.xclient.message_type = XInternAtom(m_display, kSentAtom, False);
        mark.xclient.format = 32;
        mark.xclient.data.l[0] = ++m_marks;
        XSendEvent(m_display, m_markWindow, False, NoEventMask, &mark);
        XSync(m_display, False);
        const long wanted = m_marks;
        return waitFor([&] { return m_witness->lastMark == wanted; });
    }

    /**
     * Types the keys one every paceMs, each let go before the next, then marks the end on the X server and waits
     * for the program to have got every key and settled: keys held for a form are delivered or dropped. meanwhile
     * runs once the program has got the keys, before it is waited for.
     */
    bool type(const QList<Stroke> &strokes, int paceMs, const std::function<bool()> &meanwhile = {})
    {
        const int before = m_witness->releases;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < strokes.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i * paceMs));
            if (strokes[i].symbol == 0) {
                clickAt(strokes[i].click);
                continue;
            }
            const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
            if (strokes[i].ctrl)
                XTestFakeKeyEvent(m_display, control, True, CurrentTime);
            press(strokes[i].symbol, true);
            press(strokes[i].symbol, false);
            if (strokes[i].ctrl) {
                XTestFakeKeyEvent(m_display, control, False, CurrentTime);
                XFlush(m_display);
            }
        }
        if (!markSeen() || (meanwhile && !meanwhile()))
            return false;
        m_keysLost = 0;
        // The mark is seen as the keys before it are queued: a few turns of the loop deliver them.
        int keys = 0;
        for (const Stroke &s : strokes)
            keys += s.symbol == 0 ? 0 : s.ctrl ? 2 : 1;
        for (int turn = 0; m_witness->releases - before < keys && turn < 100; ++turn)
            onMain([] { return QCoreApplication::sendPostedEvents(), true; });
        m_keysLost = keys - (m_witness->releases - before);
        return waitFor([] { return !isHolding(); });
    }

    /** The keyboard is back in window and the typing of the last case is over: the next case starts clean. */
    bool settleIn(const QString &windowName)
    {
        return waitFor([windowName] {
            QWindow *focus = QGuiApplication::focusWindow();
            return focus && focus->objectName() == windowName && !isHolding() && !WaitInputGuard::isReadingBox();
        });
    }
    bool settleInMain()
    {
        return waitFor([] {
            QWindow *focus = QGuiApplication::focusWindow();
            return focus && itemIn(qobject_cast<QQuickWindow *>(focus), "mainWindow") && !isHolding()
                && !WaitInputGuard::isReadingBox();
        });
    }

    static void closeForm(QQuickWindow *form)
    {
        if (!form)
            return;
        form->setProperty("prpCloseConfirmed", true);
        form->close();
    }

    void report(const QString &key, const QJsonValue &value) { m_result.insert(key, value); }
    void finish(const QString &failure = QString())
    {
        if (!failure.isEmpty())
            report(QStringLiteral("failure"), failure);
        report(QStringLiteral("trials"), m_trials);
        std::fputs(QJsonDocument(m_result).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        std::_Exit(0);
    }

    /** What one case saw: the field's text, what it was before, whether a drop was told. */
    void record(const QString &kind, int pace, const QString &expected, const QString &before, const char *formName,
        const char *fieldName)
    {
        QJsonObject trial {
            {"kind", kind}, {"pace", pace}, {"expected", expected}, {"before", before}, {"keysLost", m_keysLost}};
        onMain([&] {
            QQuickWindow *form = shownWindow(QString::fromLatin1(formName));
            QQuickItem *field = itemIn(form, fieldName);
            trial.insert("shown", form != nullptr);
            trial.insert("text", field ? field->property("text").toString() : QString());
            trial.insert("told", m_told);
            trial.insert("notice", m_helper->inputNotice());
            return true;
        });
        m_trials.append(trial);
    }

    void startCase()
    {
        onMain([this] {
            m_toldIn.clear();
            return m_told = false, true;
        });
    }

    /**
     * In the goods item's form, opened by Enter: Enter saves it while the server answers late, and keys typed during
     * the save, after a click or without one, go nowhere, for the form closes. The drop is told where the operator
     * sees it: in the form while it is still up, in the main window, where the keyboard went, once it is not.
     */
    void keysDuringSave(bool click)
    {
        if (!settleInMain())
            finish(QStringLiteral("the main window never had the keyboard again"));
        if (!type({{XK_Return}}, 0) || !settleIn(QStringLiteral("fmEdit")))
            finish(QStringLiteral("no goods form"));
        if (!waitFor([] {
                QQuickItem *save = itemIn(shownWindow(QStringLiteral("fmEdit")), "btnSave");
                return save && save->property("enabled").toBool();
            }))
            finish(QStringLiteral("the goods form cannot be saved"));
        startCase();
        QList<Stroke> strokes {{XK_Return}};
        if (click)
            strokes.append(
                Stroke::clickAt(onMain([] { return shownWindow(QStringLiteral("fmEdit"))->geometry().center(); })));
        strokes += strokesOf(QStringLiteral("abc"));
        if (!type(strokes, 30))
            finish(QStringLiteral("the save never settled"));
        const bool back = settleInMain();
        onMain([&] {
            QQuickItem *top = itemIn(windowWith("mainWindow"), "rctWindowNotice");
            m_trials.append(QJsonObject {{"kind", click ? "saveClickKeys" : "saveKeys"}, {"pace", 30},
                {"closed", shownWindow(QStringLiteral("fmEdit")) == nullptr}, {"told", m_told},
                {"toldIn", QJsonArray::fromStringList(m_toldIn)}, {"mainShows", back && top && top->isVisible()},
                {"notice", m_helper->inputNotice()}});
            return true;
        });
    }

    /**
     * In the line form: Escape and Insert in one burst, and whether a line form opened anew or the drop was told. With
     * the window manager given, Insert comes once the line form has gone from the screen, while the window manager
     * stands still and the program is busy: the keyboard is wherever the program itself put it as the form closed.
     */
    void escapeAndInsert(int pace, int manager = 0)
    {
        if (!onMain([] { return shownWindow(QStringLiteral("fmLine")) != nullptr; })) {
            if (!settleIn(QStringLiteral("fmEdit")) || !type({{XK_Insert}}, 0))
                finish(QStringLiteral("no line form to close"));
        }
        if (!settleIn(QStringLiteral("fmLine")))
            finish(QStringLiteral("the line form never had the keyboard"));
        startCase();
        const int shown = onMain([] { return qApp->property("vrLineShows").toInt(); });
        const bool stall = manager > 0;
        if (stall) {
            // The pointer over the line form: where its frame stays while the window manager stands still.
            const QPoint middle = onMain([] { return shownWindow(QStringLiteral("fmLine"))->geometry().center(); });
            XTestFakeMotionEvent(m_display, -1, middle.x(), middle.y(), CurrentTime);
            auto busy = std::make_shared<std::atomic<bool>>(false);
            onMain([busy] {
                qApp->installEventFilter(new StallAtHide(shownWindow(QStringLiteral("fmLine")), busy));
                return true;
            });
            ::kill(manager, SIGSTOP);
            strike(XK_Escape);
            while (!*busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Typed as a person does, just after.
            std::this_thread::sleep_for(std::chrono::milliseconds(pace));
        }
        const QList<Stroke> strokes = stall ? QList<Stroke> {{XK_Insert}} : QList<Stroke> {{XK_Escape}, {XK_Insert}};
        // The X server has handled the keys once the program sees the mark after them: the manager may go on.
        const bool typed = type(strokes, stall ? 0 : pace, [stall, manager] {
            if (stall)
                ::kill(manager, SIGCONT);
            return true;
        });
        if (stall)
            ::kill(manager, SIGCONT);
        if (!typed)
            finish(QStringLiteral("the burst never settled"));
        onMain([&] {
            m_trials.append(QJsonObject {{"kind", stall ? "escapeStillInsert" : "escapeInsert"}, {"pace", pace},
                {"opened",
                    qApp->property("vrLineShows").toInt() > shown && shownWindow(QStringLiteral("fmLine")) != nullptr},
                {"told", m_told}, {"keysLost", m_keysLost}});
            return true;
        });
    }

    void run()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            finish(QStringLiteral("no X display"));
        onMain([this] {
            m_witness = new KeyWitness;
            qApp->installEventFilter(m_witness);
            qApp->installNativeEventFilter(m_witness);
            QObject::connect(m_helper, &MainHelper::sgnInputNoticeChanged, m_witness, [this] {
                if (m_helper->inputNotice().isEmpty())
                    return;
                m_told = true;
                // Where the operator sees it as it is told: the windows that show it.
                for (QWindow *window : QGuiApplication::topLevelWindows()) {
                    auto *quick = qobject_cast<QQuickWindow *>(window);
                    if (!quick || !quick->isVisible())
                        continue;
                    for (const char *name : {"rctInputNotice", "rctWindowNotice"}) {
                        QQuickItem *notice = itemIn(quick, name);
                        if (notice && notice->isVisible() && !m_toldIn.contains(quick->objectName()))
                            m_toldIn.append(quick->objectName());
                    }
                }
            });
            return true;
        });
        m_witness->markAtom = xcb_atom_t(XInternAtom(m_display, kSentAtom, False));

        // Signing in: Enter in the login form, then the first key as soon as the main window is there.
        QQuickWindow *login = nullptr;
        if (!waitFor([&] {
                login = windowWith("edtLogin");
                QQuickItem *servers = itemIn(login, "cbServers");
                QObject *setup = login ? login->findChild<QObject *>(QStringLiteral("tmSetup")) : nullptr;
                return servers && servers->property("count").toInt() > 0 && setup
                    && !setup->property("running").toBool() && QGuiApplication::focusWindow() == login;
            }))
            finish(QStringLiteral("no login form: ") + onMain([&] {
                QQuickItem *servers = itemIn(login, "cbServers");
                QWindow *focus = QGuiApplication::focusWindow();
                return QStringLiteral("%1 servers, the keyboard in %2")
                    .arg(servers ? servers->property("count").toInt() : -1)
                    .arg(focus ? focus->objectName() + QLatin1Char('/') + focus->title() : QStringLiteral("none"));
            }));
        m_markWindow = onMain([&] {
            itemIn(login, "edtLogin")->setProperty("text", QStringLiteral("admin"));
            itemIn(login, "edtPassword")->setProperty("text", QStringLiteral("admin123"));
            return Window(login->winId());
        });
        type({{XK_Return}}, 0);
        if (!waitFor([] {
                QQuickWindow *main = windowWith("mainWindow");
                return main && main->isExposed();
            }))
            finish(QStringLiteral("no main window"));
        m_markWindow = onMain([] { return Window(windowWith("mainWindow")->winId()); });
        startCase();
        if (!type({{XK_F2}}, 0))
            finish(QStringLiteral("F2 never settled"));
        onMain([this] {
            QObject *page = currentPage();
            report(QStringLiteral("firstKeyOpened"), page && page->objectName() == QLatin1String("scrGoods"));
            report(QStringLiteral("firstKeyTold"), m_told);
            return true;
        });

        const QString scenario = m_plan.value("scenario").toString();
        QList<int> paces;
        for (const QJsonValue &pace : m_plan.value("paces").toArray())
            paces << pace.toInt();
        if (scenario == QLatin1String("about"))
            runAbout(paces);
        if (scenario == QLatin1String("fileDialogs"))
            runFileDialogs(paces);
        const QString name = QStringLiteral("Test item");
        if (scenario == QLatin1String("goodsNew") || scenario == QLatin1String("goodsEdit")) {
            const bool edit = scenario == QLatin1String("goodsEdit");
            if (!waitFor([this] {
                    QObject *page = currentPage();
                    return page && page->objectName() == QLatin1String("scrGoods")
                        && page->property("modelReady").toBool() && page->property("prpRowsCount").toInt() > 0;
                }))
                finish(QStringLiteral("no goods"));
            for (const int pace : paces) {
                if (!settleInMain())
                    finish(QStringLiteral("the main window never had the keyboard again"));
                // The name the edit form starts with: the selected row's.
                const QString before = !edit ? QString() : onMain([this] {
                    QObject *page = currentPage();
                    QVariant name;
                    QMetaObject::invokeMethod(page, "recordName", Q_RETURN_ARG(QVariant, name),
                        Q_ARG(QVariant, page->property("table").value<QObject *>()->property("selectedRow")));
                    return name.toString();
                });
                startCase();
                QList<Stroke> strokes {{edit ? KeySym(XK_Return) : KeySym(XK_Insert)}};
                strokes += strokesOf(name);
                if (!type(strokes, pace))
                    finish(QStringLiteral("typing never settled"));
                record(scenario, pace, before + name, before, "fmEdit", "edtName");
                onMain([] { return closeForm(shownWindow(QStringLiteral("fmEdit"))), true; });
            }
            // The window manager stands still as the form opens, past the time keys wait for the keyboard: they go
            // into the form once it has the keyboard, or are told.
            const int manager = m_plan.value("keyboardLateOf").toInt();
            if (manager > 0 && !edit) {
                if (!settleInMain())
                    finish(QStringLiteral("the main window never had the keyboard again"));
                startCase();
                ::kill(manager, SIGSTOP);
                // Once the program has the keys, the window manager goes on after their limit has passed, and the
                // keys sent again once the keyboard has come follow.
                const bool typed = type(QList<Stroke> {{XK_Insert}} + strokesOf(name), 30, [this, manager] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(WaitRules::kKeyboardArrivalLimitMs + 300));
                    ::kill(manager, SIGCONT);
                    return settleIn(QStringLiteral("fmEdit")) && markSeen();
                });
                ::kill(manager, SIGCONT);
                if (!typed)
                    finish(QStringLiteral("typing never settled"));
                record(QStringLiteral("keyboardLate"), 30, name, QString(), "fmEdit", "edtName");
                onMain([] { return closeForm(shownWindow(QStringLiteral("fmEdit"))), true; });
            }
        } else if (scenario == QLatin1String("save")) {
            if (!waitFor([this] {
                    QObject *page = currentPage();
                    return page && page->objectName() == QLatin1String("scrGoods")
                        && page->property("modelReady").toBool() && page->property("prpRowsCount").toInt() > 0;
                }))
                finish(QStringLiteral("no goods"));
            for (int round = 0; round < paces.size(); ++round) {
                keysDuringSave(false);
                keysDuringSave(true);
            }
        } else if (scenario == QLatin1String("documents") || scenario == QLatin1String("line")) {
            onMain([] {
                QVariant opened;
                QMetaObject::invokeMethod(itemIn(windowWith("mainWindow"), "mainWindow"), "openScreen",
                    Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, QStringLiteral("WhDocuments")));
                return true;
            });
            if (!waitFor([this] {
                    QObject *page = currentPage();
                    return page && page->objectName() == QLatin1String("scrWhDocuments")
                        && page->property("modelReady").toBool();
                }))
                finish(QStringLiteral("no documents"));
            const QStringList kinds {"income", "posting", "move", "writeoff"};
            const QString number = QStringLiteral("1234567");
            if (scenario == QLatin1String("documents")) {
                for (const int pace : paces) {
                    for (int kind = 0; kind < kinds.size(); ++kind) {
                        if (!settleInMain())
                            finish(QStringLiteral("the main window never had the keyboard again"));
                        startCase();
                        QList<Stroke> strokes {{XK_Insert}};
                        for (int down = 0; down < kind; ++down)
                            strokes.append(Stroke {XK_Down});
                        strokes.append(Stroke {XK_Return});
                        strokes += strokesOf(number);
                        if (!type(strokes, pace))
                            finish(QStringLiteral("typing never settled"));
                        record(kinds[kind], pace, number, QString(), "fmEdit", "edtNumber");
                        onMain([] { return closeForm(shownWindow(QStringLiteral("fmEdit"))), true; });
                    }
                }
            } else {
                // A new income document, opened slowly, then lines.
                if (!settleInMain())
                    finish(QStringLiteral("the main window never had the keyboard"));
                if (!type({{XK_Insert}, {XK_Return}}, 600) || !settleIn(QStringLiteral("fmEdit")))
                    finish(QStringLiteral("no document form"));
                const QString code = QStringLiteral("4600000123");
                // And once more with the program busy as the keys come: the line form opens at once.
                for (int trial = 0; trial <= paces.size(); ++trial) {
                    const bool busy = trial == paces.size();
                    const int pace = busy ? 30 : paces[trial];
                    if (!settleIn(QStringLiteral("fmEdit")))
                        finish(QStringLiteral("the document form never had the keyboard again"));
                    startCase();
                    QList<Stroke> strokes {{XK_Insert}};
                    strokes += strokesOf(code);
                    if (busy)
                        keepBusy(kBusyMs);
                    if (!type(strokes, pace))
                        finish(QStringLiteral("typing never settled"));
                    record(busy ? QStringLiteral("lineBusy") : QStringLiteral("line"), pace, code, QString(), "fmLine",
                        "edtBarcode");
                    if (busy) {
                        onMain([] { return closeForm(shownWindow(QStringLiteral("fmLine"))), true; });
                        continue;
                    }
                    // Escape closes the line form, Insert in the same burst opens the next: typed together, as a busy
                    // machine gets them (both on their way before the first is handled), and 30 ms apart.
                    for (const int burstPace : {0, 30})
                        escapeAndInsert(burstPace);
                    onMain([] { return closeForm(shownWindow(QStringLiteral("fmLine"))), true; });
                }
                if (const int manager = m_plan.value("keyboardLateOf").toInt(); manager > 0) {
                    escapeAndInsert(20, manager);
                    onMain([] { return closeForm(shownWindow(QStringLiteral("fmLine"))), true; });
                }
            }
        } else if (scenario == QLatin1String("boxes")) {
            runBoxes();
        } else if (scenario.endsWith(QLatin1String("SaveRefused"))) {
            runDocSave(scenario.startsWith(QLatin1String("predCheck")), paces);
        }
        finish();
    }

    /** Sends one key, as a hand does, and goes on at once. */
    void strike(KeySym symbol)
    {
        press(symbol, true);
        press(symbol, false);
    }
    static bool boxShown() { return shownWindow(QStringLiteral("fmError")) != nullptr; }

    /**
     * A new sales group whose save the server refuses: each Enter in its form raises the error box. At each box
     * the keys of one case come as it shows, and the case sees whether the box took them.
     */
    void runBoxes()
    {
        if (!settleInMain())
            finish(QStringLiteral("the main window never had the keyboard"));
        if (!type({{XK_F3}}, 0) || !waitFor([this] {
                QObject *page = currentPage();
                return page && page->objectName() == QLatin1String("scrSalesGroup")
                    && page->property("modelReady").toBool();
            }))
            finish(QStringLiteral("no sales groups"));
        if (!settleInMain() || !type({{XK_Insert}}, 0) || !settleIn(QStringLiteral("fmEdit")))
            finish(QStringLiteral("no sales group form"));
        const QString name = QStringLiteral("Box test");
        // How the fields were filled is not what is tried here.
        onMain([&] {
            QQuickWindow *form = shownWindow(QStringLiteral("fmEdit"));
            itemIn(form, "edtId")->setProperty("text", QStringLiteral("77"));
            itemIn(form, "edtName")->setProperty("text", name);
            return true;
        });
        int saves = 0;
        for (const QJsonValue &value : m_plan.value("cases").toArray()) {
            const QJsonObject box = value.toObject();
            const QString kind = box.value("kind").toString();
            if (!settleIn(QStringLiteral("fmEdit")))
                finish(QStringLiteral("the goods form never had the keyboard again"));
            startCase();
            strike(XK_Return);
            ++saves;
            if (!waitFor([] { return boxShown(); }))
                finish(QStringLiteral("no error box after a refused save: ") + onMain([] {
                    QQuickWindow *form = shownWindow(QStringLiteral("fmEdit"));
                    QWindow *focus = QGuiApplication::focusWindow();
                    return QStringLiteral("form %1 (%4, %5), can save %2, keyboard in %3")
                        .arg(form != nullptr)
                        .arg(form && form->property("prpCanSave").toBool())
                        .arg(focus ? focus->objectName() : QString())
                        .arg(form ? itemIn(form, "edtId")->property("text").toString() : QString())
                        .arg(form ? itemIn(form, "edtName")->property("text").toString() : QString());
                }));
            const auto shown = std::chrono::steady_clock::now();
            QJsonObject trial {{"kind", kind}};
            if (kind == QLatin1String("repeat")) {
                // Enter typed ahead into the box, then pressed again by hand at the operator's pace.
                const int pace = box.value("pace").toInt();
                trial.insert("pace", pace);
                if (!type({{XK_Return}}, 0))
                    finish(QStringLiteral("the early Enter never settled"));
                trial.insert("early", onMain([] { return boxShown(); }));
                // Typed before the keyboard reached the box, it reaches the box once the window manager has moved
                // the keyboard there, and is told then.
                waitFor([this] { return m_told; });
                trial.insert("toldEarly", onMain([this] { return m_told; }));
                int presses = 0;
                while (onMain([] { return boxShown(); }) && presses < 6) {
                    ++presses;
                    std::this_thread::sleep_until(shown + std::chrono::milliseconds(presses * pace));
                    if (!type({{XK_Return}}, 0))
                        finish(QStringLiteral("an Enter never settled"));
                }
                onMain([&] {
                    trial.insert("answered", !boxShown());
                    trial.insert("presses", presses);
                    trial.insert("notice", m_helper->inputNotice());
                    return true;
                });
            } else {
                QJsonArray checks;
                if (kind == QLatin1String("burst")) {
                    // A scanner's code and its Enter, 5 ms a key, at each moment after the box showed.
                    for (const QJsonValue &at : box.value("at").toArray()) {
                        std::this_thread::sleep_until(shown + std::chrono::milliseconds(at.toInt()));
                        if (!type(strokesOf(QStringLiteral("4600000123")) + QList<Stroke> {{XK_Return}}, 5))
                            finish(QStringLiteral("the burst never settled"));
                        checks.append(onMain([] { return boxShown(); }));
                    }
                } else if (kind == QLatin1String("stalled")) {
                    // A lone Enter typed as the box shows, while the program reads nothing for longer than a box is
                    // unread: it comes to the program long after, and was still typed before the box could be read.
                    keepBusy(int(WaitRules::kBoxReadMs) + kBusyMs);
                    trial.insert("typedAfter",
                        int(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - shown)
                                .count()));
                    strike(XK_Return);
                    if (!type({}, 0))
                        finish(QStringLiteral("the Enter never settled"));
                } else {
                    // Down, then Enter, both before the box could be read; then nothing.
                    if (!type({{XK_Down}, {XK_Return}}, 30))
                        finish(QStringLiteral("the keys never settled"));
                }
                // The sequence is over once the operator paused: nothing held can answer the box later.
                if (!waitFor([] { return !WaitInputGuard::isReadingBox(); }))
                    finish(QStringLiteral("the dropped sequence never ended"));
                onMain([&] {
                    checks.append(boxShown());
                    trial.insert("open", checks);
                    trial.insert("told", m_told);
                    trial.insert(
                        "name", itemIn(shownWindow(QStringLiteral("fmEdit")), "edtName")->property("text").toString());
                    return true;
                });
                onMain([] {
                    if (QQuickWindow *error = shownWindow(QStringLiteral("fmError")))
                        error->close();
                    return true;
                });
            }
            m_trials.append(trial);
        }
        report(QStringLiteral("saves"), saves);
        report(QStringLiteral("name"), name);
    }

    // --- a document's form: lines scanned into it, its refused save with keys typed behind the save key ----------

    static int lineCount(QQuickWindow *form)
    {
        auto *table = form ? qvariant_cast<QObject *>(form->property("table")) : nullptr;
        auto *model = table ? qvariant_cast<QObject *>(table->property("model")) : nullptr;
        int rows = -1;
        if (model)
            QMetaObject::invokeMethod(model, "getRowsCount", Q_RETURN_ARG(int, rows));
        return rows;
    }

    /**
     * A new document (an income document or a pre-check) whose saves the server refuses, its header filled. Each
     * round adds a line: a scanner's code with its Return, 5 ms a key, into the line's code field, once the line
     * form is up or in one burst with the Insert that opens it; then the quantity, and the line confirmed. Then the
     * save key, Return or Ctrl+Return, with letters, Insert and Escape behind it, typed at once: the error box
     * shows, nothing typed ahead may answer it, and once it is closed the form is there with its lines and fields.
     */
    void runDocSave(bool predCheck, const QList<int> &paces)
    {
        const QString screen = predCheck ? QStringLiteral("PredChecks") : QStringLiteral("WhDocuments");
        const char *headerField = predCheck ? "edtBarcode" : "edtNumber";
        const QString header = predCheck ? QStringLiteral("7770011") : QStringLiteral("1234567");
        // Goods the demo server holds: the income line reads its income price from the server as the code is found.
        const QString code = QStringLiteral("4810000000017");
        const auto fmEdit = [] { return shownWindow(QStringLiteral("fmEdit")); };
        onMain([&] {
            QVariant opened;
            QMetaObject::invokeMethod(
                mainItem(), "openScreen", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, screen));
            return true;
        });
        if (!waitFor([&] {
                QObject *page = currentPage();
                return page && page->objectName() == QLatin1String("scr") + screen
                    && page->property("modelReady").toBool();
            })
            || !settleInMain())
            finish(QStringLiteral("no ") + screen);
        // The income document is the first kind the menu offers.
        const QList<Stroke> open = predCheck ? QList<Stroke> {{XK_Insert}} : QList<Stroke> {{XK_Insert}, {XK_Return}};
        if (!type(open, 600) || !settleIn(QStringLiteral("fmEdit")))
            finish(QStringLiteral("no document form"));
        // How the header was filled is not what is tried here.
        onMain([&] { return itemIn(fmEdit(), headerField)->setProperty("text", header), true; });
        int saves = 0;
        for (int round = 0; round < paces.size(); ++round) {
            const bool withInsert = round % 2 == 1;
            if (!settleIn(QStringLiteral("fmEdit")))
                finish(QStringLiteral("the document form never had the keyboard"));
            QList<Stroke> scanned = strokesOf(code) + QList<Stroke> {{XK_Return}};
            if (withInsert)
                scanned.prepend(Stroke {XK_Insert});
            else if (!type({{XK_Insert}}, 0) || !settleIn(QStringLiteral("fmLine")))
                finish(QStringLiteral("no line form"));
            startCase();
            if (!type(scanned, 5))
                finish(QStringLiteral("the scan never settled"));
            waitFor([] { return !WaitInputGuard::isHolding() && !WaitInputGuard::isReadingBox(); });
            QJsonObject scan {{"kind", withInsert ? "lineInsertScan" : "lineScan"}, {"pace", 5}, {"expected", code},
                {"keysLost", m_keysLost}};
            onMain([&] {
                QQuickWindow *line = shownWindow(QStringLiteral("fmLine"));
                QQuickItem *field = itemIn(line, "edtBarcode");
                QQuickItem *name = itemIn(line, "edtName");
                scan.insert("shown", line != nullptr);
                scan.insert("text", field ? field->property("text").toString() : QString());
                scan.insert("name", name ? name->property("text").toString() : QString());
                scan.insert("told", m_told);
                scan.insert("notice", m_helper->inputNotice());
                return true;
            });
            m_trials.append(scan);
            if (!scan.value("shown").toBool())
                finish();
            if (scan.value("name").toString().isEmpty()
                && (!settleIn(QStringLiteral("fmLine")) || !type(strokesOf(code) + QList<Stroke> {{XK_Return}}, 30)))
                finish(QStringLiteral("the code typed again never settled"));
            // The quantity, and the line confirmed by its own key.
            onMain([] {
                QMetaObject::invokeMethod(itemIn(shownWindow(QStringLiteral("fmLine")), "edtQuantity"), "focusField");
                return true;
            });
            const Stroke confirm = predCheck ? Stroke {XK_Return} : Stroke::withCtrl(XK_Return);
            if (!type({{XK_2}, confirm}, 100) || !settleIn(QStringLiteral("fmEdit")))
                finish(QStringLiteral("the line was not confirmed: ") + onMain([] { return whereTheKeyboardIs(); }));

            const int lines = onMain([&] { return lineCount(fmEdit()); });
            onMain([&] { return QMetaObject::invokeMethod(itemIn(fmEdit(), headerField), "focusField"), true; });
            if (!settleIn(QStringLiteral("fmEdit")))
                finish(QStringLiteral("the document form never had the keyboard"));
            startCase();
            const bool ctrl = round % 2 == 1;
            QList<Stroke> strokes {ctrl ? Stroke::withCtrl(XK_Return) : Stroke {XK_Return}};
            strokes += strokesOf(QStringLiteral("abc")) + QList<Stroke> {{XK_Insert}, {XK_Escape}};
            ++saves;
            if (!type(strokes, paces[round]))
                finish(QStringLiteral("the save never settled"));
            if (!waitFor([] { return boxShown(); }))
                finish(QStringLiteral("no error box after a refused save"));
            waitFor([] { return !WaitInputGuard::isHolding() && !WaitInputGuard::isReadingBox(); });
            QJsonObject trial {{"kind", ctrl ? "docCtrlSave" : "docSave"}, {"pace", paces[round]},
                {"keysLost", m_keysLost}, {"lines", lines}, {"header", header}};
            onMain([&] {
                trial.insert("box", boxShown());
                trial.insert("told", m_told);
                trial.insert("toldIn", QJsonArray::fromStringList(m_toldIn));
                trial.insert("notice", m_helper->inputNotice());
                if (QQuickWindow *error = shownWindow(QStringLiteral("fmError")))
                    error->close();
                return true;
            });
            trial.insert("back", settleIn(QStringLiteral("fmEdit")));
            onMain([&] {
                QQuickItem *field = itemIn(fmEdit(), headerField);
                trial.insert("field", field ? field->property("text").toString() : QString());
                trial.insert("linesAfter", lineCount(fmEdit()));
                trial.insert("formShown", fmEdit() != nullptr);
                return true;
            });
            m_trials.append(trial);
            if (!trial.value("formShown").toBool())
                break;
        }
        report(QStringLiteral("saves"), saves);
    }

    // --- windows the keyboard opens and leaves: "О программе", the goods list's file dialogs -------------

    static QQuickItem *mainItem() { return itemIn(windowWith("mainWindow"), "mainWindow"); }
    static QObject *aboutBox()
    {
        QQuickItem *main = mainItem();
        return main ? qvariant_cast<QObject *>(main->property("prpAbout")) : nullptr;
    }
    static bool aboutShown()
    {
        QObject *about = aboutBox();
        return about && about->property("visible").toBool();
    }
    QString pageName() const
    {
        QObject *page = currentPage();
        return page ? page->objectName() : QString();
    }
    /** F2: the goods tab, with the keyboard in its table; false when it never came. */
    bool backToGoods()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!settleInMain())
                return false;
            if (onMain([] { return aboutShown(); }) && !type({{XK_Escape}}, 0))
                return false;
            if (!settleInMain() || !type({{XK_F2}}, 0))
                return false;
            if (waitFor([this] {
                    QObject *page = currentPage();
                    return page && page->objectName() == QLatin1String("scrGoods") && !aboutShown()
                        && page->property("modelReady").toBool();
                }))
                return true;
        }
        return false;
    }

    /**
     * F8 then Escape (with a Return between, which is no answer of this box), then F1: "О программе" opens, closes,
     * and the keyboard is back in the main window, where F1 opens its screen; from the goods table and from the
     * main window's own keys.
     */
    void runAbout(const QList<int> &paces)
    {
        onMain([this] {
            m_aboutShows = new AboutShows;
            QObject::connect(mainItem(), SIGNAL(prpAboutChanged()), m_aboutShows, SLOT(boxMade()));
            return true;
        });
        if (!backToGoods())
            finish(QStringLiteral("no goods tab"));
        for (const int pace : paces) {
            for (const QString &from : {QStringLiteral("goods"), QStringLiteral("main")}) {
                for (const bool withReturn : {false, true}) {
                    if (!backToGoods())
                        finish(QStringLiteral("the goods tab never came back"));
                    if (from == QLatin1String("main"))
                        onMain([] { return mainItem()->forceActiveFocus(), true; });
                    startCase();
                    const int shows = onMain([this] { return m_aboutShows->shows; });
                    QList<Stroke> strokes {{XK_F8}};
                    if (withReturn)
                        strokes.append(Stroke {XK_Return});
                    strokes += QList<Stroke> {{XK_Escape}, {XK_F1}};
                    if (!type(strokes, pace))
                        finish(QStringLiteral("typing never settled"));
                    QJsonObject trial {{"kind", QStringLiteral("about") + (withReturn ? "Return" : "") + "From" + from},
                        {"pace", pace}, {"keysLost", m_keysLost}};
                    // F1 reads its screen from the server: its answer, or a told drop.
                    waitFor([this] { return m_told || pageName() == QLatin1String("scrCashDocuments"); });
                    onMain([&] {
                        trial.insert("opened", m_aboutShows->shows > shows);
                        trial.insert("stillShown", aboutShown());
                        trial.insert("page", pageName());
                        trial.insert("editShown", shownWindow(QStringLiteral("fmEdit")) != nullptr);
                        trial.insert("told", m_told);
                        trial.insert("notice", m_helper->inputNotice());
                        return true;
                    });
                    trial.insert("left", backToGoods());
                    m_trials.append(trial);
                    if (!trial.value("left").toBool())
                        finish();
                }
            }
        }
        finish();
    }

    /** The item with the keyboard and what its text holds, for a case that went wrong. */
    static QString whereTheKeyboardIs()
    {
        QWindow *focus = QGuiApplication::focusWindow();
        auto *quick = qobject_cast<QQuickWindow *>(focus);
        QQuickItem *item = quick ? quick->activeFocusItem() : nullptr;
        if (!item)
            return focus ? focus->objectName() : QStringLiteral("none");
        return QStringLiteral("%1/%2 %3 \"%4\"")
            .arg(focus->objectName(), item->objectName(), QString::fromLatin1(item->metaObject()->className()),
                item->property("text").toString());
    }

    /** Until the goods tab is settled again with no box of the file dialogs open: false when one cannot be left. */
    bool leaveFileDialogs()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            onMain([] {
                closeForm(shownWindow(QStringLiteral("fmImportQuestion")));
                closeForm(shownWindow(QStringLiteral("fmReport")));
                return true;
            });
            const bool dialogOpen = onMain([] {
                return itemIn(windowWith("mainWindow"), "fileDialogListView") != nullptr
                    || itemIn(windowWith("mainWindow"), "fmExportMenu") != nullptr;
            });
            if (!dialogOpen)
                return backToGoods();
            if (!settleInMain() || !type({{XK_Escape}}, 0))
                return false;
        }
        return false;
    }

    /**
     * The import's file dialog, opened by its button: Return takes the file on the keyboard's row, Down first the
     * next one; the import then asks its question about that file. The export's Json entry chosen by Down and
     * Return, a name typed over the offered one and Return: the file is written under that name.
     */
    void runFileDialogs(const QList<int> &paces)
    {
        const QString folder = m_plan.value("importFolder").toString();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        onMain([&] {
            // The import's dialog opens where the last list was taken from.
            QSettings().setValue(QStringLiteral("OpenFolders/goodsImport"), folder);
            return true;
        });
        if (!backToGoods())
            finish(QStringLiteral("no goods tab"));
        int exports = 0;
        // At its first opening, before it has listed its folder, the keyboard starts on the first file and Down goes to
        // the second; then Up takes the first file and Down the second, wherever the keyboard's row was left.
        QList<QPair<int, KeySym>> imports {{paces.value(0), KeySym(XK_Down)}};
        for (const int pace : paces)
            imports << qMakePair(pace, KeySym(XK_Up)) << qMakePair(pace, KeySym(XK_Down));
        for (const auto &[pace, arrow] : std::as_const(imports)) {
            if (!leaveFileDialogs())
                finish(QStringLiteral("a file dialog the keyboard could not leave"));
            startCase();
            onMain([] { return QMetaObject::invokeMethod(itemIn(windowWith("mainWindow"), "btnImport"), "clicked"); });
            if (!type({{arrow}, {XK_Return}}, pace))
                finish(QStringLiteral("typing never settled"));
            // The file is compared with the goods the server holds, then asked about; or the drop was told.
            waitFor([this] { return m_told || shownWindow(QStringLiteral("fmImportQuestion")) != nullptr; });
            QJsonObject trial {{"kind", arrow == XK_Up ? "importUpReturn" : "importDownReturn"}, {"pace", pace},
                {"keysLost", m_keysLost},
                {"expected",
                    QStringLiteral("Произвести импорт %1 новых позиций товаров?").arg(arrow == XK_Down ? 2 : 1)}};
            onMain([&] {
                QQuickWindow *question = shownWindow(QStringLiteral("fmImportQuestion"));
                trial.insert("question", question ? question->property("text").toString() : QString());
                trial.insert("told", m_told);
                trial.insert("notice", m_helper->inputNotice());
                trial.insert("where", whereTheKeyboardIs());
                return true;
            });
            trial.insert("left", leaveFileDialogs());
            m_trials.append(trial);
            // A box the keyboard cannot leave ends the case here, as it is.
            if (!trial.value("left").toBool())
                finish();
        }
        for (const int pace : paces) {

            if (!leaveFileDialogs())
                finish(QStringLiteral("a file dialog the keyboard could not leave"));
            const QDir saved(documents);
            const QStringList before = saved.entryList({QStringLiteral("*.json")}, QDir::Files);
            const QString name = QStringLiteral("keys%1").arg(++exports);
            startCase();
            onMain([] { return QMetaObject::invokeMethod(itemIn(windowWith("mainWindow"), "btnExport"), "clicked"); });
            QList<Stroke> strokes {{XK_Down}, {XK_Return}};
            strokes += strokesOf(name);
            strokes.append(Stroke {XK_Return});
            if (!type(strokes, pace))
                finish(QStringLiteral("typing never settled"));
            const QString expected = name + QStringLiteral(".json");
            // The export writes its file a moment after the dialog closes: a file of that name already there is not it.
            waitFor([&] {
                return m_told || (!before.contains(expected) && QFileInfo(saved.filePath(expected)).size() > 0);
            });
            QStringList written = saved.entryList({QStringLiteral("*.json")}, QDir::Files);
            for (const QString &old : before)
                written.removeAll(old);
            QJsonObject trial {{"kind", QStringLiteral("exportName")}, {"pace", pace}, {"keysLost", m_keysLost},
                {"expected", expected}, {"written", written.join(QLatin1Char(','))}};
            onMain([&] {
                trial.insert("told", m_told);
                trial.insert("notice", m_helper->inputNotice());
                trial.insert("where", whereTheKeyboardIs());
                return true;
            });
            trial.insert("left", leaveFileDialogs());
            m_trials.append(trial);
            // A box the keyboard cannot leave ends the case here, as it is.
            if (!trial.value("left").toBool())
                finish();
        }
        finish();
    }

    MainHelper *m_helper;
    QJsonObject m_plan;
    QJsonObject m_result;
    QJsonArray m_trials;
    std::thread m_thread;
    Display *m_display = nullptr;
    Window m_markWindow = 0;
    long m_marks = 0;
    int m_keysLost = 0;
    KeyWitness *m_witness = nullptr;
    AboutShows *m_aboutShows = nullptr;
    bool m_told = false;
    QStringList m_toldIn;
};

/** Counts the showings of the line form, so that a case sees one open anew. */
class ShowCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType() && watched->objectName() == "fmLine")
            qApp->setProperty("vrLineShows", qApp->property("vrLineShows").toInt() + 1);
        return false;
    }
};

int runChild(const QJsonObject &plan)
{
    static MainHelper mainHelper;
    static CoreApplication core;
    QmlBase qmlBase;
    core.setCredentialStore(new MemoryCredentialStore());
    ShowCounter shows;
    qApp->installEventFilter(&shows);
    Driver driver(&mainHelper, plan);
    driver.start();
    runProgram(*qobject_cast<QGuiApplication *>(QCoreApplication::instance()), qmlBase, mainHelper, core);
    std::fputs("{\"failure\":\"the program ended\"}\n", stdout);
    std::fflush(stdout);
    return 0;
}

// --- the parent: the display, the window manager, the server --------------------------------

bool hasWindowManager(Display *x)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type, &format,
                           &items, &after, &data)
            == 0
        && items > 0;
    if (data)
        XFree(data);
    return found;
}

} // namespace

class TestKeyboardForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysTypedAsAFormOpens_goIntoIt_data();
    void keysTypedAsAFormOpens_goIntoIt();
    void keysAtABox_answerItOnlyByHand_data();
    void keysAtABox_answerItOnlyByHand();
    void windowsOpenedByKeys_areLeftByKeys_data();
    void windowsOpenedByKeys_areLeftByKeys();

private:
    QJsonObject runChild(const QJsonObject &plan, const QString &home = QString());

    DemoServer m_server;
    QProcess m_xvfb;
    QProcess m_windowManager;
    QByteArray m_display;
    Display *m_connection = nullptr;
    QTemporaryDir m_home;
};

void TestKeyboardForms::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    QVERIFY2(!xvfb.isEmpty() && !openbox.isEmpty(), "Xvfb and openbox are needed (scripts/setup)");
    // The window manager ends with this process, however it ends; the display server once its last client has
    // gone, and this process holds a connection to it while it runs.
    m_windowManager.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    // A display number no other server holds, chosen by the display server itself and written to its output: two
    // runs of the suites started together never share one.
    m_xvfb.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-terminate"});
    QByteArray number;
    QTRY_VERIFY_WITH_TIMEOUT(
        m_xvfb.state() == QProcess::NotRunning || (number += m_xvfb.readAllStandardOutput()).endsWith('\n'),
        TestWaits::limitMs());
    QVERIFY2(m_xvfb.state() == QProcess::Running, qPrintable("Xvfb: " + m_xvfb.readAllStandardError()));
    m_display = ':' + number.trimmed();
    m_connection = XOpenDisplay(m_display.constData());
    QVERIFY2(m_connection, m_display.constData());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(m_display));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(openbox, {"--sm-disable"});
    QTRY_VERIFY_WITH_TIMEOUT(
        m_windowManager.state() == QProcess::NotRunning || hasWindowManager(m_connection), TestWaits::limitMs());
    QVERIFY2(
        m_windowManager.state() == QProcess::Running, qPrintable(m_display + " openbox: " + m_windowManager.readAll()));
    QVERIFY(m_home.isValid());
}

void TestKeyboardForms::cleanupTestCase()
{
    m_windowManager.kill();
    m_windowManager.waitForFinished();
    if (m_connection)
        XCloseDisplay(m_connection);
    m_xvfb.waitForFinished();
}

QJsonObject TestKeyboardForms::runChild(const QJsonObject &plan, const QString &homePath)
{
    const QDir home(homePath.isEmpty() ? m_home.path() : homePath);
    const QString dataFolder = home.filePath(QStringLiteral("share/.VorelRetail/"));
    QDir().mkpath(dataFolder);
    {
        QSettings local(dataFolder + QStringLiteral("localsettings.conf"), QSettings::IniFormat);
        local.setValue(QStringLiteral("Servers/name0"), QStringLiteral("Демо-сервер"));
        local.setValue(QStringLiteral("Servers/addr0"), m_server.url());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("share"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // Its caches too, as a new installation has them: its windows open at their slowest, and keys typed as they open
    // still go where they were typed.
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("DISPLAY", QString::fromLatin1(m_display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("VR_KEYS_PLAN", QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(4 * TestWaits::limitMs());
    const QByteArray output = child.readAllStandardOutput();
    const QJsonObject result = QJsonDocument::fromJson(output.mid(output.lastIndexOf("\n{") + 1)).object();
    if (result.isEmpty() || result.contains("failure")) {
        QFile log(dataFolder + QStringLiteral("logs/debug.log"));
        log.open(QIODevice::ReadOnly);
        qWarning().noquote() << output.right(2000) << child.readAllStandardError().right(3000)
                             << QString::fromUtf8(log.readAll().right(4000));
    }
    return result;
}

void TestKeyboardForms::keysTypedAsAFormOpens_goIntoIt_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QList<int>>("paces");
    QTest::addColumn<int>("serverDelayMs");
    QTest::addColumn<bool>("keyboardLate");
    // A scanner's pace, a fast typist's, a slow one's; the fast ones, where keys were lost, more often. A server
    // that answers at once opens the form while the first keys come, a slow one after the last.
    // keyboardLate: a case more, in which the window manager stands still: past the time keys wait for the keyboard as
    // a form opens, or as the line form closes.
    QTest::newRow("new goods item by Insert, quick server")
        << "goodsNew" << QList<int> {30, 30, 30, 80, 80, 80, 150, 150, 300} << 0 << true;
    QTest::newRow("new goods item by Insert, slow server")
        << "goodsNew" << QList<int> {30, 80, 150, 300} << 300 << false;
    QTest::newRow("goods item opened by Enter, quick server")
        << "goodsEdit" << QList<int> {30, 30, 30, 80, 80, 150, 300} << 0 << false;
    QTest::newRow("goods item opened by Enter, slow server") << "goodsEdit" << QList<int> {30, 80} << 300 << false;
    QTest::newRow("every document kind by its key, quick server")
        << "documents" << QList<int> {30, 80, 150} << 0 << false;
    QTest::newRow("every document kind by its key, slow server") << "documents" << QList<int> {30, 300} << 300 << false;
    QTest::newRow("a line, then Escape and Insert, quick server")
        << "line" << QList<int> {30, 30, 80, 150, 300} << 0 << true;
    QTest::newRow("a line, then Escape and Insert, slow server") << "line" << QList<int> {30, 80} << 300 << false;
    // Keys typed while the goods item's form is saved, the server answering late; a round each pace given.
    QTest::newRow("keys during a save, slow server") << "save" << QList<int> {30, 30} << 300 << false;
    // A line scanned into a document, then keys typed behind the save key of a save the server refuses; a round each
    // pace given, at once and 30 ms a key.
    QTest::newRow("an income document's refused save, slow server")
        << "incomeSaveRefused" << QList<int> {0, 30} << 300 << false;
    QTest::newRow("a pre-check's refused save, slow server")
        << "predCheckSaveRefused" << QList<int> {0, 30} << 300 << false;
}

void TestKeyboardForms::keysTypedAsAFormOpens_goIntoIt()
{
    QFETCH(QString, scenario);
    QFETCH(QList<int>, paces);
    QFETCH(int, serverDelayMs);
    QFETCH(bool, keyboardLate);
    QStringList arguments {"--kind", "retail", "--delay", QString::number(serverDelayMs)};
    if (scenario.endsWith(QLatin1String("SaveRefused"))) {
        const QJsonObject refusal {{"fault", "answer"}, {"action", "save"}, {"times", -1},
            {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Запись отклонена сервером"}}}};
        arguments << "--fault" << QString::fromUtf8(QJsonDocument(refusal).toJson(QJsonDocument::Compact));
    }
    QVERIFY2(m_server.start(arguments), qPrintable(m_server.errorString()));
    const int savesBefore = m_server.arrivalCount("POST", "/tr", "save");
    QJsonArray paceList;
    for (const int pace : paces)
        paceList.append(pace);
    QJsonObject plan {{"scenario", scenario}, {"paces", paceList}};
    if (keyboardLate)
        plan.insert("keyboardLateOf", int(m_windowManager.processId()));
    const QJsonObject result = runChild(plan);
    // The child stops the window manager for a while: it goes on however the child ended.
    if (keyboardLate)
        ::kill(pid_t(m_windowManager.processId()), SIGCONT);
    QVERIFY2(!result.isEmpty() && !result.contains("failure"), qPrintable(QJsonDocument(result).toJson()));
    // The first key after signing in opens its screen, or says it went nowhere.
    QVERIFY2(result.value("firstKeyOpened").toBool() || result.value("firstKeyTold").toBool(),
        qPrintable(QJsonDocument(result).toJson()));
    const QJsonArray trials = result.value("trials").toArray();
    QVERIFY(!trials.isEmpty());
    QStringList faults;
    QMap<QString, QPair<int, int>> whole;
    for (const QJsonValue &value : trials) {
        const QJsonObject trial = value.toObject();
        const QString kind = trial.value("kind").toString() + QLatin1Char('@') + QString::number(trial["pace"].toInt());
        bool ok = false;
        if (trial.value("kind") == QLatin1String("escapeInsert")
            || trial.value("kind") == QLatin1String("escapeStillInsert")) {
            ok = trial.value("opened").toBool() || trial.value("told").toBool();
        } else if (trial.value("kind").toString().startsWith(QLatin1String("doc"))) {
            // The box is still up after every key typed behind the save key, and they were told; once it is closed
            // the keyboard is back in the form, which has its header and lines.
            ok = trial.value("box").toBool() && trial.value("told").toBool() && trial.value("back").toBool()
                && trial.value("formShown").toBool() && trial.value("field") == trial.value("header")
                && trial.value("lines").toInt() > 0 && trial.value("linesAfter") == trial.value("lines");
        } else if (trial.value("kind") == QLatin1String("lineScan")
            || trial.value("kind") == QLatin1String("lineInsertScan")) {
            // The whole code in the line's code field and its goods found; or the field empty and the drop told.
            ok = trial.value("shown").toBool()
                && ((trial.value("text") == trial.value("expected") && !trial.value("name").toString().isEmpty())
                    || (trial.value("text").toString().isEmpty() && trial.value("told").toBool()));
        } else if (trial.value("kind").toString().startsWith(QLatin1String("save"))) {
            // Saved, and the keys typed meanwhile told: in the form while it was up (a click is dropped at once),
            // and in the main window, which has the keyboard after.
            ok = trial.value("closed").toBool() && trial.value("told").toBool() && trial.value("mainShows").toBool()
                && (trial.value("kind") == QLatin1String("saveKeys")
                    || trial.value("toldIn").toArray().contains(QStringLiteral("fmEdit")));
        } else {
            // Every key in the form that opened, in order, or none of them and the drop told.
            const QString text = trial.value("text").toString();
            ok = trial.value("shown").toBool()
                && (text == trial.value("expected").toString()
                    || (text == trial.value("before").toString() && trial.value("told").toBool()));
        }
        ++whole[kind].second;
        if (ok)
            ++whole[kind].first;
        else
            faults << QString::fromUtf8(QJsonDocument(trial).toJson(QJsonDocument::Compact));
    }
    for (auto it = whole.cbegin(); it != whole.cend(); ++it)
        qInfo().noquote() << scenario << it.key() << it.value().first << "of" << it.value().second << "whole";
    // One save for each save key pressed: no key typed behind it saved again.
    if (result.contains("saves"))
        QCOMPARE(m_server.arrivalCount("POST", "/tr", "save") - savesBefore, result.value("saves").toInt());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestKeyboardForms::keysAtABox_answerItOnlyByHand_data()
{
    QTest::addColumn<QJsonArray>("cases");
    QJsonArray repeats;
    for (int round = 0; round < 2; ++round) {
        for (const int pace : {500, 700, 900})
            repeats.append(QJsonObject {{"kind", "repeat"}, {"pace", pace}});
    }
    QTest::newRow("Enter typed ahead, then again by hand") << repeats;
    const QJsonObject asShown {{"kind", "burst"}, {"at", QJsonArray {0, 1000}}};
    const QJsonObject late {{"kind", "burst"}, {"at", QJsonArray {1000}}};
    QTest::newRow("a scanner's burst as the box shows and after 1 s") << QJsonArray {asShown, late, asShown, late};
    const QJsonObject downEnter {{"kind", "downEnter"}};
    QTest::newRow("Down and Enter typed ahead") << QJsonArray {downEnter, downEnter, downEnter};
    const QJsonObject stalled {{"kind", "stalled"}};
    QTest::newRow("a lone Enter as the box shows, read after a stall") << QJsonArray {stalled, stalled, stalled};
}

void TestKeyboardForms::keysAtABox_answerItOnlyByHand()
{
    QFETCH(QJsonArray, cases);
    // Every save refused: each Enter in the sales group form raises the error box.
    const QJsonObject refusal {{"fault", "answer"}, {"action", "save"}, {"times", -1},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Запись отклонена сервером"}}}};
    QVERIFY2(m_server.start({"--kind", "retail", "--fault",
                 QString::fromUtf8(QJsonDocument(refusal).toJson(QJsonDocument::Compact))}),
        qPrintable(m_server.errorString()));
    const int savesBefore = m_server.arrivalCount("POST", "/tr", "save");
    const QJsonObject result = runChild({{"scenario", "boxes"}, {"cases", cases}});
    QVERIFY2(!result.isEmpty() && !result.contains("failure"), qPrintable(QJsonDocument(result).toJson()));
    const QJsonArray trials = result.value("trials").toArray();
    QCOMPARE(trials.size(), cases.size());
    QStringList faults;
    for (const QJsonValue &value : trials) {
        const QJsonObject trial = value.toObject();
        bool ok = false;
        if (trial.value("kind") == QLatin1String("repeat")) {
            // The Enter typed ahead is dropped and told; the operator pressing it again is answered within a few
            // presses, and the notice goes with the box.
            ok = trial.value("early").toBool() && trial.value("toldEarly").toBool() && trial.value("answered").toBool()
                && trial.value("presses").toInt() <= 3 && trial.value("notice").toString().isEmpty();
        } else {
            // The box stays open after every burst and after the sequence is over; the form keeps its name.
            ok = trial.value("told").toBool() && trial.value("name") == result.value("name");
            for (const QJsonValue &open : trial.value("open").toArray())
                ok = ok && open.toBool();
        }
        if (!ok)
            faults << QString::fromUtf8(QJsonDocument(trial).toJson(QJsonDocument::Compact));
    }
    // Nothing saved but by the Enters meant for the form: a key at a box never reaches the form beneath.
    QCOMPARE(m_server.arrivalCount("POST", "/tr", "save") - savesBefore, result.value("saves").toInt());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestKeyboardForms::windowsOpenedByKeys_areLeftByKeys_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QList<int>>("paces");
    QTest::addColumn<int>("serverDelayMs");
    // A scanner's pace, a typist's and a slow one's; a server that answers at once, and one that answers late.
    QTest::newRow("О программе by F8 and Escape, quick server") << "about" << QList<int> {30, 300} << 0;
    QTest::newRow("О программе by F8 and Escape, slow server") << "about" << QList<int> {30, 150} << 300;
    QTest::newRow("the goods list's file dialogs, slow server") << "fileDialogs" << QList<int> {30, 300} << 300;
    QTest::newRow("the goods list's file dialogs, quick server") << "fileDialogs" << QList<int> {30, 150} << 0;
}

void TestKeyboardForms::windowsOpenedByKeys_areLeftByKeys()
{
    QFETCH(QString, scenario);
    QFETCH(QList<int>, paces);
    QFETCH(int, serverDelayMs);
    QVERIFY2(m_server.start({"--kind", "retail", "--delay", QString::number(serverDelayMs)}),
        qPrintable(m_server.errorString()));
    // A home of its own: what the cases before left there (the window's place, folders, files) stays out.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Two goods lists the demo server's catalog does not hold: one new goods item in the first, two in the second.
    const QString folder = home.filePath(QStringLiteral("import"));
    QVERIFY(QDir().mkpath(folder));
    const QList<QByteArray> lists {
        "4609900000019;Кефир 1%;1.19\n", "4609900000026;Ряженка 4%;1.29\n4609900000033;Творог 5%;2.39\n"};
    for (int i = 0; i < lists.size(); ++i) {
        QFile list(QStringLiteral("%1/%2.csv").arg(folder).arg(i + 1));
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write(lists[i]) == lists[i].size());
    }
    QJsonArray paceList;
    for (const int pace : paces)
        paceList.append(pace);
    const QJsonObject result
        = runChild({{"scenario", scenario}, {"paces", paceList}, {"importFolder", folder}}, home.path());
    QVERIFY2(!result.isEmpty() && !result.contains("failure"), qPrintable(QJsonDocument(result).toJson()));
    const QJsonArray trials = result.value("trials").toArray();
    QVERIFY(!trials.isEmpty());
    QStringList faults;
    for (const QJsonValue &value : trials) {
        const QJsonObject trial = value.toObject();
        const QString kind = trial.value("kind").toString();
        const bool told = trial.value("told").toBool();
        bool ok = false;
        if (kind.startsWith(QLatin1String("about"))) {
            // Every key where it was typed: the box opened and closed, F1 opened its screen behind it; or a drop
            // told. Never a Return meant for the box acting in the table under it.
            ok = !trial.value("editShown").toBool()
                && ((trial.value("opened").toBool() && !trial.value("stillShown").toBool()
                        && trial.value("page") == QLatin1String("scrCashDocuments"))
                    || told);
        } else if (kind.startsWith(QLatin1String("import"))) {
            // The file on the keyboard's row is read and asked about, or the drop was told; never another file.
            const QString question = trial.value("question").toString();
            ok = question == trial.value("expected").toString() || (question.isEmpty() && told);
        } else {
            // The file under the name typed, or nothing written and the drop told.
            const QString written = trial.value("written").toString();
            ok = written == trial.value("expected").toString() || (written.isEmpty() && told);
        }
        // Whatever happened, the keyboard leaves the window it opened and is back in the main window.
        ok = ok && trial.value("left").toBool();
        qInfo().noquote() << (ok ? "ok" : "FAULT")
                          << QString::fromUtf8(QJsonDocument(trial).toJson(QJsonDocument::Compact));
        if (!ok)
            faults << QString::fromUtf8(QJsonDocument(trial).toJson(QJsonDocument::Compact));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    const QByteArray plan = qgetenv("VR_KEYS_PLAN");
    if (!plan.isEmpty()) {
        QGuiApplication application(argc, argv);
        return runChild(QJsonDocument::fromJson(plan).object());
    }
    QCoreApplication application(argc, argv);
    TestKeyboardForms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboardforms.moc"
