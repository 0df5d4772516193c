import QtQuick
import QtQuick.Controls

// A box's text in its own clipped room: one longer than the room (an import's refusal of many lines, a list of
// the fields changed meanwhile, at a large font) scrolls within it by the bar, a drag, or the arrow, page and
// Home/End keys, and is never drawn over what lies around it. The keys are taken only while the text
// overflows; otherwise they go on to what has the keyboard. A click on the text is "textClicked".
Flickable {
    id: root

    property alias text: txtShown.text
    property alias textName: txtShown.objectName
    property alias textColor: txtShown.color
    property alias fontPointSize: txtShown.prpFontPointSize
    property alias horizontalAlignment: txtShown.horizontalAlignment
    property alias verticalAlignment: txtShown.verticalAlignment
    // Judged on the text across the whole room: judged on the shown text, whose width gives way to the bar, the
    // bar would decide its own showing.
    readonly property bool overflows: txtWhole.implicitHeight > height + 1

    signal textClicked()

    // Scrolls the text by dy within its bounds.
    function scrollTextBy(dy) {
        var bottom = Math.max(0, contentHeight - height)
        contentY = Math.max(0, Math.min(bottom, contentY + dy))
    }

    objectName: "flickText"
    clip: true
    contentWidth: width
    contentHeight: txtShown.height
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        id: vbar
        objectName: "vbar"
        policy: root.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    OText {
        id: txtShown
        // Beside the bar, when there is one; a short text keeps the whole room to align in.
        width: root.width - (root.overflows ? vbar.width + 4 : 0)
        height: Math.max(implicitHeight, root.height)
        wrapMode: Text.WordWrap

        // The flickable takes a press for a drag: a click on the text is told here.
        MouseArea {
            anchors.fill: parent
            onClicked: root.textClicked()
        }
    }

    // The text across the whole room, never seen: what the bar's showing is judged on.
    OText {
        id: txtWhole
        width: root.width
        visible: false
        text: txtShown.text
        prpFontPointSize: txtShown.prpFontPointSize
        wrapMode: txtShown.wrapMode
    }

    // By a line, or by the room less a line.
    FontMetrics {
        id: textMetrics
        font: txtShown.font
    }
    Shortcut {
        sequence: "Up"
        enabled: root.overflows
        onActivated: root.scrollTextBy(-textMetrics.height)
    }
    Shortcut {
        sequence: "Down"
        enabled: root.overflows
        onActivated: root.scrollTextBy(textMetrics.height)
    }
    Shortcut {
        sequence: "PgUp"
        enabled: root.overflows
        onActivated: root.scrollTextBy(textMetrics.height - root.height)
    }
    Shortcut {
        sequence: "PgDown"
        enabled: root.overflows
        onActivated: root.scrollTextBy(root.height - textMetrics.height)
    }
    Shortcut {
        sequence: "Home"
        enabled: root.overflows
        onActivated: root.scrollTextBy(-root.contentHeight)
    }
    Shortcut {
        sequence: "End"
        enabled: root.overflows
        onActivated: root.scrollTextBy(root.contentHeight)
    }
}
