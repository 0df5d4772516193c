#pragma once

// Included ahead of every test source (see cmake/VrTest.cmake), so that every wait of a test for
// an event it expects (a window, an answer, a signal, a child process) ends on that event and is
// bounded only by one limit far beyond what a slow, busy machine takes. A wait that does run out
// is a hang, and Qt Test's function watchdog and ctest's timeout stand behind it.

#include <QtCore/qglobal.h>
#include <QtTest/qtestcase.h>

namespace TestWaits {
/** The limit of one wait, in milliseconds: VR_TEST_WAIT_MS when set, else two minutes. */
inline int limitMs()
{
    static const int limit = [] {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("VR_TEST_WAIT_MS", &ok);
        return ok && fromEnvironment > 0 ? fromEnvironment : 120000;
    }();
    return limit;
}
} // namespace TestWaits

// Qt Test's own forms wait five seconds, which a loaded machine can pass while the program is
// still at work on the awaited event; they now wait as long as every other wait of the suites.
// Past its limit Qt's form waits twice as long again only to say how much longer the condition
// took; with a limit this far out that would just delay the failure of a real hang.
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                                       \
    const int qt_test_step = (timeout) < 350 ? (timeout) / 7 + 1 : 50;                                                 \
    const int qt_test_timeoutValue = (timeout);                                                                        \
    {                                                                                                                  \
        QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step)                                                       \
    }

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TestWaits::limitMs())
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TestWaits::limitMs())
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TestWaits::limitMs())
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, TestWaits::limitMs())
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, TestWaits::limitMs())
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, TestWaits::limitMs())
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, TestWaits::limitMs())
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, TestWaits::limitMs())
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, TestWaits::limitMs())
