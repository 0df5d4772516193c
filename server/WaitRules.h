#pragma once

/**
 * Who may go while the program waits for the server, and where input that comes meanwhile goes: the one
 * table the storage, the input guard and the watched import all ask. The storage knows what waits (see
 * Storage::waiting), the input guard whether an operator's wait holds keys (see WaitInputGuard).
 *
 * | waiting \ arrives              | key, shortcut | click | operator's find, save | program's work | sign-in |
 * |--------------------------------|---------------|-------|-----------------------|----------------|---------|
 * | nothing                        | pass          | pass  | go                    | go             | go      |
 * | held keys still queued         | hold          | drop  | go                    | go             | go      |
 * | the operator's action          | hold          | drop  | refuse                | postpone       | refuse  |
 * | operator's action, click taken | drop          | drop  | refuse                | postpone       | refuse  |
 * | a box not yet readable         | drop          | pass  | go                    | go             | go      |
 * | the program's own work         | pass          | pass  | go between            | refuse         | refuse  |
 * | the sign-in                    | pass          | pass  | refuse                | postpone       | refuse  |
 *
 * The operator's actions are saves, loads, filters, reports (their whole build, the turns of the event loop that
 * show its progress among them) and lookups while typing; the program's own work is the watched goods import and
 * the keep-alive of the connection. The sign-in replaces the connection that any wait below it still uses: it
 * goes only when nothing waits. Every place that turns the event loop asks this table first. Held keys are delivered
 * after the wait, in order, only to the window they were typed in while it keeps the keyboard and no window, box,
 * question or list opened or closed since; otherwise they are dropped with a notice. Keys that follow a click a wait
 * dropped were meant for where the click pointed: they go with it, and both are told. A box, question or list is not
 * readable for its first moments (see WaitInputGuard::noteBoxShown): a key then, and the rest of the burst it
 * belongs to, was typed before the box could be read, and is dropped with the notice rather than answer it or go
 * into the form beneath.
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
    /** A box, question or list has just shown and cannot have been read yet, or a burst of keys that reached one
     * before then goes on. */
    UnreadBox,
    /** The program's own work, the watched goods import or the keep-alive: nobody waits for it. */
    BackgroundWork,
    SignIn,
};

enum class Arrival
{
    /** A key, with any shortcut it stands for. */
    Key,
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

} // namespace WaitRules
