#include "WaitRules.h"

namespace WaitRules {

Outcome decide(Waiting waiting, Arrival arrival)
{
    switch (waiting) {
    case Waiting::Nothing:
        return arrival == Arrival::Key || arrival == Arrival::Click ? Outcome::Pass : Outcome::Go;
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
        switch (arrival) {
        case Arrival::Key:
            return Outcome::Drop;
        case Arrival::Click:
            return Outcome::Pass;
        default:
            return Outcome::Go;
        }
    case Waiting::BackgroundWork:
        // Nobody waits for the work: the operator goes on, and the work's own actions follow one another.
        switch (arrival) {
        case Arrival::Key:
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

} // namespace WaitRules
