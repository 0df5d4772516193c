import QtQuick
import QtQuick.Window
import "../components/Params.js" as Params

Window {
    id: root

    readonly property string log_id: "FM_SPLASH   "

    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.NonModal
    title: ""
    width: imgBg.sourceSize.width > 0 ? imgBg.sourceSize.width : 715
    height: imgBg.sourceSize.height > 0 ? imgBg.sourceSize.height : 286
    color: "grey"
    visible: true

    Image {
        id: imgBg
        objectName: "imgBg"
        anchors.fill: parent
        source: Params.defaultBgUp1
    }

    Text {
        objectName: "txtTitle"
        anchors.centerIn: parent
        text: "Vorel Retail"
        color: "white"
        font.pointSize: 50
    }

    Connections {
        target: typeof main_helper !== "undefined" ? main_helper : null
        ignoreUnknownSignals: true
        function onSgnDoCloseSplash() {
            console.log(root.log_id, "onSgnDoCloseSplash")
            root.close()
        }
    }
}
