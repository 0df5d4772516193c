import QtQuick
import QtQuick.Window

// Stand-in error form: shows the text the form manager registered, says it shows as every box does, and
// closes on any key as the program's own does.
Window {
    id: root
    objectName: "fmError"
    width: 300
    height: 100
    visible: true
    modality: Qt.ApplicationModal
    property string shownText: soErrorText
    Component.onCompleted: {
        if (typeof main_helper !== "undefined")
            main_helper.noteBoxShown(root, 0)
    }
    Text { text: soErrorText; textFormat: Text.PlainText }
    Item {
        focus: true
        Keys.onPressed: (event) => {
            event.accepted = true
            root.close()
        }
    }
}
