import QtQuick
import QtQuick.Controls
import "../components"
import "../components/Dialogs.js" as Dialogs
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

Popup {
    id: root

    readonly property string log_id: "QFM_ABOUT   "
    property string appName: "Application Name"
    property string appVersion: "App Version"
    property string buildDate: "Build date"
    property string companyDomain: "domain"
    property string companyName: "company"
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13

    function runtimeInit() {
        if (typeof main_helper === "undefined" || main_helper === null) {
            console.log(log_id, "main_helper is UNDEFINED")
            return
        }
        appName = main_helper.getAppName()
        appVersion = main_helper.getAppVersion()
        buildDate = main_helper.getBuildDate()
        companyDomain = main_helper.getCompanyDomain()
        companyName = main_helper.getCompanyName()
    }

    modal: true
    focus: true
    // Centred in its parent, but within the window and no larger than it (a large font on a small screen):
    // the main window's own area lies beside its toolbar.
    width: Sizes.fit(715, Overlay.overlay ? Overlay.overlay.width : Screen.desktopAvailableWidth)
    height: Sizes.fit(286, Overlay.overlay ? Overlay.overlay.height : Screen.desktopAvailableHeight)
    margins: 0
    padding: 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    // Opened by the operator: Escape closes it at once.
    onVisibleChanged: visible ? Dialogs.boxShown(root, Dialogs.boxMenu) : Dialogs.boxClosed(root)
    onOpened: runtimeInit()

    background: Image {
        source: Params.defaultBgUp1
    }

    contentItem: Item {
        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
        }

        Column {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.right: parent.right

            OText {
                objectName: "txtAppName"
                padding: 10
                text: root.appName
                prpFontPointSize: root.prpFontPointSize * 2
            }
            OText {
                objectName: "txtAppVersion"
                leftPadding: 10
                text: "версия: " + root.appVersion
                prpFontPointSize: root.prpFontPointSize
            }
        }

        OText {
            objectName: "txtCompany"
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            text: "(c) " + root.companyName + "\n" + root.companyDomain
            prpFontPointSize: root.prpFontPointSize * 1.3
        }

        OText {
            objectName: "txtBuildDate"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            text: root.buildDate
            prpFontPointSize: root.prpFontPointSize
        }

        CloseCross {
            objectName: "btnClose"
            onClicked: root.close()
        }
    }
}
