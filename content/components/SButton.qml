import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors
import "Sizes.js" as Sizes

// Push button of the forms. Tab reaches it like any field; Space, Return and Enter press it.
Button {
    id: root

    function setYellowColor() { bg.color = "yellow" }
    function setRedColor() { bg.color = "red" }
    function setNormalColor() { bg.color = Colors.checkBackColor }

    // The size drawn for the default font; the button grows with the font, and its caption always fits.
    property real designWidth: 100
    property real designHeight: 40

    implicitWidth: Math.max(Sizes.px(designWidth), implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Sizes.px(designHeight)
    width: implicitWidth
    height: implicitHeight
    // Captions in the forms' text size, so they grow with a larger configured font.
    font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    focusPolicy: Qt.StrongFocus
    // A disabled button keeps its caption readable on the dimmed frame instead of the palette's grey.
    palette.buttonText: enabled ? "black" : "#e8e8e8"

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (root.enabled && !event.isAutoRepeat)
            root.clicked()
    }

    background: ShadowFrame {
        id: bg
        implicitWidth: root.implicitWidth
        implicitHeight: root.implicitHeight
        border.width: root.activeFocus ? 2 : 1
    }
}
