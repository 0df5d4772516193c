import QtQuick
import QtQuick.Controls

// The tooltip of a button: shown while the pointer rests on it, gone once the button is pressed (the
// work it starts may hold the screen a while, and the button may be hidden by then), and in the
// program's font size; never over a dialog.
ToolTip {
    id: tip

    property MouseArea area

    property bool prpDismissed: false
    // Where the button was in the window when the pointer came onto it. A page sliding in or out carries
    // its buttons past a pointer at rest, and the last of that move is not hovered again: a button that
    // has moved since holds the pointer only on paper, and its tip would show on another page's place.
    property point prpHoverPlace: Qt.point(0, 0)
    // The tip is asked for: it shows once its delay is over.
    readonly property bool prpWanted: text !== "" && area !== null && area.containsMouse && !prpDismissed
                                      && parent !== null && parent.visible

    function scenePlace() {
        return parent ? parent.mapToItem(null, 0, 0) : Qt.point(0, 0)
    }
    // Whether a popup of the window (a dialog, or the shade a dialog casts over the window) lies over the
    // button: the pointer's hover may pass the shade (a modeless dialog's always does), but the tip would
    // be drawn over the dialog. A popup that holds the button itself does not count.
    function covered() {
        var overlay = parent ? parent.Overlay.overlay : null
        if (!overlay)
            return false
        var centre = parent.mapToItem(overlay, parent.width / 2, parent.height / 2)
        var top = overlay.childAt(centre.x, centre.y)
        if (top === null || top === tip.contentItem.parent)
            return false
        for (var item = parent; item !== null; item = item.parent) {
            if (item === top)
                return false
        }
        return true
    }

    visible: prpWanted
    delay: 500
    font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 9

    onAboutToShow: {
        var place = scenePlace()
        if (place.x !== prpHoverPlace.x || place.y !== prpHoverPlace.y || covered())
            prpDismissed = true
    }
    // A tip let go as it began to show shows all the same (the popup takes no change of its visibility
    // while it emits aboutToShow): it closes now.
    onOpened: {
        if (!prpWanted)
            close()
    }

    Connections {
        target: tip.area
        function onPressed() { tip.prpDismissed = true }
        // The pointer coming onto the button is the new start: a tip dismissed before may show again.
        function onContainsMouseChanged() {
            tip.prpDismissed = false
            if (tip.area.containsMouse)
                tip.prpHoverPlace = tip.scenePlace()
        }
    }
    // A page hidden takes its tips with it, and one shown again shows none until the pointer comes anew.
    Connections {
        target: tip.parent
        function onVisibleChanged() { tip.prpDismissed = true }
    }
}
