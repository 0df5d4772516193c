import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt.labs.settings
import "components"
import "forms"
import "components/ColorsMain.js" as Colors
import "components/WindowPlace.js" as WindowPlace
import "components/Sizes.js" as Sizes

ApplicationWindow {
    id: root

    readonly property string log_id: "QAPPLICATION"
    readonly property string prpTitle: "Vorel Retail"
    property bool prpAllowClose: false
    property bool prpFirstShowDone: false
    property bool prpPlaceRestored: false
    // Keys that went nowhere are told at the top of the window, under its title, while it has the keyboard: keys
    // typed into a form during its save, dropped as the form closed, are told where the keyboard went next.
    readonly property bool prpNoticeShown: txtWindowNotice.text !== ""
        && (typeof main_helper !== "undefined" && main_helper.keyboardWindow !== undefined
            ? main_helper.keyboardWindow === root : root.active)

    function firstShow() {
        if (prpFirstShowDone)
            return
        prpFirstShowDone = true
        console.log(log_id, "==> System font size: ",
                    typeof main_helper !== "undefined" ? main_helper.fontNormal : "?")
        statusBar.fill()
        toolbar.setup()
        mainWindow.forceActiveFocus()
    }

    function restorePlace() {
        WindowPlace.restore(root, placeSettings, { x: root.x, y: root.y, w: root.width, h: root.height }, log_id, false)
        prpPlaceRestored = true
    }
    function storePlace() {
        if (prpPlaceRestored)
            WindowPlace.store(root, placeSettings)
    }
    function closeNow() {
        root.prpAllowClose = true
        root.close()
    }

    title: prpTitle
    width: Sizes.fit(1024, Screen.desktopAvailableWidth)
    height: Sizes.fit(768, Screen.desktopAvailableHeight)
    // Room for the toolbar beside the widest form shown inside the main window (the About form,
    // 715 px, with a margin), and for the screens' tables under their filters; on a screen smaller
    // than that, the whole screen.
    minimumWidth: Screen.desktopAvailableWidth > 0 ? Math.min(toolbar.width + Sizes.px(760), Screen.desktopAvailableWidth)
                                                   : toolbar.width + Sizes.px(760)
    minimumHeight: Screen.desktopAvailableHeight > 0 ? Math.min(Sizes.px(600), Screen.desktopAvailableHeight)
                                                    : Sizes.px(600)
    color: Colors.toolbarBackColor
    visible: true

    Component.onCompleted: {
        restorePlace()
        // The window takes the keyboard from the login form that was up before it, as soon as it is on the screen:
        // the first key after signing in works without a click, whatever the window manager does with new windows.
        requestActivate()
    }
    onVisibleChanged: {
        if (visible)
            firstShow()
    }
    onXChanged: storePlace()
    onYChanged: storePlace()
    onWidthChanged: storePlace()
    onHeightChanged: storePlace()

    onClosing: (close) => {
        if (root.prpAllowClose)
            return
        close.accepted = false
        fmConfirmExit.show()
    }

    Connections {
        target: typeof coreApplication !== "undefined" ? coreApplication : null
        ignoreUnknownSignals: true
        function onSgnExitAllowed() { root.closeNow() }
    }

    Settings {
        id: placeSettings
        category: "Application"
        property int stngs_x: 0
        property int stngs_y: 0
        property int stngs_w: 0
        property int stngs_h: 0
    }

    // Its own line over the screen while shown, so that it covers none of the screen's buttons or caption.
    Rectangle {
        id: rctWindowNotice
        objectName: "rctWindowNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: visible ? txtWindowNotice.height + 8 : 0
        visible: root.prpNoticeShown
        color: "#fff0f0"
        border.width: 1
        border.color: "#c00000"

        Text {
            id: txtWindowNotice
            objectName: "txtWindowNotice"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: typeof main_helper !== "undefined" && main_helper.inputNotice ? main_helper.inputNotice : ""
            textFormat: Text.PlainText
            color: "#c00000"
            font.bold: true
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        }
    }

    MainToolbar {
        id: toolbar
        objectName: "toolbar"
        anchors.left: parent.left
        anchors.top: rctWindowNotice.bottom
        anchors.bottom: statusBar.top
        mainWindow: mainWindow
    }

    MainWindow {
        id: mainWindow
        objectName: "mainWindow"
        anchors.left: toolbar.right
        anchors.right: parent.right
        anchors.top: rctWindowNotice.bottom
        anchors.bottom: statusBar.top
        // The screens name themselves in the caption; the window keeps its own title.
        onSetCaption: (caption) => { root.title = root.prpTitle }
    }

    MainStatusBar {
        id: statusBar
        objectName: "statusBar"
        prpNoticeElsewhere: root.prpNoticeShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    FmMessageBoxYN {
        id: fmConfirmExit
        objectName: "fmConfirmExit"
        title: "Запрос"
        text: "Завершение работы приложения"
        // A goods import under way stops first; the window closes once the program says it may.
        onDialogResultYes: {
            if (typeof coreApplication !== "undefined")
                coreApplication.requestExit()
            else
                root.closeNow()
        }
    }
}
