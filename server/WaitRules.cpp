#include "WaitRules.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cstdint>

namespace WaitRules {

namespace {

bool isKey(Arrival arrival)
{
    return arrival == Arrival::Key || arrival == Arrival::Answer;
}

bool isInput(Arrival arrival)
{
    return isKey(arrival) || arrival == Arrival::Click;
}

} // namespace

bool isAnswerKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

Waiting waitingOf(const Facts &facts, Arrival arrival)
{
    if (facts.signingIn)
        return Waiting::SignIn;
    const bool inputHeld = facts.inputHeldByWait || facts.heldKeysQueued;
    if (isInput(arrival) && inputHeld && facts.clickDropped)
        return Waiting::OperatorActionClickDropped;
    // What the operator points at is what they see: a click is judged by the waits alone.
    if (isKey(arrival) && facts.boxUnread)
        return Waiting::UnreadBox;
    if (isKey(arrival) && facts.sequenceDropped)
        return Waiting::DroppedSequence;
    // A key that answers no question was meant for the form beneath it, whatever waits meanwhile: held, it would
    // reach the question once the wait is over, go nowhere untold, and let the Enter of the same scan answer it.
    if (arrival == Arrival::Key && facts.questionOpen)
        return Waiting::QuestionOpen;
    if (facts.actionWaits)
        return facts.actionIsBackground ? Waiting::BackgroundWork : Waiting::OperatorAction;
    if (facts.actionTurnsLoop || (isInput(arrival) && facts.inputHeldByWait))
        return Waiting::OperatorAction;
    if (facts.keepAliveWaits)
        return Waiting::BackgroundWork;
    // For the storage a guard alive between the requests of one action (a report's build) is input still held.
    if (inputHeld)
        return Waiting::HeldKeysQueued;
    if (isKey(arrival) && facts.questionOpen)
        return Waiting::QuestionOpen;
    return Waiting::Nothing;
}

Outcome decide(Waiting waiting, Arrival arrival)
{
    // Outside a question of the program's, a key that would answer one is a key as any other.
    if (arrival == Arrival::Answer && waiting != Waiting::QuestionOpen)
        arrival = Arrival::Key;
    switch (waiting) {
    case Waiting::Nothing:
        return isInput(arrival) ? Outcome::Pass : Outcome::Go;
    case Waiting::HeldKeysQueued:
        // The wait has ended, but what was typed during it is not yet delivered: a key goes behind it, and a
        // click would act on a form that has not yet got those keys.
        switch (arrival) {
        case Arrival::Key:
            return Outcome::Hold;
        case Arrival::Click:
            return Outcome::Drop;
        default:
            return Outcome::Go;
        }
    case Waiting::OperatorAction:
        // A second action of the operator's is one the first started again (a second Enter, a second click).
        switch (arrival) {
        case Arrival::Key:
        case Arrival::Answer:
            return Outcome::Hold;
        case Arrival::Click:
            return Outcome::Drop;
        case Arrival::OperatorAction:
        case Arrival::SignIn:
            return Outcome::Refuse;
        case Arrival::BackgroundWork:
            return Outcome::Postpone;
        }
        break;
    case Waiting::OperatorActionClickDropped:
        // The click meant to move the keyboard (into a filter, another field): what is typed after it was meant
        // for there, and would act where the keyboard still is.
        switch (arrival) {
        case Arrival::Key:
        case Arrival::Answer:
        case Arrival::Click:
            return Outcome::Drop;
        case Arrival::OperatorAction:
        case Arrival::SignIn:
            return Outcome::Refuse;
        case Arrival::BackgroundWork:
            return Outcome::Postpone;
        }
        break;
    case Waiting::UnreadBox:
        // Keys typed before the box could be read never answer it, nor go on into the form beneath; a click is
        // aimed at what the operator sees.
    case Waiting::DroppedSequence:
        // The rest of a sequence with a hole would act on what the missing key was to change (Down, then Enter).
    case Waiting::QuestionOpen:
        // A digit or letter at a question was meant for the form beneath: a scanner's code, typing on.
        switch (arrival) {
        case Arrival::Key:
            return Outcome::Drop;
        case Arrival::Answer:
        case Arrival::Click:
            return Outcome::Pass;
        default:
            return Outcome::Go;
        }
    case Waiting::BackgroundWork:
        // Nobody waits for the work: the operator goes on, and the work's own actions follow one another.
        switch (arrival) {
        case Arrival::Key:
        case Arrival::Answer:
        case Arrival::Click:
            return Outcome::Pass;
        case Arrival::OperatorAction:
            return Outcome::GoBetween;
        case Arrival::BackgroundWork:
        case Arrival::SignIn:
            return Outcome::Refuse;
        }
        break;
    case Waiting::SignIn:
        switch (arrival) {
        case Arrival::Key:
        case Arrival::Answer:
        case Arrival::Click:
            return Outcome::Pass;
        case Arrival::OperatorAction:
        case Arrival::SignIn:
            return Outcome::Refuse;
        case Arrival::BackgroundWork:
            return Outcome::Postpone;
        }
        break;
    }
    return Outcome::Refuse;
}

namespace {

/** The same key again, too late for a machine: a person pressing it anew. */
bool isRepeatByHand(const DroppedRun &run, const Press &press)
{
    return press.key != 0 && press.key == run.lastKey && press.at.since(run.lastPress) >= kRepeatByHandMs;
}

} // namespace

PressFacts pressFacts(const DroppedRun &run, const Press &press)
{
    PressFacts facts;
    facts.boxUnread = press.boxAgeMs >= 0 && press.boxAgeMs < kBoxReadMs;
    if (!run.active)
        return facts;
    const bool repeat = isRepeatByHand(run, press);
    if (repeat && press.answers && run.onlyKey == press.key && press.boxAgeMs >= kBoxReadMs)
        return facts;
    // A repeat is measured from the last key typed on: pressing again and again does not make the sequence longer.
    const long long gap = repeat ? press.at.since(run.lastNewKey) : press.at.since(run.lastPress);
    facts.inDroppedRun = gap < kTypingPauseMs;
    return facts;
}

DroppedRun runAfter(const DroppedRun &run, const Press &press, bool dropped)
{
    if (!dropped)
        return {};
    DroppedRun next;
    next.active = true;
    next.lastPress = press.at;
    next.lastKey = press.key;
    if (!pressFacts(run, press).inDroppedRun) {
        next.lastNewKey = press.at;
        next.onlyKey = press.key;
        return next;
    }
    next.lastNewKey = isRepeatByHand(run, press) ? run.lastNewKey : press.at;
    next.onlyKey = run.onlyKey == press.key ? press.key : 0;
    return next;
}

long long stampsApart(unsigned long earlier, unsigned long later)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}

long long boxAgeAt(long long typedMs, long long boxShownMs)
{
    return std::max(0LL, typedMs - boxShownMs);
}

void StampClock::noteRead(unsigned long stamp, long long readMs)
{
    if (stamp == 0 || readAt(stamp) >= 0)
        return;
    if (!m_reads.empty() && readMs - mapped(stamp) >= kOtherClockMs)
        m_reads.clear();
    m_reads.emplace_back(stamp, readMs);
    if (m_reads.size() > kReadsKept)
        m_reads.pop_front();
}

long long StampClock::readAt(unsigned long stamp) const
{
    if (stamp == 0)
        return -1;
    const auto read = std::find_if(m_reads.begin(), m_reads.end(),
        [stamp](const std::pair<unsigned long, long long> &each) { return each.first == stamp; });
    return read == m_reads.end() ? -1 : read->second;
}

long long StampClock::typedAt(unsigned long stamp, long long readMs) const
{
    // A stamp that maps after its read is of a clock the keys kept do not know yet: the key was typed by then.
    return readAt(stamp) < 0 ? readMs : std::min(readMs, mapped(stamp));
}

long long StampClock::mapped(unsigned long stamp) const
{
    // Stamps are compared to the newest read only: a difference holds across the clock's start again, a stamp not.
    const auto &[newestStamp, newestRead] = m_reads.back();
    long long offset = 0;
    for (const auto &[eachStamp, eachRead] : m_reads)
        offset = std::min(offset, (eachRead - newestRead) - stampsApart(newestStamp, eachStamp));
    return newestRead + stampsApart(newestStamp, stamp) + offset;
}

DroppedRun runOfHeldDrop(const KeyTime &lastPress, int lastKey)
{
    DroppedRun run;
    run.active = true;
    run.lastPress = lastPress;
    run.lastKey = lastKey;
    run.lastNewKey = lastPress;
    // Which keys were dropped together is not kept: a repeat of the last one is not taken for a lone one.
    run.onlyKey = 0;
    return run;
}

} // namespace WaitRules
