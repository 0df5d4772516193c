import QtQuick
import QtQuick.Window

// Stand-in error form: shows the text the form manager registered.
Window {
    objectName: "fmError"
    width: 300
    height: 100
    visible: true
    modality: Qt.ApplicationModal
    property string shownText: soErrorText
    Text { text: soErrorText; textFormat: Text.PlainText }
}
