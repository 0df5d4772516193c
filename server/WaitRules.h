#pragma once

#include <cstddef>
#include <deque>
#include <utility>

/**
 * Who may go while the program waits for the server, and where input that comes meanwhile goes: the one
 * table the storage, the input guard and the watched import all ask. What waits is worked out in one place too
 * (waitingOf), from what the storage and the input guard each know (Facts).
 *
 * | waiting \ arrives              | key  | answer | click | operator's find, save | program's work | sign-in |
 * |--------------------------------|------|--------|-------|-----------------------|----------------|---------|
 * | nothing                        | pass | pass   | pass  | go                    | go             | go      |
 * | held keys still queued         | hold | hold   | drop  | go                    | go             | go      |
 * | the operator's action          | hold | hold   | drop  | refuse                | postpone       | refuse  |
 * | operator's action, click taken | drop | drop   | drop  | refuse                | postpone       | refuse  |
 * | a box not yet readable         | drop | drop   | pass  | go                    | go             | go      |
 * | a sequence with a dropped key  | drop | drop   | pass  | go                    | go             | go      |
 * | a question of the program's    | drop | pass   | pass  | go                    | go             | go      |
 * | the program's own work         | pass | pass   | pass  | go between            | refuse         | refuse  |
 * | the sign-in                    | pass | pass   | pass  | refuse                | postpone       | refuse  |
 *
 * The operator's actions are saves, loads, filters, reports (their whole build, the turns of the event loop that
 * show its progress among them) and lookups while typing; the program's own work is the watched goods import and
 * the keep-alive of the connection. The sign-in replaces the connection that any wait below it still uses: it
 * goes only when nothing waits. Every place that turns the event loop asks this table first. Held keys are delivered
 * after the wait, in order, only to the window they were typed in while it keeps the keyboard and no window, box,
 * question or list opened or closed since; otherwise they are dropped with a notice. Keys typed while a form the
 * operator asked for opens, or after a window closed while the keyboard moves on, are held until it has arrived
 * and go there. Keys that follow a click a wait dropped were meant for where the click pointed: they go with it,
 * and both are told. A box, question or list the program raises is not readable for its first moments (see
 * WaitInputGuard::noteBoxShown); once read, it takes only the keys that answer it (Enter, Escape, Space, and those
 * that move between its answers), never one meant for the form beneath: such a key is dropped at once even while an
 * action or held keys wait, and an answer then waits its turn. Wherever a key is dropped, the keys after
 * it until the operator pauses go with it: nothing acts on a sequence with a hole. A menu or list the operator
 * opened takes keys at once.
 */
namespace WaitRules {

enum class Waiting
{
    Nothing,
    /** No wait runs, but keys held by one are still to be delivered. */
    HeldKeysQueued,
    /** A save, load, filter, report or lookup the operator started. */
    OperatorAction,
    /** An operator's action waits, and a click that came meanwhile was dropped. */
    OperatorActionClickDropped,
    /** A box, question or list of the program's has just shown and cannot have been read yet. */
    UnreadBox,
    /** A key was dropped, and the operator has not paused since: what follows belongs to the same sequence. */
    DroppedSequence,
    /** A box, question or list the program raised is open and read: it takes only the keys that answer it. */
    QuestionOpen,
    /** The program's own work, the watched goods import or the keep-alive: nobody waits for it. */
    BackgroundWork,
    SignIn,
};

enum class Arrival
{
    /** A key, with any shortcut it stands for, that answers no question: a digit, a letter, Insert, F2... */
    Key,
    /** Enter, Escape, Space, or a key that moves between a question's answers (Tab, the arrows). */
    Answer,
    /** A press of a mouse button, a wheel, a touch: what starts a command by pointing. */
    Click,
    OperatorAction,
    BackgroundWork,
    /** The handshake with a server and "auth". */
    SignIn,
};

enum class Outcome
{
    Pass,
    /** Held, then delivered or dropped as the table's note says. */
    Hold,
    Drop,
    /** The action goes now. */
    Go,
    /** The action goes once the work's answer is in, before the work's next action. */
    GoBetween,
    /** The action fails as busy: what started it already waits. */
    Refuse,
    /** The work tries again later. */
    Postpone,
};

Outcome decide(Waiting waiting, Arrival arrival);

/** What the storage and the input guard know of what waits now; each fills its own part. */
struct Facts
{
    /** The handshake or "auth" runs. */
    bool signingIn = false;
    /** An action holds the storage and waits for its answer. */
    bool actionWaits = false;
    /** That action is the program's own work. */
    bool actionIsBackground = false;
    /** An action of the operator's made of several requests turns the event loop between them. */
    bool actionTurnsLoop = false;
    bool keepAliveWaits = false;
    /** A wait the operator started holds keys (WaitInputGuard lives). */
    bool inputHeldByWait = false;
    /** Keys held by a wait, or until the keyboard has moved on, are still to be delivered. */
    bool heldKeysQueued = false;
    /** A click was dropped during the wait that runs, or whose keys are still queued. */
    bool clickDropped = false;
    /** The box shown last cannot have been read yet (see WaitInputGuard::noteBoxShown). */
    bool boxUnread = false;
    /** A key was dropped and the operator has not paused since. */
    bool sequenceDropped = false;
    /** The box on top is a question of the program's, answered only by its own keys. */
    bool questionOpen = false;
};

/** What waits as far as that arrival is concerned: the input's own facts count only for input. */
Waiting waitingOf(const Facts &facts, Arrival arrival);

/**
 * How long a box, question or list is not yet readable once it shows. Seeing that something appeared takes a
 * simple reaction of 200-250 ms; reading what it asks and choosing an answer takes longer still (a choice between
 * two keys some 350-500 ms). A key pressed in the first 400 ms was on its way before the box was read: an Enter
 * typed ahead, the first digit of the next scan.
 */
constexpr long long kBoxReadMs = 400;
/**
 * Keys closer than this are one sequence: a scanner types 5-30 ms a key, a typist 80-300 ms, and a hesitant one
 * rarely waits longer between two keys meant together. Past this pause the operator has read what is on screen.
 */
constexpr long long kTypingPauseMs = 1000;
/**
 * A finger presses one key twice no faster than this; the same key again sooner is a machine's (a scanner's
 * code with a repeated character, a line end sent as two Enters).
 */
constexpr long long kRepeatByHandMs = 80;
/**
 * How long keys wait for the keyboard to arrive where it goes (a form or box that opened, the window under one that
 * closed): the window manager moves it within milliseconds, a busy machine's takes a good while longer. Past it they
 * go where the keyboard is, or are told.
 */
constexpr int kKeyboardArrivalLimitMs = 2000;

/**
 * How many ms the platform's stamp later is after earlier (negative when before). Its clock counts milliseconds in
 * 32 bits and starts again at 0 every 49 days: only the difference of two stamps tells their order.
 */
long long stampsApart(unsigned long earlier, unsigned long later);

/**
 * When a key came: the platform's own time of it where it gives one, so that a burst keeps its rhythm however
 * late the program gets to its keys, and the program's clock when it read the key.
 */
struct KeyTime
{
    long long clockMs = -1;
    unsigned long stamp = 0;

    long long since(const KeyTime &earlier) const
    {
        if (stamp != 0 && earlier.stamp != 0) {
            const long long apart = stampsApart(earlier.stamp, stamp);
            if (apart >= 0)
                return apart;
        }
        return clockMs - earlier.clockMs;
    }
};

/**
 * Keys read this long after they were typed, by the keys read before, carry stamps of another clock (the platform's
 * was set back or replaced): dated by the keys before, they would all look typed long before the box they meet. No
 * stall of the program's lasts this long; were one to, its keys would be judged by when they were read.
 */
constexpr long long kOtherClockMs = 60000;
/** Enough keys' reads to cover a scanner's burst or two held while the keyboard moves, and a stall's keys. */
constexpr std::size_t kReadsKept = 128;

/**
 * When keys were typed, on the program's clock, from the platform's stamps of them: a key read late (the program
 * busy, a list reloading) was still typed when its stamp says. A key is read some time after it was typed, never
 * before, so the least (read - stamp) of the keys read lately bounds the offset of the two clocks best; the keys
 * kept are the last ones read, so a clock that drifts away is followed. A key the platform does not stamp, or whose
 * read the clock was not told of (no platform that says), was typed when it was read.
 */
class StampClock
{
public:
    /** A key of that stamp has been read at readMs on the program's clock; a stamp of 0 is no stamp. */
    void noteRead(unsigned long stamp, long long readMs);
    /** When the key of that stamp was first read; -1 for one not noted. */
    long long readAt(unsigned long stamp) const;
    /** When the key of that stamp, read at readMs, was typed: never after it was read. */
    long long typedAt(unsigned long stamp, long long readMs) const;

private:
    /** The stamp's moment on the program's clock by the keys kept, however late it may come out. */
    long long mapped(unsigned long stamp) const;

    std::deque<std::pair<unsigned long, long long>> m_reads;
};

/**
 * Keys that answer a question or move between its answers (Qt key codes, no modifier held); any other key at a
 * question was meant for the form beneath it (a digit, a letter, Insert, Delete, a function key).
 */
bool isAnswerKey(int key);

/** How long a box had been on screen when a key was typed: one typed before it showed met it new, at 0. */
long long boxAgeAt(long long typedMs, long long boxShownMs);

/** A key pressed, as far as the box on screen and the keys dropped before it are concerned. */
struct Press
{
    /** The key with its modifiers (Qt's combined code); 0 for no particular key. */
    int key = 0;
    /** Enter, Escape, Space or a key that moves between a question's answers (Arrival::Answer). */
    bool answers = false;
    KeyTime at;
    /**
     * How long the box on top, one read before it is answered, had been on screen when the key was typed (0 for a key
     * typed before it showed); -1 without one.
     */
    long long boxAgeMs = -1;
};

/**
 * Keys being dropped one after another. A person's press of the very key dropped before it does not draw the
 * sequence on: it is the operator pressing again, and only the keys typed on make one sequence.
 */
struct DroppedRun
{
    bool active = false;
    KeyTime lastPress;
    int lastKey = 0;
    /** The last press that was not a person's repeat of the key before it: the sequence lasts until a pause. */
    KeyTime lastNewKey;
    /** The key every press dropped in the sequence was; 0 once they differ. */
    int onlyKey = 0;
};

/** What a press is for the box on screen. */
struct PressFacts
{
    /** The box cannot have been read when it came. */
    bool boxUnread = false;
    /** It goes with the keys dropped before it. */
    bool inDroppedRun = false;
};

/**
 * A key goes with the keys dropped before it until the operator pauses, so that nothing acts on a sequence with a
 * hole (Down, then Enter; a scanner's code and its Enter). One exception: the operator, told that the box took
 * nothing, presses the same answering key again by hand, and the sequence had no other key; once the box has been
 * up its read time that press is an answer, at any pace.
 */
PressFacts pressFacts(const DroppedRun &run, const Press &press);
/** The run after a press: dropped, it starts a sequence or goes on with it; taken or held, it ends it. */
DroppedRun runAfter(const DroppedRun &run, const Press &press, bool dropped);
/** Keys dropped not one by one as they came (held ones delivered nowhere): the sequence goes on from the last. */
DroppedRun runOfHeldDrop(const KeyTime &lastPress, int lastKey);

} // namespace WaitRules
